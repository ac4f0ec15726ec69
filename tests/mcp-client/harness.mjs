// What every tool script here starts from: a time limit for the whole script, the official SDK
// client connected to the server that MCP_SERVER_ARGV names (its command line as a JSON array),
// and the fake platform at MCP_TEST_ENDPOINT, which answers GET /test/requests with the requests
// it received since the previous ask ({method, target, body}).

import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

export const endpoint = process.env.MCP_TEST_ENDPOINT;

export async function connect(name, limitSeconds = 60) {
  setTimeout(() => {
    console.error(`not ok - the client test took longer than ${limitSeconds} seconds`);
    process.exit(1);
  }, limitSeconds * 1000).unref();
  const [command, ...args] = JSON.parse(process.env.MCP_SERVER_ARGV);
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command, args, env: process.env, stderr: "inherit" }));
  return client;
}

export async function received() {
  const answer = await fetch(new URL("/test/requests", endpoint));
  return answer.json();
}

// The requests received until one for `target` (asked every 50 ms, for `limitSeconds` at most).
export async function receivedUntil(target, limitSeconds = 10) {
  const seen = [];
  for (const end = Date.now() + limitSeconds * 1000; Date.now() < end; ) {
    seen.push(...(await received()));
    if (seen.some((r) => r.target === target)) return seen;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`no request for ${target} within ${limitSeconds} seconds`);
}

// The one text block of a tool's result.
export function textOf(result, name) {
  assert.equal(result.content.length, 1, name);
  assert.equal(result.content[0].type, "text", name);
  return result.content[0].text;
}

// A tool case's result against what the case expects: `error`, the whole text or, ending in ": ",
// its beginning; otherwise `want`, the structured content, which the text repeats. Gives the text.
export function expectResult(result, c, name) {
  const text = textOf(result, name);
  if (c.error !== undefined) {
    assert.equal(result.isError, true, name);
    assert.equal(result.structuredContent, undefined, name);
    if (c.error.endsWith(": ")) assert.ok(text.startsWith(c.error), `${name}: ${text}`);
    else assert.equal(text, c.error, name);
  } else {
    assert.notEqual(result.isError, true, `${name}: ${text}`);
    assert.deepEqual(result.structuredContent, c.want, name);
    assert.deepEqual(JSON.parse(text), result.structuredContent, name);
  }
  return text;
}

// Calls each case's tool in turn and checks the requests the fake received (bodies read by
// `bodyOf`) and the result (expectResult).
export async function runCases(client, cases, bodyOf = JSON.parse) {
  for (const c of cases) {
    const name = `${c.tool} ${JSON.stringify(c.arguments)}`;
    const result = await client.callTool({ name: c.tool, arguments: c.arguments });
    const requests = (await received()).map((r) => (r.body ? [r.method, r.target, bodyOf(r.body)] : [r.method, r.target]));
    assert.deepEqual(requests, c.requests, name);
    expectResult(result, c, name);
    console.log(`ok - ${name}`);
  }
}

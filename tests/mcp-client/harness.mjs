// What every tool script here starts from: a time limit for the whole script, the official SDK
// client connected to the server that MCP_SERVER_ARGV names (its command line as a JSON array),
// and the fake platform at MCP_TEST_ENDPOINT, which answers GET /test/requests with the requests
// it received since the previous ask ({method, target, body}).

import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

export const endpoint = process.env.MCP_TEST_ENDPOINT;

export async function connect(name) {
  setTimeout(() => {
    console.error("not ok - the client test took longer than 60 seconds");
    process.exit(1);
  }, 60000).unref();
  const [command, ...args] = JSON.parse(process.env.MCP_SERVER_ARGV);
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StdioClientTransport({ command, args, env: process.env, stderr: "inherit" }));
  return client;
}

export async function received() {
  const answer = await fetch(new URL("/test/requests", endpoint));
  return answer.json();
}

// The one text block of a tool's result.
export function textOf(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

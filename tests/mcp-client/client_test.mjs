// Drives the MCP server with the official TypeScript SDK client, whose own schema checks refuse a
// malformed initialize result, tool list or call result.
//
// MCP_SERVER_ARGV: the server's command line as a JSON array. The server's platform (the caller's
// fake) answers GET /v1/users/_ in turn with: a user, 401 with a server message, a held answer
// (the call that this client cancels), then the user again.

import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { textOf } from "./harness.mjs";

setTimeout(() => {
  console.error("not ok - the client test took longer than 60 seconds");
  process.exit(1);
}, 60000).unref();

const [command, ...args] = JSON.parse(process.env.MCP_SERVER_ARGV);
const transport = new StdioClientTransport({ command, args, env: process.env, stderr: "inherit" });
const client = new Client({ name: "sdk-client-test", version: "1.0.0" });

async function step(name, body) {
  await body();
  console.log(`ok - ${name}`);
}

await step("initialize", async () => {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "vandrel");
  assert.deepEqual(client.getServerCapabilities(), { logging: {}, tools: { listChanged: true } });
});

await step("list the tools", async () => {
  const { tools, nextCursor } = await client.listTools();
  assert.equal(nextCursor, undefined);
  const names = tools.map((t) => t.name);
  assert.deepEqual(names, [...names].sort());
  for (const name of ["vandrel_init", "vandrel_whoami"]) assert.ok(names.includes(name), name);
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, "object");
    assert.equal(tool.annotations.openWorldHint, true);
    assert.equal(tool.title, undefined);
  }
});

await step("call whoami", async () => {
  const result = await client.callTool({ name: "vandrel_whoami", arguments: {} });
  assert.notEqual(result.isError, true, textOf(result));
  assert.equal(result.structuredContent.user.uid, "u1");
  assert.deepEqual(JSON.parse(textOf(result)), result.structuredContent);
});

await step("call init", async () => {
  const result = await client.callTool({ name: "vandrel_init", arguments: { context: "  a Go API  " } });
  assert.ok(textOf(result).startsWith("Context from the user: a Go API\n\n# Vandrel init playbook"));
  assert.equal(result.structuredContent.playbook, textOf(result));
});

await step("a bad argument", async () => {
  const result = await client.callTool({ name: "vandrel_init", arguments: { context: 5 } });
  assert.equal(result.isError, true);
  assert.ok(textOf(result).startsWith('validating "arguments": '), textOf(result));
});

await step("a platform error", async () => {
  const result = await client.callTool({ name: "vandrel_whoami" });
  assert.equal(result.isError, true);
  assert.ok(textOf(result).startsWith("failed to get the authenticated user"), textOf(result));
  assert.ok(textOf(result).includes("access key rejected"), textOf(result));
});

await step("a cancelled call", async () => {
  const abort = new AbortController();
  const started = Date.now();
  setTimeout(() => abort.abort("changed my mind"), 500);
  await assert.rejects(client.callTool({ name: "vandrel_whoami" }, undefined, { signal: abort.signal }));
  assert.ok(Date.now() - started < 5000);
  await client.ping();
  const result = await client.callTool({ name: "vandrel_whoami" });
  assert.notEqual(result.isError, true, textOf(result));
});

await step("close the client", async () => {
  const child = transport._process;
  const started = Date.now();
  await client.close();
  // Ended by the closed input itself, before the SDK's termination signal after 2 seconds.
  assert.equal(child.exitCode, 0);
  assert.ok(Date.now() - started < 2000);
});

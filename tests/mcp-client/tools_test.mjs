// The project, stage, component, build and release tools through the official TypeScript SDK
// client: for each case, the arguments, the requests the fake platform then received, and the
// result. MCP_SERVER_ARGV: the server's command line as a JSON array; MCP_TEST_ENDPOINT: its API
// endpoint, whose fake (mcp_sdk_tools_test.cpp) answers GET /test/requests with the requests it
// received since the previous ask.

import assert from "node:assert/strict";
import { connect, expectResult, received, receivedUntil } from "./harness.mjs";

const client = await connect("sdk-tools-test");

const P = "/v1/pipeline/projects/shop";
const validation = 'validating "arguments": ';

// want: the structured content, or error: the whole error text (a string ending in ": " is a prefix).
const cases = [
  {
    tool: "vandrel_create_project",
    arguments: { project: "shop", repo_url: "r" },
    requests: [["GET", P], ["PUT", P, { repo_url: "r" }]],
    want: { project: { name: "shop", repo_url: "r", status: "active" } },
  },
  {
    tool: "vandrel_update_project",
    arguments: { project: "shop", display_name: "" },
    requests: [["GET", P], ["PUT", P, { repo_url: "r", display_name: "" }]],
    want: { project: { name: "shop", repo_url: "r", status: "active" } },
  },
  { tool: "vandrel_update_project", arguments: { project: "shop", repo_url: null }, requests: [], error: validation },
  { tool: "vandrel_get_project", arguments: { project: "shop", extra: 1 }, requests: [], error: validation },
  {
    tool: "vandrel_add_project_member",
    arguments: { project: "shop", user: "u1", owner: true },
    requests: [["PUT", `${P}/members/u1`, { roles: ["admin", "owner"] }]],
    want: { result: { status: "200 OK", status_code: 200 } },
  },
  {
    tool: "vandrel_remove_project_member",
    arguments: { project: "shop", user: "u1" },
    requests: [["DELETE", `${P}/members/u1`]],
    want: { result: { status: "200 OK", status_code: 200 } },
  },
  {
    tool: "vandrel_set_pat",
    arguments: { project: "shop", name: "n", token: "T0KEN" },
    requests: [["PUT", `${P}/keys/pat`, { name: "n", token: "T0KEN" }]],
    want: { result: { status: "200 OK", status_code: 200 } },
  },
  {
    tool: "vandrel_list_stages",
    arguments: { project: "shop" },
    requests: [["GET", `${P}/stages?archived=false`]],
    want: { stages: [] },
  },
  {
    tool: "vandrel_list_stages",
    arguments: { project: "odd" },
    requests: [["GET", "/v1/pipeline/projects/odd/stages?archived=false"]],
    want: {
      stages: [
        { name: "a\ufffd", type: "qa", status: "running" },
        { name: "\ufffd\ufffd", type: "qa", status: "running" },
      ],
    },
  },
  {
    tool: "vandrel_get_stage",
    arguments: { project: "shop", stage: "gone" },
    requests: [["GET", `${P}/stages/gone`]],
    error: "failed to get stage: a; c",
  },
  {
    tool: "vandrel_get_build_vulnerability_summary",
    arguments: { project: "shop", build: "a/b" },
    requests: [["GET", `${P}/builds/a%2Fb/vulnerabilities`]],
    want: { summary: { total: 2 } },
  },
  {
    tool: "vandrel_wait_for_build",
    arguments: { project: "shop", build: "turning", poll_interval_seconds: 1 },
    requests: [["GET", `${P}/builds/turning`], ["GET", `${P}/builds/turning`]],
    want: { build: { name: "turning", status: "Succeeded" }, status: "Succeeded", succeeded: true, timed_out: false },
    progress: true,
  },
  {
    tool: "vandrel_wait_for_build",
    arguments: { project: "shop", build: "latin" },
    requests: [["GET", `${P}/builds/latin`]],
    want: { build: { name: "caf\uFFFD", status: "Succeeded" }, status: "Succeeded", succeeded: true, timed_out: false },
  },
  {
    tool: "vandrel_wait_for_build",
    arguments: { project: "shop", build: "slow", timeout_seconds: 1 },
    requests: [["GET", `${P}/builds/slow`]],
    want: { build: null, status: "", succeeded: false, timed_out: true },
  },
];

for (const c of cases) {
  const name = `${c.tool} ${JSON.stringify(c.arguments)}`;
  const progress = [];
  const options = c.progress ? { onprogress: (p) => progress.push(p) } : undefined;
  const result = await client.callTool({ name: c.tool, arguments: c.arguments }, undefined, options);
  const requests = (await received()).map((r) => (r.body ? [r.method, r.target, JSON.parse(r.body)] : [r.method, r.target]));
  assert.deepEqual(requests, c.requests, name);
  const text = expectResult(result, c, name);
  if (c.error === undefined) assert.ok(!text.includes("T0KEN"), name);
  if (c.progress) {
    // The client hands a notification on a turn later than a response read in the same chunk,
    // and by then it has forgotten the call: the report of the last check may be lost on its
    // side. The first check's report, a second before the answer, always arrives.
    assert.ok(progress.length >= 1, name);
    assert.ok(progress[0].progress < 1, name);
    assert.deepEqual({ ...progress[0], progress: 0 }, { progress: 0, total: 50, message: "running" }, name);
  }
  console.log(`ok - ${name}`);
}

// A wait runs in a task of its own: a call sent after it is answered first; cancelling it stops
// the polling, and the server goes on serving.
{
  const abort = new AbortController();
  const slow = { project: "shop", build: "slow", poll_interval_seconds: 5 };
  const wait = client.callTool({ name: "vandrel_wait_for_build", arguments: slow }, undefined, { signal: abort.signal });
  const build = await client.callTool({ name: "vandrel_get_build", arguments: { project: "shop", build: "done" } });
  assert.equal(build.structuredContent.build.name, "done");
  // A wait cancelled before its first check sends nothing: the cancel waits for that check.
  const before = await receivedUntil(`${P}/builds/slow`);
  abort.abort("enough");
  await assert.rejects(wait);
  // Past the second check the wait would have made 5 seconds after its first.
  await new Promise((resolve) => setTimeout(resolve, 6000));
  const requests = [...before, ...(await received())].map((r) => r.target);
  assert.deepEqual(requests.sort(), [`${P}/builds/done`, `${P}/builds/slow`]);
  await client.ping();
  console.log("ok - a concurrent call and a cancelled wait");
}

await client.close();
console.log("ok - close the client");

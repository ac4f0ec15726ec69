// The deployment and session tools through the official TypeScript SDK client: for each case, the
// arguments, the requests the fake platform then received, and the result. The exec and file
// tools run against the fake's real shell in a folder of its own. MCP_SERVER_ARGV: the server's
// command line as a JSON array; MCP_TEST_ENDPOINT: its API endpoint, whose fake
// (mcp_sdk_deployment_tools_test.cpp) answers GET /test/requests with the requests it received
// since the previous ask, and GET /test/dir with the shell's folder.

import assert from "node:assert/strict";
import { connect, endpoint, received, textOf } from "./harness.mjs";

const client = await connect("sdk-deployment-tools-test");
const dir = (await (await fetch(new URL("/test/dir", endpoint))).json()).dir;

const P = "/v1/pipeline/projects/shop";
const S = `${P}/stages/dev`;
const C = `${S}/components/web`;
const stage = { project: "shop", stage: "dev" };
const component = { ...stage, component: "web" };
const envelope = { messages: [{ type: "info", message: "done" }] };
const ws = endpoint.replace(/^http/, "ws");
const q = (path) => `'${path.replaceAll("'", "'\\''")}'`;
const readScript = (path, limit) =>
  `set -e; [ -f ${q(path)} ] || { echo 'ERROR: not a regular file or does not exist' 1>&2; exit 1; }; ` +
  `head -c ${limit + 1} ${q(path)} | base64 | tr -d '\\n'`;
const exec = (script) => ["POST", `${C}/exec`, { command: ["sh", "-c", script], tty: false }];
// The stream's upgrade: the n-th exec request's stream.
const stream = (n) => ["GET", `/v1/ws/exec/${n}`];
const file = `${dir}/it's a file`;
const bytes = Buffer.from([0x00, 0xff, 0x41, 0xc3, 0xa9, 0xe2, 0x82]);

// want: the structured content, or error: the whole error text; check: more checks of the result.
const cases = [
  {
    tool: "vandrel_push_build",
    arguments: { project: "shop", discover_timeout_seconds: 1 },
    requests: [["GET", `${P}/builds`], ["POST", `${P}/builds`, { force_build: false }], ["GET", `${P}/builds`]],
    want: { result: { accepted: true, project: "shop", outcome: "scheduled", build_names: ["main_b2"] } },
  },
  {
    tool: "vandrel_push_build",
    arguments: { project: "shop", branch: "main", discover_timeout_seconds: 1 },
    check: (result, requests) => {
      assert.deepEqual(requests.slice(0, 2), [["GET", `${P}/builds`], ["POST", `${P}/builds`, { branch: "main", force_build: false }]]);
      assert.equal(result.outcome, "pending_unknown");
      assert.equal(result.pending, true);
      assert.ok(result.message.startsWith('No build registered for branch "main" within 1s.'), result.message);
    },
  },
  {
    tool: "vandrel_push_build",
    arguments: { project: "shop", branch: "main", commit: "abcdef1" },
    requests: [],
    error: "branch and commit are mutually exclusive; provide at most one",
  },
  {
    tool: "vandrel_push_release",
    arguments: { ...stage, build: "main_b2" },
    requests: [["POST", `${S}/releases?dry-run=false`, { build: "main_b2" }]],
    want: { release: { name: "r2", build: { name: "main_b2" } } },
  },
  { tool: "vandrel_push_release", arguments: stage, requests: [], error: "build or config must be provided" },
  {
    tool: "vandrel_restart_component",
    arguments: component,
    requests: [["POST", `${C}/restart`]],
    want: { response: envelope },
  },
  {
    tool: "vandrel_start_component",
    arguments: { ...component, now: true },
    requests: [["POST", `${C}/start?now=true`]],
    want: { response: envelope },
  },
  {
    tool: "vandrel_stop_component",
    arguments: component,
    requests: [["POST", `${C}/stop?kill=false`]],
    error: "failed to stop component: not running",
  },
  { tool: "vandrel_suspend_stage", arguments: stage, requests: [["POST", `${S}/suspend`]], want: { response: envelope } },
  { tool: "vandrel_resume_stage", arguments: stage, requests: [["POST", `${S}/resume`]], want: { response: envelope } },
  {
    tool: "vandrel_exec_session",
    arguments: { ...component, command: ["sh", "-c", "printf 'a\\377b'; printf e >&2"] },
    requests: [exec("printf 'a\\377b'; printf e >&2"), stream(1)],
    want: { result: { stdout: "a\ufffdb", stderr: "e" } },
  },
  {
    tool: "vandrel_exec_session",
    arguments: { ...component, command: [] },
    requests: [],
    error: "command is required",
  },
  {
    tool: "vandrel_create_exec_endpoint",
    arguments: { ...component, command: ["sh"] },
    requests: [["POST", `${C}/exec`, { command: ["sh"], tty: false }]],
    want: { endpoint: `${ws}/ws/exec/2`, ws_uri: "/ws/exec/2", tty: false },
  },
  {
    tool: "vandrel_create_port_forward_endpoint",
    arguments: component,
    requests: [["POST", `${C}/port-forward`, {}]],
    want: { endpoint: `${ws}/ws/pf/1`, ws_uri: "/ws/pf/1", port: 5432 },
  },
  {
    tool: "vandrel_create_port_forward_endpoint",
    arguments: { ...component, port: 5432 },
    requests: [["POST", `${C}/port-forward`, { port: 5432 }]],
    want: { endpoint: `${ws}/ws/pf/1`, ws_uri: "/ws/pf/1", port: 5432 },
  },
  {
    tool: "vandrel_copy_to_component",
    arguments: { ...component, path: file, content_base64: bytes.toString("base64"), mode: "0640" },
    requests: [
      exec(
        `set -e; mkdir -p "$(dirname ${q(file)})"; printf '%s' '${bytes.toString("base64")}' | base64 -d > ${q(file)}; ` +
          `chmod 0640 ${q(file)}`,
      ),
      stream(3),
    ],
    want: { result: { stdout: "", stderr: "" }, path: file, bytes: 7 },
  },
  {
    tool: "vandrel_copy_to_component",
    arguments: { ...component, path: file, content_base64: "AAE" },
    requests: [],
    error: "content_base64 is not valid base64: illegal base64 data at input byte 0",
  },
  {
    tool: "vandrel_copy_from_component",
    arguments: { ...component, path: file },
    requests: [exec(readScript(file, 262144)), stream(4)],
    want: { path: file, content_base64: bytes.toString("base64"), bytes: 7, truncated: false },
  },
  {
    tool: "vandrel_read_file",
    arguments: { ...component, path: file },
    requests: [exec(readScript(file, 262144)), stream(5)],
    want: { path: file, content: "\u0000\ufffdA\u00e9\ufffd\ufffd", bytes: 7, truncated: false },
  },
  {
    tool: "vandrel_read_file",
    arguments: { ...component, path: file, max_bytes: 4 },
    requests: [exec(readScript(file, 4)), stream(6)],
    want: { path: file, content: "\u0000\ufffdA\ufffd", bytes: 4, truncated: true },
  },
  {
    tool: "vandrel_read_file",
    arguments: { ...component, path: `${dir}/missing` },
    requests: [exec(readScript(`${dir}/missing`, 262144)), stream(7)],
    error: "read failed: ERROR: not a regular file or does not exist",
  },
  {
    // Base64 wrapped in lines, as base64(1) writes it, decodes as the configuration tools take it.
    tool: "vandrel_copy_to_component",
    arguments: { ...component, path: file, content_base64: bytes.toString("base64").replace(/(.{4})/g, "$1\r\n") },
    requests: [
      exec(`set -e; mkdir -p "$(dirname ${q(file)})"; printf '%s' '${bytes.toString("base64")}' | base64 -d > ${q(file)}`),
      stream(8),
    ],
    want: { result: { stdout: "", stderr: "" }, path: file, bytes: 7 },
  },
];

for (const c of cases) {
  const name = `${c.tool} ${JSON.stringify(c.arguments)}`;
  const result = await client.callTool({ name: c.tool, arguments: c.arguments });
  const text = textOf(result);
  const requests = (await received()).map((r) => (r.body ? [r.method, r.target, JSON.parse(r.body)] : [r.method, r.target]));
  if (c.requests) assert.deepEqual(requests, c.requests, name);
  if (c.error !== undefined) {
    assert.equal(result.isError, true, name);
    assert.equal(result.structuredContent, undefined, name);
    assert.equal(text, c.error, name);
  } else {
    assert.notEqual(result.isError, true, `${name}: ${text}`);
    assert.deepEqual(JSON.parse(text), result.structuredContent, name);
    if (c.want) assert.deepEqual(result.structuredContent, c.want, name);
    if (c.check) c.check(result.structuredContent.result, requests);
  }
  console.log(`ok - ${name}`);
}

await client.close();
console.log("ok - close the client");

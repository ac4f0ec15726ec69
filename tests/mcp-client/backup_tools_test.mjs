// The backup, log, notification, validation and automation tools through the official TypeScript
// SDK client: for each case, the arguments, the requests the fake platform then received, and the
// result. MCP_SERVER_ARGV: the server's command line as a JSON array; MCP_TEST_ENDPOINT: its API
// endpoint, whose fake (mcp_sdk_backup_tools_test.cpp) answers GET /test/requests with the
// requests it received since the previous ask.

import { connect, runCases } from "./harness.mjs";

const client = await connect("sdk-backup-tools-test");

const P = "/v1/pipeline/projects/shop";
const S = `${P}/stages/dev`;
const zero = "since=0001-01-01T00%3A00%3A00Z";
const validation = 'validating "arguments": ';
const old = { name: "old", display_name: "a", backup_ts: "2026-01-01T00:00:00Z" };
const fresh = { name: "new", display_name: "nightly", backup_ts: "2026-01-01T00:10:00Z" };
const started = { messages: [{ type: "ok", message: "backup started" }] };
const logs = { entries: [{ log: "hello" }], total: 1 };
const hook = { endpoint: "/hooks/b/1", secret: "S3CRET" };
const ok = { result: { status: "200 OK", status_code: 200 } };

// A body as the case compares it: the validator's manifest decoded, since its key order is not fixed.
function bodyOf(text) {
  const body = JSON.parse(text);
  if (body.manifest_base64 === undefined) return body;
  return JSON.parse(Buffer.from(body.manifest_base64, "base64").toString("utf8"));
}

// want: the structured content, or error: the whole error text (a string ending in ": " is a prefix).
const cases = [
  {
    tool: "vandrel_create_backup",
    arguments: { project: "shop", stage: "dev", display_name: "nightly" },
    requests: [["GET", `${S}/backups`], ["POST", `${S}/backups`, { display_name: "nightly" }], ["GET", `${S}/backups`]],
    want: { result: { accepted: true, backup: fresh, response: started } },
  },
  {
    tool: "vandrel_list_backups",
    arguments: { project: "shop", stage: "dev" },
    requests: [["GET", `${S}/backups`]],
    want: { backups: [old, fresh] },
  },
  {
    tool: "vandrel_get_backup",
    arguments: { project: "shop", stage: "dev", backup: "new" },
    requests: [["GET", `${S}/backups/new`]],
    want: { backup: fresh },
  },
  {
    tool: "vandrel_restore_backup",
    arguments: { project: "shop", stage: "dev", backup: "new" },
    requests: [["POST", `${S}/backups/new/restore`]],
    error: "failed to restore backup: Stage is not suspended",
  },
  {
    tool: "vandrel_get_component_logs",
    arguments: { project: "shop", stage: "dev", component: "web" },
    requests: [["GET", `${S}/components/web/logs?from=0&query=&${zero}&size=100`]],
    want: { logs },
  },
  {
    tool: "vandrel_get_component_logs",
    arguments: { project: "shop", stage: "dev", component: "web", size: 3000000000 },
    requests: [],
    error: validation,
  },
  {
    tool: "vandrel_get_stage_logs",
    arguments: { project: "shop", stage: "dev", query: "err or", size: 7 },
    requests: [["GET", `${S}/logs?from=0&query=err+or&${zero}&size=7`]],
    want: { logs },
  },
  {
    tool: "vandrel_get_build_logs",
    arguments: { project: "shop", build: "b1", since: "2x" },
    requests: [],
    error: 'could not parse \'since\' duration "2x" (examples: "2m4s", "30d8h5m20s")',
  },
  {
    tool: "vandrel_get_build_logs",
    arguments: { project: "shop", build: "b1", size: -3 },
    requests: [["GET", `${P}/builds/b1/logs?from=0&query=&${zero}&size=100`]],
    want: { logs },
  },
  {
    tool: "vandrel_get_project_notifications",
    arguments: { project: "shop", since_time: "2022-03-29T14:35Z", from: 200, size: 50 },
    requests: [["GET", `${P}/notifications?from=200&since=2022-03-29T14%3A35%3A00Z&size=50`]],
    want: { notifications: { entries: [], total: 0 } },
  },
  {
    tool: "vandrel_get_project_notifications",
    arguments: { project: "shop", since: "5m", since_time: "2022-03-29T14:35Z" },
    requests: [],
    error: "since and since_time are mutually exclusive",
  },
  {
    tool: "vandrel_validate_manifest",
    arguments: { manifest: "version: v1\ncomponents:\n- name: web\n" },
    requests: [["POST", "/v1/pipeline/validators/manifest", { version: "v1", components: [{ name: "web" }] }]],
    want: { response: { messages: [{ type: "error", message: "components[0]: docker is required" }] } },
  },
  { tool: "vandrel_validate_manifest", arguments: { manifest: "a: [" }, requests: [], error: "failed to parse manifest: " },
  {
    tool: "vandrel_get_auto_build",
    arguments: { project: "shop" },
    requests: [["GET", `${P}/webhooks/build`]],
    want: { webhook: null },
  },
  {
    tool: "vandrel_add_auto_build",
    arguments: { project: "shop" },
    requests: [["GET", `${P}/webhooks/build`], ["POST", `${P}/webhooks/build`]],
    want: { webhook: hook },
  },
  {
    tool: "vandrel_add_auto_build",
    arguments: { project: "shop" },
    requests: [["GET", `${P}/webhooks/build`]],
    error: "an auto-build configuration already exists for this project; set renew_secret to rotate its secret",
  },
  {
    tool: "vandrel_remove_auto_build",
    arguments: { project: "shop" },
    requests: [["DELETE", `${P}/webhooks/build`]],
    want: ok,
  },
  {
    tool: "vandrel_list_auto_releases",
    arguments: { project: "shop", stage: "dev" },
    requests: [["GET", `${S}/continuous-delivery`]],
    want: { auto_releases: [{ branch: "main", active: false, x: 1 }] },
  },
  {
    tool: "vandrel_set_auto_release",
    arguments: { project: "shop", stage: "dev", branch: "main" },
    requests: [["GET", `${S}/continuous-delivery`], ["PUT", `${S}/continuous-delivery`, [{ active: true, branch: "main", x: 1 }]]],
    want: ok,
  },
  {
    tool: "vandrel_set_auto_release",
    arguments: { project: "shop", stage: "dev", branch: "dev", config: "", disabled: true },
    requests: [
      ["GET", `${S}/continuous-delivery`],
      ["PUT", `${S}/continuous-delivery`, [{ active: false, branch: "main", x: 1 }, { branch: "dev", active: false }]],
    ],
    want: ok,
  },
  {
    tool: "vandrel_remove_auto_release",
    arguments: { project: "shop", stage: "dev", branch: "main" },
    requests: [["GET", `${S}/continuous-delivery`], ["PUT", `${S}/continuous-delivery`, []]],
    want: ok,
  },
  {
    tool: "vandrel_remove_auto_release",
    arguments: { project: "shop", stage: "dev", branch: "dev", config: "c" },
    requests: [["GET", `${S}/continuous-delivery`]],
    error: 'no auto-release found for branch "dev" with config "c"',
  },
];

await runCases(client, cases, bodyOf);

await client.close();
console.log("ok - close the client");

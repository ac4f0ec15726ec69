// The tools that change a stored whole through the official TypeScript SDK client: a 2xx read
// without a record fails the call and writes nothing, a write answered without the envelope
// succeeds, and an empty name is refused before any request, by reads as by writes.
// MCP_SERVER_ARGV: the server's command line as a JSON array; MCP_TEST_ENDPOINT: its API endpoint,
// whose fake (mcp_sdk_read_modify_write_test.cpp) answers a read of "e" with an empty body and of
// "n" with null, and GET /test/requests with the requests received since the previous ask.

import { connect, runCases } from "./harness.mjs";

const client = await connect("sdk-read-modify-write-test");

const P = "/v1/pipeline/projects";
const S = `${P}/p/stages`;
const held = (context, what) => `failed to ${context}: the answer held no ${what}`;

const cases = [];
for (const answer of ["e", "n"]) {
  const config = { project: "p", stage: "s", config: answer };
  const rule = { project: "p", stage: answer, branch: "main" };
  cases.push(
    {
      tool: "vandrel_add_config_identity",
      arguments: { ...config, identity: "a", aws_role_arn: "r" },
      requests: [["GET", `${S}/s/configs/${answer}/identities`]],
      error: held("list config identities", "config identities"),
    },
    {
      tool: "vandrel_remove_config_identity",
      arguments: { ...config, identity: "a" },
      requests: [["GET", `${S}/s/configs/${answer}/identities`]],
      error: held("list config identities", "config identities"),
    },
    {
      tool: "vandrel_remove_config_ingress",
      arguments: { ...config, component: "web" },
      requests: [["GET", `${S}/s/configs/${answer}/ingresses`]],
      error: held("get config ingresses", "config ingresses"),
    },
    {
      tool: "vandrel_set_auto_release",
      arguments: rule,
      requests: [["GET", `${S}/${answer}/continuous-delivery`]],
      error: held("list auto-releases", "auto-releases"),
    },
    {
      tool: "vandrel_remove_auto_release",
      arguments: rule,
      requests: [["GET", `${S}/${answer}/continuous-delivery`]],
      error: held("list auto-releases", "auto-releases"),
    },
    {
      tool: "vandrel_add_auto_build",
      arguments: { project: answer, renew_secret: true },
      requests: [["GET", `${P}/${answer}/webhooks/build`]],
      error: held("get auto-build", "auto-build"),
    },
  );
}
cases.push(
  {
    // The platform did the work: no envelope means no messages.
    tool: "vandrel_delete_config",
    arguments: { project: "p", stage: "s", config: "x" },
    requests: [["DELETE", `${S}/s/configs/x`]],
    want: { response: null },
  },
  {
    tool: "vandrel_list_config_identities",
    arguments: { project: "p", stage: "s", config: "" },
    requests: [],
    error: "failed to list config identities: path parameter config must not be empty",
  },
  {
    tool: "vandrel_get_project",
    arguments: { project: "" },
    requests: [],
    error: "failed to get project: path parameter project must not be empty",
  },
  {
    tool: "vandrel_delete_config",
    arguments: { project: "p", stage: "s", config: "" },
    requests: [],
    error: "failed to delete config: path parameter config must not be empty",
  },
);

await runCases(client, cases);

await client.close();
console.log("ok - close the client");

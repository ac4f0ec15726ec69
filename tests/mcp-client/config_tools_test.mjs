// The stage configuration tools through the official TypeScript SDK client: for each case, the
// arguments, the requests the fake platform then received, and the result. MCP_SERVER_ARGV: the
// server's command line as a JSON array; MCP_TEST_ENDPOINT: its API endpoint, whose fake
// (mcp_sdk_config_tools_test.cpp) answers GET /test/requests with the requests received since the
// previous ask.

import { connect, runCases } from "./harness.mjs";

const client = await connect("sdk-config-tools-test");

const S = "/v1/pipeline/projects/p/stages/s";
const C = `${S}/configs/c`;
const key = { project: "p", stage: "s", config: "c" };
const status204 = { result: { status: "204 No Content", status_code: 204 } };
const providers = (users) => [{ name: "auth", type: "basic_auth", users }];

// want: the structured content, or error: the whole error text (a string ending in ": " is a prefix).
const cases = [
  {
    tool: "vandrel_list_configs",
    arguments: { project: "p", stage: "s" },
    requests: [["GET", `${S}/configs`]],
    want: { configs: [{ name: "c", status: "ready" }] },
  },
  {
    tool: "vandrel_set_config_data",
    arguments: { ...key, data: [{ key: "A", value: "abc" }, { key: "B", value_base64: "/w\n==" }, { key: "E" }] },
    requests: [["PATCH", `${C}/data`, [{ key: "A", value: "YWJj" }, { key: "B", value: "/w==" }, { key: "E", value: "" }]]],
    want: status204,
  },
  {
    tool: "vandrel_set_config_data",
    arguments: { ...key, data: [{ key: "ok", value: "x" }, { key: "A", value: "x", value_base64: "eA==" }] },
    requests: [],
    error: 'config-data "A" must use either value or value_base64, not both',
  },
  {
    tool: "vandrel_set_config_data",
    arguments: { ...key, data: [{ key: "A", val: "x" }] },
    requests: [],
    error: 'validating "arguments": ',
  },
  {
    tool: "vandrel_list_config_data",
    arguments: { ...key, with_values: true },
    requests: [["GET", `${C}/data?values=true`]],
    want: { data: [{ key: "T", value: "a\tb" }, { key: "B", value_base64: "/wA=", binary: true }, { key: "N" }] },
  },
  {
    tool: "vandrel_remove_config_data",
    arguments: { ...key, keys: ["A", "B"] },
    requests: [["PATCH", `${C}/data`, [{ key: "A" }, { key: "B" }]]],
    want: status204,
  },
  {
    tool: "vandrel_delete_config",
    arguments: key,
    requests: [["DELETE", C]],
    want: { response: { messages: [{ type: "ok", message: "deleted" }] } },
  },
  {
    tool: "vandrel_list_config_identities",
    arguments: key,
    requests: [["GET", `${C}/identities`]],
    want: { identities: [{ identity: "a", aws: { "role-arn": "x" } }] },
  },
  {
    tool: "vandrel_add_config_identity",
    arguments: { ...key, identity: "b", gcp_service_account: "g@x" },
    requests: [
      ["GET", `${C}/identities`],
      ["PUT", `${C}/identities`, [{ identity: "a", aws: { "role-arn": "x" } }, { identity: "b", gcp: { "service-account": "g@x" } }]],
    ],
    want: status204,
  },
  {
    tool: "vandrel_remove_config_identity",
    arguments: { ...key, identity: "a", aws_role_arn: "ignored" },
    requests: [["GET", `${C}/identities`], ["PUT", `${C}/identities`, []]],
    want: status204,
  },
  {
    tool: "vandrel_get_config_ingresses",
    arguments: key,
    requests: [["GET", `${C}/ingresses`]],
    want: { ingresses: { components: [{ name: "web" }, { name: "api" }], local_auth_providers: providers({ a: "", b: "pw" }) } },
  },
  {
    tool: "vandrel_get_config_ingresses",
    arguments: { ...key, config: "none" },
    requests: [["GET", `${S}/configs/none/ingresses`]],
    want: { ingresses: {} },
  },
  {
    // What the read above showed, sent back: the password shown as "" is kept, not blanked.
    tool: "vandrel_set_config_ingresses",
    arguments: {
      ...key,
      components: [{ name: "web", ingresses: [{ port: 8080, host: "h", path: null }] }],
      local_auth_providers: providers({ a: "", b: "pw" }),
    },
    requests: [
      ["PUT", `${C}/ingresses`, { components: [{ name: "web", ingresses: [{ port: 8080, host: "h" }] }], local_auth_providers: providers({ a: null, b: "pw" }) }],
    ],
    want: status204,
  },
  {
    tool: "vandrel_set_config_ingresses",
    arguments: { ...key, components: [] },
    requests: [["PUT", `${C}/ingresses`, {}]],
    want: status204,
  },
  {
    tool: "vandrel_remove_config_ingress",
    arguments: { ...key, component: "web" },
    requests: [
      ["GET", `${C}/ingresses`],
      ["PUT", `${C}/ingresses`, { components: [{ name: "api" }], local_auth_providers: providers({ a: null, b: "pw" }) }],
    ],
    want: status204,
  },
  {
    tool: "vandrel_remove_config_ingress",
    arguments: { ...key, config: "none", component: "web" },
    requests: [["GET", `${S}/configs/none/ingresses`]],
    error: 'ingress component "web" does not exist',
  },
  {
    tool: "vandrel_get_config_scaling",
    arguments: key,
    requests: [["GET", `${C}/scaling`]],
    want: { scaling: [{ component: "web" }] },
  },
];

await runCases(client, cases);

await client.close();
console.log("ok - close the client");

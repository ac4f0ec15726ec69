// The tools behind a proxy that answers with a page of its own: each names the status line the
// proxy sent (given as the first argument), under the tool's context.

import { connect, expectResult } from "./harness.mjs";

const status = process.argv[2];
const client = await connect("proxy-page-test");
const cases = [
  { tool: "vandrel_list_stages", arguments: { project: "shop" }, error: `failed to list stages: ${status}` },
  {
    tool: "vandrel_exec_session",
    arguments: { project: "shop", stage: "qa", component: "web", command: ["ls"] },
    error: `failed to create exec endpoint: ${status}`,
  },
];
for (const c of cases) {
  const name = `${c.tool} through a proxy answering ${status}`;
  expectResult(await client.callTool({ name: c.tool, arguments: c.arguments }), c, name);
  console.log(`ok - ${name}`);
}

await client.close();
console.log("ok - close the client");

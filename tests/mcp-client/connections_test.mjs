// One server session's calls on the platform's kept connections: calls one after another, then
// calls at once, each answered with its own build (the fake answers each after a delay of its own).

import assert from "node:assert/strict";
import { connect } from "./harness.mjs";

const client = await connect("connections-test");
const get = (build) => client.callTool({ name: "vandrel_get_build", arguments: { project: "shop", build } });

for (let i = 0; i < 20; i++) {
  const result = await get(`seq${i}`);
  assert.equal(result.structuredContent.build.name, `seq${i}`, JSON.stringify(result));
}
console.log("ok - calls one after another");

const names = Array.from({ length: 24 }, (_, i) => `par${i}`);
const results = await Promise.all(names.map(get));
results.forEach((result, i) => assert.equal(result.structuredContent.build.name, names[i], JSON.stringify(result)));
console.log("ok - calls at once each get their own answer");

await client.close();
console.log("ok - close the client");

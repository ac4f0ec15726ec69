// A wait tool's budget against the official SDK client's default request timeout (60 s). The
// case is the script's argument: "default", a wait without timeout_seconds, which must end with
// its time-out result before the client gives up; or "long", a 90-second budget with progress and
// the client's option to restart its timeout on progress, which must run its whole budget. The
// build never ends on the fake platform (mcp_sdk_wait_budget_test.cpp).

import assert from "node:assert/strict";
import { connect } from "./harness.mjs";

const which = process.argv[2];
const client = await connect("sdk-wait-budget-test", 150);
const build = { project: "shop", build: "endless" };
const started = Date.now();
let result;
const progress = [];
if (which === "default") {
  result = await client.callTool({ name: "vandrel_wait_for_build", arguments: build });
} else {
  result = await client.callTool({ name: "vandrel_wait_for_build", arguments: { ...build, timeout_seconds: 90 } }, undefined, {
    onprogress: (p) => progress.push(p),
    resetTimeoutOnProgress: true,
  });
}
const seconds = (Date.now() - started) / 1000;
assert.notEqual(result.isError, true, JSON.stringify(result));
assert.equal(result.structuredContent.timed_out, true, JSON.stringify(result));
if (which === "default") {
  assert.ok(seconds >= 49 && seconds < 60, `answered after ${seconds} s`);
} else {
  assert.ok(seconds >= 89, `answered after ${seconds} s`);
  assert.ok(progress.length >= 8, `${progress.length} progress notifications`);
  assert.equal(progress[0].total, 90);
}
console.log(`ok - ${which}: timed out after ${seconds} s`);

await client.close();
console.log("ok - close the client");

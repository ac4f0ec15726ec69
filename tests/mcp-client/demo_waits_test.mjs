// The wait tools against the standalone fake platform's project "demo", with the client's default
// options (standalone_test.cpp): a build pushed and waited for until it succeeds, then a
// release of it pushed and waited for until it is deployed, each wait answered within 15 seconds.

import assert from "node:assert/strict";
import { connect } from "./harness.mjs";

const client = await connect("sdk-demo-waits-test", 80);

async function call(name, args) {
  const started = Date.now();
  const result = await client.callTool({ name, arguments: args });
  const seconds = (Date.now() - started) / 1000;
  assert.notEqual(result.isError, true, `${name}: ${JSON.stringify(result)}`);
  return { out: result.structuredContent, seconds };
}

const whoami = await call("vandrel_whoami", {});
assert.equal(whoami.out.user.name, "Demo User", JSON.stringify(whoami.out));
console.log("ok - whoami names the demo user");

const pushed = await call("vandrel_push_build", { project: "demo" });
assert.equal(pushed.out.result.outcome, "scheduled", JSON.stringify(pushed.out));
const [build] = pushed.out.result.build_names;
const built = await call("vandrel_wait_for_build", { project: "demo", build });
assert.equal(built.out.succeeded, true, JSON.stringify(built.out));
assert.equal(built.out.build.status, "succeeded");
assert.ok(built.seconds < 15, `the build wait took ${built.seconds} s`);
console.log(`ok - build ${build} succeeded after ${built.seconds} s`);

const released = await call("vandrel_push_release", { project: "demo", stage: "dev", build });
const release = released.out.release.name;
const deployed = await call("vandrel_wait_for_release", { project: "demo", stage: "dev", release });
assert.equal(deployed.out.succeeded, true, JSON.stringify(deployed.out));
assert.equal(deployed.out.current_release.name, release);
assert.deepEqual(deployed.out.components, [
  { name: "web", status: "deployed" },
  { name: "worker", status: "deployed" },
]);
assert.ok(deployed.seconds < 15, `the release wait took ${deployed.seconds} s`);
console.log(`ok - release ${release} of ${build} deployed after ${deployed.seconds} s`);

await client.close();
console.log("ok - close the client");

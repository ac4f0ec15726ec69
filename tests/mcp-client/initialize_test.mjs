// The official SDK client's initialize exchange with the server that MCP_SERVER_ARGV names, the
// server started with it: answered within the milliseconds of the script's one argument.

import assert from "node:assert/strict";
import { connect } from "./harness.mjs";

const limit = Number(process.argv[2]);
const start = Date.now();
const client = await connect("initialize-test", 30);
const took = Date.now() - start;
assert.equal(client.getServerVersion().name, "vandrel");
assert.ok(took < limit, `initialize answered after ${took} ms, not within ${limit} ms`);
console.log(`ok - initialize (${took} ms)`);
await client.close();
console.log("ok - close the client");

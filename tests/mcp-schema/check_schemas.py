#!/usr/bin/env python3
"""Every tool's input schema is valid JSON Schema (draft 2020-12), and the server accepts exactly
the arguments that the schema accepts.

Usage: check_schemas.py <vandrel binary>

The server runs as "vandrel mcp serve" with an access key, a home of its own and an endpoint on a
closed loopback port, so that a tool whose arguments pass fails at once in its operation.

For each tool, argument cases are generated from its schema: a minimal valid object, then each
property (nested ones included) replaced by values of every JSON kind and around the 32-bit
bounds, and an unknown key. jsonschema's verdict on each case must equal the server's: refused
means an error result that begins with the validation prefix; anything else (a success, or the
error of an operation that then ran against an unreachable platform) means accepted.
"""

import copy
import json
import os
import select
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

REFUSED_PREFIX = 'validating "arguments": '
CANDIDATES = ["x", "", 0, 5, 5.0, 1.5, -1, 2147483647, 2147483648, -2147483648, -2147483649,
              99999999999999999999, True, False, None, [], ["a"], [1], [None], {}, {"k": "v"}, {"k": 1}]
REPLY_SECONDS = 20


class Server:
    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
        self.buffer = b""
        self.last_id = 0

    def send(self, message):
        self.proc.stdin.write(json.dumps(message).encode() + b"\n")
        self.proc.stdin.flush()

    def line(self):
        while b"\n" not in self.buffer:
            ready, _, _ = select.select([self.proc.stdout], [], [], REPLY_SECONDS)
            if not ready:
                raise TimeoutError("no answer from the server")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise EOFError("the server closed its output")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def request(self, method, params):
        self.last_id += 1
        self.send({"jsonrpc": "2.0", "id": self.last_id, "method": method, "params": params})
        while True:
            message = self.line()
            if message.get("id") == self.last_id:
                return message

    def close(self):
        self.proc.stdin.close()
        return self.proc.wait(timeout=10)


def sample(schema):
    """A value the schema accepts."""
    kind = schema.get("type")
    kinds = kind if isinstance(kind, list) else [kind]
    if "object" in kinds:
        if "properties" in schema:
            return {key: sample(schema["properties"][key]) for key in schema.get("required", [])}
        return {}
    if "array" in kinds:
        return []
    if "string" in kinds:
        return "x"
    if "integer" in kinds:
        return 1
    if "boolean" in kinds:
        return True
    return None


def cases(schema):
    """Argument objects around a valid one, each changing one place."""
    base = sample(schema)
    yield base
    yield {**base, "zz_unknown": 1}
    for key, prop in schema.get("properties", {}).items():
        for value in CANDIDATES:
            yield {**base, key: value}
        for nested in nested_values(prop):
            yield {**base, key: nested}
        if key in schema.get("required", []):
            trimmed = dict(base)
            trimmed.pop(key)
            yield trimmed


def nested_values(prop):
    items = prop.get("items")
    if isinstance(items, dict) and "properties" in items:
        item = sample(items)
        yield [item]
        yield [{**item, "zz_unknown": 1}]
        for inner in cases(items):
            yield [inner]
    extra = prop.get("additionalProperties")
    if isinstance(extra, dict):
        yield {"k": sample(extra)}


def main(argv):
    home = tempfile.TemporaryDirectory()
    env = {key: value for key, value in os.environ.items() if not key.startswith("VANDREL_")}
    env.update({"HOME": home.name, "VANDREL_ACCESS_KEY": "k:s",
                "CONFIGS.DEFAULT.ENDPOINT": "http://127.0.0.1:9/v1"})
    server = Server([argv[0], "mcp", "serve"], env)
    init = server.request("initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                                         "clientInfo": {"name": "schema-check", "version": "0"}})
    assert "result" in init, init
    server.send({"jsonrpc": "2.0", "method": "notifications/initialized"})
    tools = server.request("tools/list", {})["result"]["tools"]
    failures = []
    checked = 0
    for tool in tools:
        name, schema = tool["name"], tool["inputSchema"]
        Draft202012Validator.check_schema(schema)
        if schema.get("type") != "object" or schema.get("additionalProperties") is not False:
            failures.append(f"{name}: the schema must be an object that refuses other keys")
        for key, prop in schema.get("properties", {}).items():
            if not prop.get("description"):
                failures.append(f"{name}.{key}: no description")
        validator = Draft202012Validator(schema)
        seen = set()
        for arguments in cases(schema):
            text = json.dumps(arguments, sort_keys=True)
            if text in seen:
                continue
            seen.add(text)
            expected = validator.is_valid(arguments)
            result = server.request("tools/call", {"name": name, "arguments": arguments})["result"]
            first = result["content"][0]["text"] if result.get("content") else ""
            refused = bool(result.get("isError")) and first.startswith(REFUSED_PREFIX)
            checked += 1
            if refused == expected:
                failures.append(f"{name} {text}: schema says {'valid' if expected else 'invalid'}, "
                                f"server answered {first[:200]!r}")
    status = server.close()
    if status != 0:
        failures.append(f"the server ended with status {status}")
    for failure in failures:
        print(failure)
    print(f"{len(tools)} tools, {checked} argument cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

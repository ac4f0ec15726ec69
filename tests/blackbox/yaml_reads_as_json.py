"""Reads a YAML document with python3-yaml and with ruamel.yaml's safe and round-trip loaders and
says whether each reads as the value of a JSON document.

usage: yaml_reads_as_json.py plain|records YAML_FILE JSON_FILE

"records": the YAML is a list of records, each with its extra keys under "additionalproperties",
which the JSON holds beside the declared ones.
Prints "same" and ends with 0, or prints the first difference of each reader and ends with 1.
"""

import json
import sys

import ruamel.yaml
import yaml


def typed(value):
    """The value with every scalar tagged by its kind, so that 1, 1.0, True and "1" differ, and the
    readers' own map, list and scalar types compare as plain ones."""
    if isinstance(value, bool):
        return ("bool", bool(value))
    if isinstance(value, int):
        return ("int", int(value))
    if isinstance(value, float):
        return ("float", float(value))
    if isinstance(value, str):
        return str(value)
    if value is None:
        return None
    if isinstance(value, dict):
        return {typed(k): typed(v) for k, v in value.items()}
    if isinstance(value, list):
        return [typed(v) for v in value]
    return ("other", type(value).__name__, repr(value))


def merged(records):
    out = []
    for record in records:
        record = dict(record)
        record.update(record.pop("additionalproperties", {}) or {})
        out.append(record)
    return out


def difference(got, want, path="$"):
    if type(got) is not type(want):
        return f"{path}: {got!r} against {want!r}"
    if isinstance(want, dict):
        for key in want:
            if key not in got:
                return f"{path}: key {key!r} missing"
        for key in got:
            if key not in want:
                return f"{path}: key {key!r} not in the JSON"
        for key in want:
            found = difference(got[key], want[key], f"{path}[{key!r}]")
            if found:
                return found
        return None
    if isinstance(want, list):
        if len(got) != len(want):
            return f"{path}: {len(got)} items against {len(want)}"
        for i, (g, w) in enumerate(zip(got, want)):
            found = difference(g, w, f"{path}[{i}]")
            if found:
                return found
        return None
    return None if got == want else f"{path}: {got!r} against {want!r}"


def main():
    mode, yaml_path, json_path = sys.argv[1:4]
    with open(yaml_path, encoding="utf-8") as f:
        text = f.read()
    with open(json_path, encoding="utf-8") as f:
        want = typed(json.load(f))
    readers = {
        "yaml.safe_load": yaml.safe_load,
        "ruamel safe": ruamel.yaml.YAML(typ="safe").load,
        "ruamel round-trip": ruamel.yaml.YAML().load,
    }
    failed = False
    for name, load in readers.items():
        try:
            got = load(text)
        except Exception as err:  # a reader that refuses the document
            print(f"{name}: {type(err).__name__}: {err}")
            failed = True
            continue
        if mode == "records":
            got = merged(got)
        found = difference(typed(got), want)
        if found:
            print(f"{name}: {found}")
            failed = True
    if failed:
        return 1
    print("same")
    return 0


if __name__ == "__main__":
    sys.exit(main())

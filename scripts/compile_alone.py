#!/usr/bin/env python3
"""Compiles every source of a configured build on its own, with its unit's flags.

The modules and the test programs compile in unity batches, where a file that forgets an include
still compiles on what an earlier file of its batch included, until the batches change. The build
itself compiles alone the sources that are a unit of their own and the first source of each batch;
every other source of a batch is checked here with its batch's command and -fsyntax-only. The
checks run under ninja, JOBS at a time, so that a later run checks again only the sources whose
files changed.

    compile_alone.py <build folder> <jobs>
"""

import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNITY_INCLUDE = re.compile(r'^#include "(.+)"$', re.MULTILINE)


def batched_sources(entry):
    """The sources of a unity batch after its first, which the build compiles alone already."""
    unit = os.path.join(entry["directory"], entry["file"])
    if os.path.basename(os.path.dirname(unit)) != "Unity":
        return []
    with open(unit, encoding="utf-8") as text:
        return UNITY_INCLUDE.findall(text.read())[1:]


def syntax_command(entry, source):
    """The batch's command with its output and input replaced by a syntax check of `source`."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    unit = os.path.join(entry["directory"], entry["file"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD", entry["file"], unit):
            kept.append(arg)
    return kept + ["-fsyntax-only", source]


def ninja_path(path):
    return re.sub(r"([$ :])", r"$\1", path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: " + __doc__.strip().splitlines()[-1].strip())
    build = os.path.abspath(sys.argv[1])
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        entries = json.load(database)

    folder = os.path.join(build, "compile_alone")
    os.makedirs(folder, exist_ok=True)
    lines = [
        "rule alone",
        "  command = cd $dir && $check -MD -MF $out.d -MT $out && touch $out",
        "  depfile = $out.d",
        "  deps = gcc",
        "  description = compiling $in alone",
    ]
    checked = set()
    for entry in entries:
        for source in batched_sources(entry):
            if source in checked:
                continue
            checked.add(source)
            stamp = os.path.join(folder, os.path.relpath(source, ROOT) + ".ok")
            lines += [
                f"build {ninja_path(stamp)}: alone {ninja_path(source)}",
                f"  dir = {shlex.quote(entry['directory']).replace('$', '$$')}",
                f"  check = {shlex.join(syntax_command(entry, source)).replace('$', '$$')}",
            ]
    with open(os.path.join(folder, "build.ninja"), "w", encoding="utf-8") as ninja:
        ninja.write("\n".join(lines) + "\n")

    # Every failure reported, not only the first; a source that compiles says nothing.
    status = subprocess.run(["ninja", "-C", folder, "--quiet", "-k", "0", "-j", sys.argv[2]]).returncode
    if status != 0:
        sys.exit("Some sources do not compile alone: each must include what it uses.")


if __name__ == "__main__":
    main()

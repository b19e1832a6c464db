#!/usr/bin/env python3
"""Runs the README's command-line examples word for word and compares.

    python3 scripts/readme_examples.py README.md EXAMPLES-FOLDER SCRATCH-FOLDER

The README's console block: lines "$ command", each followed by what it
prints (stdout and stderr together). "$ cd FOLDER" goes to EXAMPLES-FOLDER;
a "…" line stands for the rest of the output, which is not compared. The
files the examples write to /tmp go to SCRATCH-FOLDER instead. The commands
find tapwright-cli on the PATH. Exit status 1 on any difference.
"""
import subprocess
import sys


def examples(readme):
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index("```console") + 1
    end = lines.index("```", start)
    steps = []
    for line in lines[start:end]:
        if line.startswith("$ "):
            steps.append([line[2:], []])
        elif steps:
            steps[-1][1].append(line)
    return steps


def main():
    readme, folder, scratch = sys.argv[1], sys.argv[2], sys.argv[3].rstrip("/")
    failed = 0
    for command, expected in examples(readme):
        if command.startswith("cd "):
            continue
        run = subprocess.run(["bash", "-c", command.replace("/tmp/", scratch + "/")], cwd=folder, capture_output=True,
                             text=True)
        got = (run.stdout + run.stderr).splitlines()
        if "…" in expected:
            cut = expected.index("…")
            expected, got = expected[:cut], got[:cut]
        if got != expected:
            failed = 1
            print(f"readme: $ {command}\n  expected: {expected}\n  got:      {got}",
                  file=sys.stderr)
    return failed


if __name__ == "__main__":
    sys.exit(main())

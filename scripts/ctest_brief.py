#!/usr/bin/env python3
"""Runs ctest in a build folder and tells the outcome briefly.

    python3 scripts/ctest_brief.py BUILD LOG [CTEST ARGUMENTS...]

The whole log (ctest --output-on-failure) goes to LOG. On the terminal: one
line per test executable (tests passed, skipped and failed, their time), then every
failed test with its output in full, the path of the log, and ctest's own
closing lines ("100% tests passed, 0 tests failed out of N", the failed
tests, the total time). The exit status is ctest's.
"""
import collections
import json
import os
import re
import subprocess
import sys

# "  5/12 Test  #5: Name ........   Passed    0.01 sec", or "***Failed",
# "***Exception: SegFault", "***Timeout", "***Not Run" where Passed stands.
# Test names may hold blanks and dots; the number names the test.
STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+): (.*?)\s+([\d.]+) sec\s*$")
START = re.compile(r"^\s*Start\s+\d+: ")
SUMMARY = re.compile(r"^\d+% tests passed, \d+ tests? failed out of \d+")


def executables(build, ctest_args):
    """Test number -> (test name, the executable that runs it or its label)."""
    listing = subprocess.run(["ctest", "--show-only=json-v1", *ctest_args], cwd=build,
                             capture_output=True, text=True)
    owners = {}
    if listing.returncode != 0:
        return owners
    for number, test in enumerate(json.loads(listing.stdout).get("tests", []), start=1):
        command = test.get("command") or []
        owner = os.path.basename(command[0]) if command else ""
        # A script's test is told by its label, not by its interpreter.
        if owner in ("bash", "sh", "env", "python3", "cmake"):
            owner = ""
        for prop in test.get("properties", []):
            if not owner and prop.get("name") == "LABELS" and prop.get("value"):
                owner = prop["value"][0]
        owners[number] = (test["name"], owner or "(unknown)")
    return owners


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, log_path, ctest_args = sys.argv[1], sys.argv[2], sys.argv[3:]
    # ctest numbers every test of the folder, whatever the filters pick.
    owners = executables(build, [])
    with open(log_path, "w", encoding="utf-8", errors="replace") as log:
        rc = subprocess.run(["ctest", "--output-on-failure", *ctest_args], cwd=build,
                            stdout=log, stderr=subprocess.STDOUT).returncode
    with open(log_path, encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()

    counts = collections.OrderedDict()
    failures = []  # (executable, test, status, output lines)
    current = None
    closing = []
    for index, line in enumerate(lines):
        if SUMMARY.match(line):
            closing = lines[index:]
            break
        status = STATUS.match(line)
        if status:
            number, rest, seconds = status.groups()
            name, owner = owners.get(int(number), (rest, "(unknown)"))
            if "***" in rest:
                result = rest.rsplit("***", 1)[1].strip()
            else:
                result = rest.rsplit(" ", 1)[-1]
            entry = counts.setdefault(owner, {"passed": 0, "failed": 0, "skipped": 0,
                                              "seconds": 0.0})
            entry["seconds"] += float(seconds)
            if result == "Passed":
                entry["passed"] += 1
                current = None
            elif result.startswith("Skipped") or result.startswith("Not Run (Disabled)"):
                entry["skipped"] += 1
                current = None
            else:
                entry["failed"] += 1
                current = [owner, name, result, []]
                failures.append(current)
            continue
        if START.match(line):
            current = None
            continue
        if current is not None:
            current[3].append(line)

    width = max([len(owner) for owner in counts] + [10])
    for owner in sorted(counts):
        entry = counts[owner]
        outcome = f"{entry['passed']} passed"
        if entry["skipped"]:
            outcome += f", {entry['skipped']} skipped"
        if entry["failed"]:
            outcome += f", {entry['failed']} FAILED"
        print(f"{owner:<{width}}  {outcome:<24} {entry['seconds']:8.2f} s")
    for owner, name, result, output in failures:
        print(f"\n---- {owner}: {name} ({result})")
        while output and not output[-1].strip():
            output.pop()
        for line in output:
            print(line)
    print(f"\nThe whole log: {log_path}")
    # ctest's closing lines, without its time per label (the lines above
    # tell that per executable).
    skipping = False
    for line in closing:
        if line.startswith("Label Time Summary:"):
            skipping = True
            continue
        if skipping:
            if not line.strip():
                skipping = False
            continue
        print(line)
    if not closing:
        print(f"ctest ended with status {rc} before its summary; see the log.")
    sys.stdout.flush()
    return rc


if __name__ == "__main__":
    sys.exit(main())

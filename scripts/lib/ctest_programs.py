#!/usr/bin/env python3
"""Reads ctest's JSON test list (ctest --show-only=json-v1) on stdin and prints
one line per test program: its working folder (empty: the build folder), its
environment and its command, fields separated by the record separator (0x1e)
and list items by the unit separator (0x1f). GoogleTest's per-test filters are
dropped, so that each program runs whole; programs that ctest lists more than
once are printed once, sorted."""

import json
import sys

RECORD = "\x1e"
UNIT = "\x1f"
PER_TEST_FLAGS = ("--gtest_filter=", "--gtest_also_run_disabled_tests")


def program_line(test):
    command = [arg for arg in test.get("command", []) if not arg.startswith(PER_TEST_FLAGS)]
    directory = ""
    environment = []
    for prop in test.get("properties", []):
        if prop["name"] == "WORKING_DIRECTORY":
            directory = prop["value"]
        elif prop["name"] == "ENVIRONMENT":
            environment = list(prop["value"])
    return RECORD.join([directory, UNIT.join(environment), UNIT.join(command)])


def main():
    tests = json.load(sys.stdin).get("tests", [])
    for line in sorted({program_line(test) for test in tests}):
        print(line)


if __name__ == "__main__":
    main()

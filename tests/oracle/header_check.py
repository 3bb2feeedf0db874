#!/usr/bin/env python3
"""Checks a catalog saved after Update Header against the file it was read from.

    header_check.py ORIGINAL SAVED EXPECTED.json

EXPECTED.json maps each field that must have been written to the value polib
must read for it ({"Last-Translator": "Ann <a@b.c>", ...}), and may list under
"kept" fields whose values polib must read as in ORIGINAL. The check passes
when:
- the only lines that differ are header lines: every removed line and every
  added one lies before the header's first blank line, and each run of
  changed lines begins with one of the written fields;
- the added lines are exactly one quoted line per written field;
- polib reads the written values, and the kept ones unchanged;
- msgfmt --check accepts SAVED.
Prints what failed and exits 1, or exits 0.
"""

import difflib
import json
import re
import subprocess
import sys

import polib


def lines(path):
    with open(path, "rb") as f:
        return f.read().splitlines(keepends=True)


def header_end(text_lines):
    """The index of the first blank line after the header entry's msgstr."""
    seen_msgstr = False
    for i, line in enumerate(text_lines):
        if line.startswith(b"msgstr"):
            seen_msgstr = True
        elif seen_msgstr and not line.strip():
            return i
    return len(text_lines)


def main():
    original_path, saved_path, expected_path = sys.argv[1:4]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    kept = expected.pop("kept", [])
    old, new = lines(original_path), lines(saved_path)
    problems = []

    # Only the middle between the common head and tail can differ.
    head = 0
    while head < min(len(old), len(new)) and old[head] == new[head]:
        head += 1
    tail = 0
    while (tail < min(len(old), len(new)) - head
           and old[len(old) - 1 - tail] == new[len(new) - 1 - tail]):
        tail += 1
    old_mid, new_mid = old[head:len(old) - tail], new[head:len(new) - tail]
    if head + len(old_mid) > header_end(old) or head + len(new_mid) > header_end(new):
        problems.append("lines beyond the header differ")

    field = re.compile(rb'^[ \t]*"([A-Za-z-]+): ')
    added_fields = []
    matcher = difflib.SequenceMatcher(a=old_mid, b=new_mid, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op == "equal":
            continue
        for block in (old_mid[a0:a1], new_mid[b0:b1]):
            if block:
                m = field.match(block[0])
                if not m or m.group(1).decode() not in expected:
                    problems.append("a changed run begins with %r" % block[0])
        # A removed line is a written field or the continuation of one.
        for line in old_mid[a0:a1]:
            m = field.match(line)
            if m and m.group(1).decode() not in expected:
                problems.append("removed line %r" % line)
        for line in new_mid[b0:b1]:
            m = field.match(line)
            if not m or not re.search(rb'\\n"\r?\n?$', line):
                problems.append("added line %r is not one quoted field" % line)
            else:
                added_fields.append(m.group(1).decode())
    if sorted(added_fields) != sorted(expected):
        problems.append("fields written %s, expected %s" % (sorted(added_fields), sorted(expected)))

    saved_meta = polib.pofile(saved_path).metadata
    for name, value in expected.items():
        if saved_meta.get(name) != value:
            problems.append("polib reads %s as %r, expected %r" % (name, saved_meta.get(name), value))
    original_meta = polib.pofile(original_path).metadata
    for name in kept:
        if saved_meta.get(name) != original_meta.get(name):
            problems.append("%s changed: %r" % (name, saved_meta.get(name)))

    check = subprocess.run(["msgfmt", "--check", "-o", "/dev/null", saved_path],
                           capture_output=True, text=True)
    if check.returncode != 0:
        problems.append("msgfmt --check: " + check.stderr.strip())

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

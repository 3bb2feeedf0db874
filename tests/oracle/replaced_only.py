"""Checks that NEW differs from OLD only by a replacement in translations:
every entry polib reads in OLD stands in NEW with the same source, context,
flags and comments, and each translation (every plural form) is either
re.sub(PATTERN, REPLACEMENT) of the old one or, for entries the editor keeps
as they stand, the old one (the header and obsolete entries always); every line that differs is a line of a msgstr.
Prints the faults and exits 1 on any; otherwise prints how many entries
changed and how many held a match but were left alone.

usage: replaced_only.py OLD NEW PATTERN REPLACEMENT
"""
import difflib
import re
import sys

import polib


def forms(e):
    if e.msgid_plural:
        return [e.msgstr_plural[k] for k in sorted(e.msgstr_plural)]
    return [e.msgstr]


def main(old_path, new_path, pattern, replacement):
    old = polib.pofile(old_path, wrapwidth=0)
    new = polib.pofile(new_path, wrapwidth=0)
    faults = []
    if len(old) != len(new):
        faults.append('entry count %d != %d' % (len(old), len(new)))
    changed = left = 0
    regex = re.compile(pattern)
    for a, b in zip(old, new):
        same = (a.msgctxt, a.msgid, a.msgid_plural, sorted(a.flags), a.tcomment, a.comment,
                a.occurrences) == (b.msgctxt, b.msgid, b.msgid_plural, sorted(b.flags),
                                   b.tcomment, b.comment, b.occurrences)
        if not same:
            faults.append('entry %r changed beside its translation' % a.msgid[:60])
            continue
        if (a.msgid == '' and not a.msgctxt) or a.obsolete:
            # Neither the header nor an obsolete entry is replaced in.
            if forms(a) != forms(b):
                faults.append('entry %r changed' % a.msgid[:60])
            continue
        expected = [regex.sub(replacement, text) for text in forms(a)]
        got = forms(b)
        if got == forms(a) and expected != got:
            left += 1
        elif got != expected:
            faults.append('entry %r: %r, expected %r' % (a.msgid[:60], got, expected))
        elif got != forms(a):
            changed += 1
    old_lines = open(old_path, 'rb').read().decode('utf-8').splitlines()
    new_lines = open(new_path, 'rb').read().decode('utf-8').splitlines()
    for line in difflib.unified_diff(old_lines, new_lines, n=0, lineterm=''):
        if line.startswith(('---', '+++', '@@')):
            continue
        if not line[1:].startswith(('msgstr', '"')):
            faults.append('diff touches a line that is not a translation: %r' % line[:80])
    for fault in faults[:20]:
        print(fault)
    if faults:
        return 1
    print('%d %d' % (changed, left))
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))

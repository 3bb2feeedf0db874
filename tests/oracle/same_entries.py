"""Compares two catalogs entry by entry as polib reads them: the same
entries in the same order, with the same msgctxt, msgid, msgid_plural,
translations, fuzzy flag and obsolete state. Prints each difference and
exits 1 when there is one.

usage: same_entries.py A B
"""
import sys

import polib


def key(entry):
    return (entry.obsolete, entry.msgctxt, entry.msgid, entry.msgid_plural, entry.msgstr,
            sorted(entry.msgstr_plural.items()), 'fuzzy' in entry.flags,
            entry.previous_msgid, entry.previous_msgctxt, entry.previous_msgid_plural)


def main():
    a = polib.pofile(sys.argv[1], wrapwidth=0)
    b = polib.pofile(sys.argv[2], wrapwidth=0)
    differ = 0
    if len(a) != len(b):
        print(f'{len(a)} entries against {len(b)}')
        differ += 1
    for i, (x, y) in enumerate(zip(a, b)):
        if key(x) != key(y):
            differ += 1
            if differ < 10:
                print(f'entry {i}: {key(x)!r}\n    against {key(y)!r}')
    if a.metadata != b.metadata:
        print('headers differ')
        differ += 1
    sys.exit(1 if differ else 0)


main()

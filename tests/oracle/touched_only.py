"""Checks that a merged catalog differs from the catalog it was merged from
only where the merge changed something: every entry that polib reads the same
in both (context, source, translations, flags, comments, references, previous
source; wrapping and the order of flags aside) must stand in the merged file
with the very bytes it had, wherever it moved; and every header line of the
merged file that the old header lacks must belong to a field whose value
changed. Prints what it finds and exits 1 on any fault.

usage: touched_only.py OLD MERGED
"""
import sys

import polib


def key(e):
    return (e.obsolete, e.msgctxt, e.msgid)


def content(e, text):
    # polib drops empty "#." lines: the comment lines as written count too.
    notes = tuple(line.strip() for line in text.split(b'\n') if line.startswith((b'#.', b'# ')))
    return (e.msgid_plural, e.msgstr, sorted(e.msgstr_plural.items()), sorted(e.flags),
            e.tcomment, e.comment, e.occurrences, e.previous_msgctxt, e.previous_msgid,
            e.previous_msgid_plural, notes)


def spans(path):
    """Each entry of the file with its own lines, blank lines after it left out."""
    po = polib.pofile(path, wrapwidth=0)
    with open(path, 'rb') as f:
        lines = f.read().split(b'\n')
    lines = [line + b'\n' for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    entries = sorted([e for e in po if e.linenum], key=lambda e: e.linenum)
    out = []
    for i, e in enumerate(entries):
        begin = e.linenum - 1
        end = entries[i + 1].linenum - 1 if i + 1 < len(entries) else len(lines)
        while end > begin and lines[end - 1].strip() == b'':
            end -= 1
        out.append((e, b''.join(lines[begin:end]).rstrip(b'\r\n')))
    return po, out, lines


def main():
    old_po, old, old_lines = spans(sys.argv[1])
    new_po, new, new_lines = spans(sys.argv[2])
    faults = 0
    by_key = {key(e): (e, text) for e, text in old}
    kept = touched = 0
    for e, text in new:
        found = by_key.get(key(e))
        if found and content(found[0], found[1]) == content(e, text):
            kept += 1
            if found[1] != text:
                faults += 1
                if faults < 5:
                    print(f'entry {e.msgid[:40]!r} reads the same but its bytes differ:\n'
                          f'{found[1]!r}\n{text!r}')
        else:
            touched += 1
    # The header: lines before the first entry of each file.
    old_header = set(old_lines[:old[0][0].linenum - 1] if old else [])
    changed = {k for k in new_po.metadata if old_po.metadata.get(k) != new_po.metadata[k]}
    for line in new_lines[:new[0][0].linenum - 1] if new else []:
        if line in old_header or not line.strip():
            continue
        text = line.decode('utf-8', 'replace').strip().strip('"')
        if not any(text.startswith(k + ':') for k in changed):
            faults += 1
            print(f'header line changed without its field: {line!r}')
    print(f'{kept} entries kept, {touched} touched')
    sys.exit(1 if faults else 0)


main()

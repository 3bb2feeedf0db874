#!/usr/bin/env python3
"""Saves small catalogs of the shapes that once got damaged, with po_resave,
and lets gettext's msgfmt and polib read the original and the saved file.

Two classes:
- values that gettext reads on past white space (quoted lines indented by a
  tab, form feed, vertical tab or CR, after blank or white-space-only lines):
  the reader reads them as gettext does, so a new translation replaces the
  whole value, and a plain entry after it takes its new translation too;
- double-byte charsets (Shift_JIS, CP932, Big5, GBK, GB18030, JOHAB), whose
  characters may end in the byte of a backslash: typed translations with such
  characters at a line end, before a quote and before an escape must read back
  as typed, also when the header entry has a reference line of its own.

Both readers must accept every original and every saved file, and agree that
exactly the expected translations changed.

    value_shapes.py PO_RESAVE
"""

import os
import subprocess
import sys
import tempfile

import polib

PLAIN = '\n#: p.c:1\nmsgid "P"\nmsgstr "old"\n'

# (name, the value of entry A with what follows it, as bytes)
HIDDEN = [
    ("tab before a continuation", 'msgstr ""\n\t"Uno"\n'),
    ("form feed before a continuation", 'msgstr ""\n\f"Uno"\n'),
    ("vertical tab before a continuation", 'msgstr ""\n\v"Uno"\n'),
    ("CR before a continuation", 'msgstr ""\n\r"Uno"\n'),
    ("tab after a first piece", 'msgstr "Uno"\n\t" dos"\n'),
    ("continuation after a tab-only line", 'msgstr "Uno"\n\t\n" dos"\n'),
    ("continuation after a form-feed-only line", 'msgstr "Uno"\n\f\n" dos"\n'),
    ("two hidden lines", 'msgstr ""\n\t"Uno"\n\t" dos"\n'),
]


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, **kwargs)


class Failure(Exception):
    pass


def write_edits(path, edits):
    with open(path, "wb") as f:
        for slot, data in edits:
            f.write(b"%d %d\n" % (slot, len(data)) + data + b"\n")


def writable(tool, po):
    done = run([tool, "--writable", po])
    if done.returncode != 0:
        raise Failure("po_resave --writable failed: %s" % done.stderr.decode(errors="replace"))
    return [int(x) for x in done.stdout.split()]


def resave(tool, src, out, edits):
    edits_path = out + ".edits"
    write_edits(edits_path, edits)
    done = run([tool, src, out, edits_path])
    if done.returncode != 0:
        raise Failure("po_resave failed: %s" % done.stderr.decode(errors="replace"))


def msgfmt_translations(po):
    mo = po + ".mo"
    done = run(["msgfmt", "-c", "-o", mo, po])
    if done.returncode != 0:
        raise Failure("msgfmt -c rejects %s:\n%s" % (os.path.basename(po),
                                                    done.stderr.decode(errors="replace")))
    return {e.msgid: e.msgstr for e in polib.mofile(mo) if e.msgid}


def polib_translations(po, encoding=None):
    # polib finds the charset with a pattern of its own, which misses a field
    # split across pieces; gettext's reading is msgfmt's.
    kwargs = {"encoding": encoding} if encoding else {}
    return {e.msgid: e.msgstr for e in polib.pofile(po, **kwargs) if e.msgid}


def check(tool, workdir, name, text, edits, expected, encoding=None):
    """Saves `text` with `edits` (slot, bytes) and checks that both readers
    find `expected` (msgid -> translation) changed and nothing else."""
    base = os.path.join(workdir, "".join(c if c.isalnum() else "_" for c in name))
    original, saved = base + ".po", base + ".saved.po"
    with open(original, "wb") as f:
        f.write(text)
    resave(tool, original, saved, edits)
    problems = []
    for reader in (msgfmt_translations, polib_translations):
        try:
            kwargs = {"encoding": encoding} if encoding and reader is polib_translations else {}
            before, after = reader(original, **kwargs), reader(saved, **kwargs)
        except Exception as e:  # the reader's own verdict
            problems.append("%s: %s: %s" % (name, reader.__name__, e))
            continue
        want = dict(before)
        want.update(expected)
        if after != want:
            diff = {k: (want.get(k), after.get(k)) for k in set(want) | set(after)
                    if want.get(k) != after.get(k)}
            problems.append("%s: %s reads %r (expected, read)" % (name, reader.__name__, diff))
    return problems


def hidden_cases(tool, workdir):
    problems = []
    header = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    for name, value in HIDDEN:
        text = (header + '#: a.c:1\nmsgid "A"\n' + value + PLAIN).encode()
        po = os.path.join(workdir, "probe.po")
        with open(po, "wb") as f:
            f.write(text)
        if run(["msgfmt", "-c", "-o", os.devnull, po]).returncode != 0:
            problems.append("%s: the fixture itself is not a valid catalog" % name)
            continue
        slots = writable(tool, po)
        if 0 not in slots or 1 not in slots:
            problems.append("%s: entries %s are not written" % (name, [s for s in (0, 1) if s not in slots]))
            continue
        problems += check(tool, workdir, name, text, [(0, b"NEW"), (1, b"new")],
                          {"A": "NEW", "P": "new"})
    return problems


def character_ending_in_backslash(codec):
    """A CJK ideograph, or a Hangul syllable for JOHAB, whose two bytes in
    `codec` end in 0x5C; None when there is none."""
    for code in list(range(0x4E00, 0x9FFF)) + list(range(0xAC00, 0xD7A4)):
        try:
            b = chr(code).encode(codec)
        except UnicodeEncodeError:
            continue
        if len(b) == 2 and b[1:] == b"\\":
            return chr(code)
    return None


def double_byte_cases(tool, workdir):
    problems = []
    for charset, codec in (("Shift_JIS", "shift_jis"), ("CP932", "cp932"), ("BIG5", "big5"),
                           ("GBK", "gbk"), ("GB18030", "gb18030"), ("JOHAB", "johab")):
        c = character_ending_in_backslash(codec)
        if c is None:
            problems.append("%s: no character ends in 0x5C" % charset)
            continue
        # (typed, what gettext reads)
        typed = [
            (c, c),
            (c + '"quoted"' + c, c + '"quoted"' + c),
            (c + "\\n" + c, c + "\n" + c),
            (c + "\r\n" + c + c, c + c + c),
            ('"' + c + '"', '"' + c + '"'),
            (c + "\\", c + "\\"),
        ]
        # Wherever and however the header entry declares the charset.
        field = '"Content-Type: text/plain; charset=%s\\n"\n' % charset
        split = '"Content-Type: text/plain; charset="\n"%s\\n"\n' % charset
        shapes = [
            ("", "", field),
            (", header entry with a reference", "#: header\n", field),
            (", header pieces after a tab", "", "\t" + field),
            (", header with a reference, pieces after a form feed", "#: header\n", "\f " + field),
            (", charset field split across pieces", "", split),
        ]
        for shape, reference, declaration in shapes:
            head = reference + 'msgid ""\nmsgstr ""\n' + declaration
            head += '"Content-Transfer-Encoding: 8bit\\n"\n'
            entries = "".join('\n#: e.c:%d\nmsgid "E%d"\nmsgstr "%s"\n' % (i, i, c)
                              for i in range(len(typed)))
            text = (head + entries).encode(codec)
            # The header entry is never listed, a reference line or not.
            first = 0
            name = charset + shape
            po = os.path.join(workdir, "probe.po")
            with open(po, "wb") as f:
                f.write(text)
            slots = writable(tool, po)
            missing = [i for i in range(len(typed)) if first + i not in slots]
            if missing:
                problems.append("%s: entries %s are not written" % (name, missing))
                continue
            edits = [(first + i, t.encode(codec)) for i, (t, _) in enumerate(typed)]
            expected = {"E%d" % i: want for i, (_, want) in enumerate(typed)}
            problems += check(tool, workdir, name, text, edits, expected, codec)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = argv[1]
    with tempfile.TemporaryDirectory() as workdir:
        try:
            problems = hidden_cases(tool, workdir) + double_byte_cases(tool, workdir)
        except Failure as e:
            problems = [str(e)]
    for p in problems:
        print(p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

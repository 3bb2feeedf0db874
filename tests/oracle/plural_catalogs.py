#!/usr/bin/env python3
"""Edits the plural forms of real catalogs with po_resave and lets gettext,
polib and Babel judge the result.

The catalogs are compiled ones installed under /usr/share/locale, turned back
into PO text by msgunfmt, with a reference line before each entry from
make_catalog so that the editor lists it: Russian and Polish (three forms),
Arabic (six) and Japanese (one), some with CR LF line ends. In each, one
plural entry loses its last form before the test, as a catalog does when a
language gains a form.

Every form of a few plural entries gets a new translation, and the missing
form is filled in. After saving, msgfmt --check must accept the file, polib
and Babel must read it, and all three must see exactly those forms changed;
a line diff against the original may touch only the edited forms' lines and
add only the filled-in form's line. A save without edits must give the
original byte for byte.

usage: plural_catalogs.py PO_RESAVE MAKE_CATALOG [--keep]
Exit status: 0 when every check passed, 1 when one failed, 77 when no
catalog with plural entries is installed.
"""

import dataclasses
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

import polib
from babel.messages.pofile import read_po

LOCALE_ROOT = os.environ.get("TRANSLATE_ORACLE_LOCALE_ROOT", "/usr/share/locale")
SKIP = 77


@dataclasses.dataclass
class Variant:
    name: str
    lang: str
    domains: list
    forms: int  # nplurals of the language
    words: tuple
    crlf: bool = False


VARIANTS = [
    Variant("russian", "ru", ["apt", "dpkg", "coreutils", "binutils"], 3, ("файл", "файла")),
    Variant("polish-crlf", "pl", ["dpkg", "apt", "coreutils", "elfutils"], 3, ("plik", "pliki"),
            crlf=True),
    Variant("arabic", "ar", ["glib20", "gtk30", "gtk20", "gdk-pixbuf"], 6, ("ملف", "ملفات")),
    Variant("japanese-crlf", "ja", ["dpkg", "apt", "coreutils"], 1, ("ファイル", "個"), crlf=True),
]

EDITED_ENTRIES = 3


class Failure(Exception):
    pass


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, **kwargs)


def source_text(variant, make_catalog, workdir):
    """The catalog's PO text, listed, or None when none is installed."""
    for domain in variant.domains:
        mo = os.path.join(LOCALE_ROOT, variant.lang, "LC_MESSAGES", domain + ".mo")
        if not os.path.exists(mo):
            continue
        out = os.path.join(workdir, "src-%s-%s.po" % (variant.lang, domain))
        if run(["msgunfmt", mo, "-o", out]).returncode != 0:
            continue
        with open(out, "rb") as f:
            text = f.read()
        if b"\nmsgid_plural " not in text or b"\r" in text:
            continue
        text = subprocess.run([make_catalog, "references", "src/%s.c" % domain], input=text,
                              stdout=subprocess.PIPE, check=True).stdout
        return domain, text
    return None


def drop_last_form(text, forms):
    """`text` with the last msgstr[i] line of its first complete plural entry
    removed; unchanged for a one-form language."""
    if forms < 2:
        return text
    last = b"msgstr[%d] " % (forms - 1)
    lines = text.split(b"\n")
    for i, line in enumerate(lines):
        if line.startswith(last) and (i + 1 == len(lines) or not lines[i + 1].startswith(b'"')):
            return b"\n".join(lines[:i] + lines[i + 1:])
    return text


def plural_slots(tool, path):
    """slot -> (forms shown, forms in the file, writable) for each plural entry."""
    done = run([tool, "--plural", path])
    if done.returncode != 0:
        raise Failure("po_resave --plural: " + done.stderr.decode(errors="replace"))
    slots = {}
    for line in done.stdout.split(b"\n"):
        if line.strip():
            slot, forms, in_file, writable = (int(x) for x in line.split())
            slots[slot] = (forms, in_file, bool(writable))
    return slots


def resave(tool, src, out, edits_path, edits):
    with open(edits_path, "wb") as f:
        for (slot, form), text in edits.items():
            data = text.encode("utf-8")
            f.write(b"%d/%d %d\n" % (slot, form, len(data)) + data + b"\n")
    done = run([tool, src, out, edits_path])
    if done.returncode != 0:
        raise Failure("po_resave: " + done.stderr.decode(errors="replace"))


def polib_view(path):
    return {(e.msgctxt, e.msgid): dict(e.msgstr_plural) for e in polib.pofile(path)
            if e.msgid_plural}


def babel_view(path):
    with open(path, "rb") as f:
        catalog = read_po(f, abort_invalid=True)
    return {(m.context, m.id[0]): dict(enumerate(m.string)) for m in catalog
            if isinstance(m.id, (tuple, list))}


def msgfmt_view(path, check):
    mo = path + ".mo"
    args = ["msgfmt"] + (["--check"] if check else []) + ["-o", mo, path]
    done = run(args)
    if done.returncode != 0:
        raise Failure("%s rejects %s:\n%s" % (" ".join(args[:2]), os.path.basename(path),
                                               done.stderr.decode(errors="replace")[:1500]))
    return {(e.msgctxt, e.msgid): dict(e.msgstr_plural) for e in polib.mofile(mo)
            if e.msgid_plural}


def slot_keys(path):
    keys = {}
    for e in polib.pofile(path):
        for name, line in e.occurrences:
            if name.startswith("src/"):
                keys[int(line)] = (e.msgctxt, e.msgid)
    return keys


def diff_problems(original, saved, written):
    """What the line diff of `saved` against `original` shows beyond the
    lines of the edited and added forms, `written`."""
    old = original.splitlines(keepends=True)
    new = saved.splitlines(keepends=True)
    problems = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, old, new, autojunk=False).get_opcodes():
        if tag == "equal":
            continue
        for line in old[i1:i2]:
            if not re.match(rb'(msgstr\[\d+\] )?"', line):
                problems.append("diff removes a line that is no form value: %r" % line)
        for line in new[j1:j2]:
            if not re.match(rb'(msgstr\[\d+\] )?"', line):
                problems.append("diff adds a line that is no form value: %r" % line)
            if line.rstrip(b"\r\n") not in written:
                problems.append("diff adds a line not asked for: %r" % line)
    return problems


def check(tool, make_catalog, workdir, variant):
    found = source_text(variant, make_catalog, workdir)
    if found is None:
        return None
    domain, text = found
    text = drop_last_form(text, variant.forms)
    if variant.crlf:
        text = text.replace(b"\n", b"\r\n")
    base = os.path.join(workdir, variant.name)
    original = base + ".po"
    with open(original, "wb") as f:
        f.write(text)

    problems = []
    slots = plural_slots(tool, original)
    keys = slot_keys(original)
    ids = {(e.msgctxt, e.msgid): e.msgid for e in polib.pofile(original)}
    for slot, (forms, _, writable) in slots.items():
        if not writable:
            problems.append("plural entry in slot %d is kept as it stands" % slot)
        if forms != variant.forms:
            problems.append("slot %d shows %d forms, not %d" % (slot, forms, variant.forms))

    # Every form of the first few plural entries, and of the shortened entry,
    # whose missing form is filled in. What is typed holds raw quotes, which
    # saving escapes, and for one form a second line; it keeps the msgid's
    # leading and trailing newlines, which msgfmt --check asks for.
    a, b = variant.words
    shortened = [s for s, (forms, in_file, _) in slots.items() if in_file < forms]
    if not shortened and variant.forms > 1:
        problems.append("no entry with a missing form to fill in")
    chosen = sorted(slots)[:EDITED_ENTRIES]
    chosen += [s for s in shortened if s not in chosen]
    edits, expected, lines = {}, {}, set()
    for n, slot in enumerate(chosen):
        msgid = ids[keys[slot]]
        lead = "\\n" if msgid.startswith("\n") else ""
        tail = "\\n" if msgid.endswith("\n") else ""
        for form in range(slots[slot][0]):
            word = a if form % 2 == 0 else b
            if n == 0 and form == 0:
                typed = '%s%s "%d"\\n\r\n%d%s' % (lead, word, slot, form, tail)
                pieces = ['%s%s \\"%d\\"\\n' % (lead, word, slot), "%d%s" % (form, tail)]
            else:
                typed = '%s%s "%d" %d%s' % (lead, word, slot, form, tail)
                pieces = ['%s%s \\"%d\\" %d%s' % (lead, word, slot, form, tail)]
            edits[(slot, form)] = typed
            expected.setdefault(keys[slot], {})[form] = (
                typed.replace("\\n", "\n").replace("\r\n", ""))
            lines.add(("msgstr[%d] \"%s\"" % (form, pieces[0])).encode("utf-8"))
            lines.update(('"%s"' % piece).encode("utf-8") for piece in pieces[1:])

    unchanged, saved = base + ".noedit.po", base + ".edited.po"
    resave(tool, original, unchanged, base + ".noedit.edits", {})
    resave(tool, original, saved, base + ".edits", edits)
    with open(unchanged, "rb") as f:
        if f.read() != text:
            problems.append("a save without edits is not byte-identical")
    with open(saved, "rb") as f:
        saved_text = f.read()

    problems += diff_problems(text, saved_text, lines)
    if variant.crlf and saved_text.replace(b"\r\n", b"").count(b"\n"):
        problems.append("the saved file has line ends other than CR LF")
    if not variant.crlf and b"\r" in saved_text:
        problems.append("the saved file has a CR")

    for reader, view_of in (("msgfmt", msgfmt_view), ("polib", polib_view), ("Babel", babel_view)):
        try:
            before = view_of(original, False) if reader == "msgfmt" else view_of(original)
            after = view_of(saved, True) if reader == "msgfmt" else view_of(saved)
        except Exception as e:
            problems.append("%s: %s" % (reader, e))
            continue
        want = dict(before)
        for key, forms in expected.items():
            want[key] = {**want.get(key, {}), **forms}
        for key in set(want) | set(after):
            if want.get(key) != after.get(key):
                problems.append("%s: %r\n    expected %r\n    found    %r"
                                % (reader, key, want.get(key), after.get(key)))
    summary = "%s %s/%s: %d plural entries, %d edited, %d forms written%s" % (
        variant.name, variant.lang, domain, len(slots), len(chosen), len(edits),
        ", %d filled in" % len(shortened) if shortened else "")
    return summary, problems


def main(argv):
    if len(argv) < 3:
        print("usage: plural_catalogs.py PO_RESAVE MAKE_CATALOG [--keep]", file=sys.stderr)
        return 2
    tool, make_catalog = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    keep = "--keep" in argv[3:]
    workdir = tempfile.mkdtemp(prefix="translate-plural-")
    results = []
    try:
        for variant in VARIANTS:
            try:
                outcome = check(tool, make_catalog, workdir, variant)
            except Exception as e:
                outcome = (variant.name, ["%s: %s" % (type(e).__name__, e)])
            if outcome is None:
                print("%s: no catalog with plural entries installed, skipped" % variant.name)
                continue
            summary, problems = outcome
            print(summary + (": ok" if not problems else ": FAILED"))
            for p in problems[:12]:
                print("    " + p.replace("\n", "\n    "))
            results.append(not problems)
    finally:
        if keep:
            print("files kept in %s" % workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    if not results:
        return SKIP
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

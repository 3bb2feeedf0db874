#!/usr/bin/env python3
"""Saves real translation catalogs with po_resave and lets gettext, polib and
Babel judge the result.

The catalogs are the compiled ones installed under /usr/share/locale: msgunfmt
turns them back into PO text, msgconv recodes them to a legacy charset where
every message fits, and each entry gets a reference line from make_catalog so
that the editor lists it. Some copies get CR LF line ends, some end with obsolete entries.

For each catalog, a few entries get new translations of the kinds a translator
types (raw quotes, escapes, a trailing backslash, several lines). After saving,
msgfmt must compile the file, polib and Babel must read it, and all three must
see exactly those entries changed, to the values written out by hand below,
and everything else as it was. A save without edits must change nothing.

usage: real_catalogs.py PO_RESAVE MAKE_CATALOG [--keep]
Exit status: 0 when every check passed, 1 when one failed, 77 when no usable
compiled catalog is installed.
"""

import codecs
import dataclasses
import glob
import os
import random
import shutil
import struct
import difflib
import subprocess
import sys
import tempfile

import polib
from babel.messages.pofile import read_po

LOCALE_ROOT = os.environ.get("TRANSLATE_ORACLE_LOCALE_ROOT", "/usr/share/locale")
SKIP = 77
MAKE_CATALOG = "make_catalog"  # the test catalog generator, from the command line


@dataclasses.dataclass
class Variant:
    name: str
    langs: list
    domains: list  # tried first, in order; then the language's other catalogs
    charsets: list  # tried in order; UTF-8 is the last resort
    crlf: bool = False
    obsolete: int = 0  # this many trailing entries become obsolete ones
    wrap: bool = True  # let msgunfmt fold long strings into continuation lines
    separator: tuple = (b"",)  # the lines between two entries
    # Give entries the comments a catalog gathers in use: translator and
    # extracted comments, more references, fuzzy flags with previous msgids.
    decorate: bool = False
    min_entries: int = 20
    max_entries: int = 2001


VARIANTS = [
    Variant("arabic-cp1256", ["ar"],
            ["gdk-pixbuf", "apt", "at-spi2-core", "libapt-pkg6.0", "Linux-PAM"],
            ["CP1256", "ISO-8859-6"], obsolete=3, wrap=False),
    Variant("arabic-utf8-contexts", ["ar"], ["glib20", "gtk30", "gtk20", "appstream"],
            ["UTF-8"], crlf=True),
    Variant("russian-koi8r", ["ru"],
            ["pg_dump-15", "gnupg2", "libpq5-15", "pgscripts-15", "python-apt"],
            ["KOI8-R"], crlf=True, obsolete=2),
    Variant("german-latin1", ["de"], ["dpkg", "bash", "findutils", "diffutils", "libc"],
            ["ISO-8859-1"], obsolete=4, decorate=True),
    Variant("greek-8859-7", ["el"], ["coreutils", "tar", "dpkg", "gettext-tools", "apt"],
            ["ISO-8859-7"], separator=(b"", b"   ", b"")),
    Variant("japanese-eucjp", ["ja"], ["gettext-tools", "tar", "dpkg", "apt"], ["EUC-JP"],
            crlf=True, obsolete=3, decorate=True),
    # More entries than a table of 2001 slots would hold: every one is listed
    # and written.
    Variant("more-than-2001", ["uk", "zh_CN", "ru", "de", "ja", "fr"],
            ["gnupg2", "iso_3166-2", "binutils"], ["UTF-8"], obsolete=2,
            min_entries=2002, max_entries=4000),
]

# Any catalog at all, for a system without the languages above.
FALLBACK = Variant("any-installed", [], [], ["UTF-8"], obsolete=2)

WORDS = {  # two words in each language, to type into translations
    "ar": ("مرحبا", "بالعالم"),
    "ru": ("Привет", "мир"),
    "uk": ("Привіт", "світе"),
    "de": ("Größe", "Übersicht"),
    "el": ("Καλημέρα", "κόσμε"),
    "ja": ("日本語", "テキスト"),
    "zh_CN": ("中文", "文本"),
    "fr": ("Été", "fenêtre"),
    "ko": ("안녕하세요", "세계"),
}
ASCII_WORDS = ("alpha", "beta")

# What a translator types into the editor, and what every reader must then
# find in the saved file. {a} and {b} are words in the catalog's language.
# The editor joins lines with CR LF; a line break becomes the end of a quoted
# piece, which PO readers concatenate with the next.
EDIT_KINDS = [
    ("plain text", "{a} {b}", "{a} {b}"),
    ("raw double quotes", '{a} "{b}"', '{a} "{b}"'),
    ("escape typed as backslash n", "{a}\\n{b}", "{a}\n{b}"),
    ("escapes typed in full", '\\"{a}\\" \\\\ {b}\\t', '"{a}" \\ {b}\t'),
    ("ends in a backslash", "{a} \\", "{a} \\"),
    ("two lines", "{a}\\n\r\n{b}", "{a}\n{b}"),
    ("starts with a line break", "\r\n{a}\\n\r\n{b}", "{a}\n{b}"),
    ("ends in an escaped newline", "{a}\\n\r\n", "{a}\n"),
    ("escaped newlines at both ends", "\\n{a}\\n", "\n{a}\n"),
    ("line break as a lone LF", "{a} \n{b}", "{a} {b}"),
    ("line break as a lone CR", "{a} \r{b}", "{a} {b}"),
    ("quote and backslash at line ends", '{a} "\r\n{b} \\\r\n"', '{a} "{b} \\"'),
    ("cleared", "", ""),
    ("a long text", "{a} {b} " * 150, "{a} {b} " * 150),
]


class Failure(Exception):
    pass


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, **kwargs)


def mo_message_count(path):
    """The number of messages in a compiled catalog, header included."""
    try:
        with open(path, "rb") as f:
            head = f.read(12)
    except OSError:
        return 0
    if len(head) < 12:
        return 0
    for order in "<>":
        magic, _, count = struct.unpack(order + "III", head)
        if magic == 0x950412DE:
            return count
    return 0


def installed_domains(lang):
    return sorted(os.path.basename(p)[:-3]
                  for p in glob.glob(os.path.join(LOCALE_ROOT, lang, "LC_MESSAGES", "*.mo")))


def installed_langs():
    return sorted(os.path.basename(os.path.dirname(p))
                  for p in glob.glob(os.path.join(LOCALE_ROOT, "*", "LC_MESSAGES")))


class Sources:
    """Finds compiled catalogs and turns them into PO text, recoded."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.used = set()
        self.unpacked = {}

    def unpack(self, lang, domain, wrap):
        key = (lang, domain, wrap)
        if key not in self.unpacked:
            mo = os.path.join(LOCALE_ROOT, lang, "LC_MESSAGES", domain + ".mo")
            out = os.path.join(self.workdir, "src-%s-%s-%d.po" % (lang, domain, wrap))
            args = ["msgunfmt", mo, "-o", out] + ([] if wrap else ["--no-wrap"])
            self.unpacked[key] = out if run(args).returncode == 0 else None
        return self.unpacked[key]

    def recode(self, po, charset, wrap, out):
        args = ["msgconv", "--to-code=" + charset, po, "-o", out]
        if not wrap:
            args.append("--no-wrap")
        return run(args).returncode == 0

    def choose(self, variant):
        """(lang, domain, charset, PO bytes) for the variant, or None."""
        langs = variant.langs or installed_langs()
        for charset in variant.charsets + ["UTF-8"]:
            for lang in langs:
                installed = installed_domains(lang)
                preferred = [d for d in variant.domains if d in installed]
                others = [d for d in installed if d not in preferred]
                for domain in (preferred + others)[:40]:
                    if (lang, domain) in self.used:
                        continue
                    mo = os.path.join(LOCALE_ROOT, lang, "LC_MESSAGES", domain + ".mo")
                    entries = mo_message_count(mo) - 1
                    if not variant.min_entries <= entries <= variant.max_entries:
                        continue
                    po = self.unpack(lang, domain, variant.wrap)
                    if po is None:
                        continue
                    out = os.path.join(self.workdir, "conv.po")
                    if not self.recode(po, charset, variant.wrap, out):
                        continue
                    with open(out, "rb") as f:
                        text = f.read()
                    if b"\r" in text:  # our own line ends must be the only CRs
                        continue
                    self.used.add((lang, domain))
                    return lang, domain, charset, text
        return None


@dataclasses.dataclass
class EntryFacts:
    ctxt: bool
    plural: bool
    multiline: bool  # the translation spans continuation lines
    cformat: bool
    fuzzy: bool = False


def split_blocks(text):
    blocks, current = [], []
    for line in text.split(b"\n"):
        if line.strip():
            current.append(line)
        elif current:
            blocks.append(current)
            current = []
    if current:
        blocks.append(current)
    return blocks


def facts_of(block):
    keyword = [i for i, l in enumerate(block) if l.startswith(b"msgstr")][0]
    ids = b"".join(l for l in block[:keyword] if not l.startswith(b"msgctxt"))
    return EntryFacts(
        ctxt=any(l.startswith(b"msgctxt") for l in block),
        plural=any(l.startswith(b"msgid_plural") for l in block),
        multiline=keyword + 1 < len(block) and block[keyword + 1].startswith(b'"'),
        cformat=b"%" in ids or any(l.startswith(b"#,") and b"c-format" in l for l in block))


def build_po(text, domain, variant, flags):
    """The listed PO text and the facts of each listed entry, slot by slot.
    `text` has a reference line before each entry but the header."""
    blocks = split_blocks(text)
    header, entries = blocks[0], blocks[1:]
    if not header[0].startswith(b'msgid ""'):
        raise Failure("msgunfmt gave no header entry")
    obsolete = entries[len(entries) - variant.obsolete:] if variant.obsolete else []
    entries = entries[:len(entries) - len(obsolete)]
    lines, facts = list(header), []
    for n, block in enumerate(entries):
        f = facts_of(block)
        facts.append(f)
        given = [l for l in block if l.startswith(b"#,")]
        references = [l for l in block if l.startswith(b"#:")]
        block = [l for l in block if not l.startswith((b"#,", b"#:"))]
        names = [x.strip() for l in given for x in l[2:].split(b",") if x.strip()]
        if flags and f.cformat and b"c-format" not in names:
            names.append(b"c-format")
        decorate = variant.decorate and n > 0
        f.fuzzy = decorate and n % 11 == 3 and not f.plural
        if f.fuzzy:
            names.insert(0, b"fuzzy")

        lines += list(variant.separator)
        if decorate and n % 13 == 4:
            lines.append(b"# checked against the manual")
        if decorate and n % 7 == 2:
            lines.append(b"#. shown in the status line")
        lines += references
        if decorate and n % 5 == 1:
            lines.append(b"#: lib/shared.c:%d" % (n + 1000))
        if names:
            lines.append(b"#, " + b", ".join(names))
        if f.fuzzy:
            lines.append(b'#| msgid "an older text"')
        lines += block
    for block in obsolete:
        lines += list(variant.separator)
        lines += [l if l.startswith(b"#") else b"#~ " + l
                  for l in block if not l.startswith(b"#:")]
    eol = b"\r\n" if variant.crlf else b"\n"
    return eol.join(lines) + eol, facts, len(obsolete)


def src_file(domain):
    return "src/%s.c" % domain


# --- What each reader sees -------------------------------------------------

@dataclasses.dataclass
class View:
    active: dict  # (msgctxt, msgid, msgid_plural) -> what the reader holds for it
    obsolete: list
    header: object
    slots: dict  # slot -> key, from the reference lines


def polib_view(path):
    po = polib.pofile(path, check_for_duplicates=True)
    active, slots, obsolete = {}, {}, []
    for e in po:
        key = (e.msgctxt, e.msgid, e.msgid_plural or None)
        plural = tuple(sorted(e.msgstr_plural.items()))
        if e.obsolete:
            obsolete.append((key, e.msgstr, plural))
            continue
        active[key] = {"msgstr": e.msgstr, "plural": plural, "flags": tuple(e.flags),
                       "refs": tuple(e.occurrences), "comments": (e.comment, e.tcomment),
                       "previous": (e.previous_msgctxt, e.previous_msgid,
                                    e.previous_msgid_plural)}
        for name, line in e.occurrences:
            if name.startswith("src/"):
                slots[int(line)] = key
    return View(active, obsolete, dict(po.metadata), slots)


def babel_view(path):
    with open(path, "rb") as f:
        catalog = read_po(f, abort_invalid=True)

    def key_of(m):
        if isinstance(m.id, (tuple, list)):
            return (m.context, m.id[0], m.id[1])
        return (m.context, m.id, None)

    def string_of(m):
        return tuple(m.string) if isinstance(m.string, (tuple, list)) else m.string

    active, slots = {}, {}
    for m in catalog:
        if not m.id:
            continue  # the header
        key = key_of(m)
        if key in active:
            raise Failure("Babel reads %r twice" % (key,))
        active[key] = {"msgstr": string_of(m), "flags": tuple(sorted(m.flags)),
                       "refs": tuple(m.locations),
                       "comments": (tuple(m.auto_comments), tuple(m.user_comments)),
                       "previous": (m.previous_id, m.fuzzy)}
        for name, line in m.locations:
            if name.startswith("src/"):
                slots[int(line)] = key
    obsolete = sorted((repr(key_of(m)), repr(string_of(m))) for m in catalog.obsolete.values())
    # Babel stamps a header without POT-Creation-Date with the time it reads
    # it, so two reads a second apart would differ; only a date the file holds
    # is compared.
    with open(path, "rb") as f:
        dated = b"POT-Creation-Date:" in f.read()
    fields = [(k, v) for k, v in catalog.mime_headers if dated or k != "POT-Creation-Date"]
    header = (fields, catalog.header_comment)
    return View(active, obsolete, header, slots)


def msgfmt_view(po_path, check_format):
    mo_path = po_path + ".mo"
    args = ["msgfmt", "-o", mo_path, po_path]
    if check_format:
        args.insert(1, "--check-format")
    done = run(args)
    if done.returncode != 0:
        raise Failure("%s rejects %s:\n%s" % (" ".join(args[:-3]), os.path.basename(po_path),
                                               done.stderr.decode(errors="replace")[:2000]))
    mo = polib.mofile(mo_path)
    active = {(e.msgctxt, e.msgid, e.msgid_plural or None):
              {"msgstr": e.msgstr, "plural": tuple(sorted(e.msgstr_plural.items()))}
              for e in mo}
    return View(active, [], dict(mo.metadata), {})


# --- Comparing ---------------------------------------------------------------

def differences(reader, before, after, changes, compiled):
    """What is wrong with `after`, given the view of the original (`before`)
    and, for each edited key, the translation it must now hold and a note
    naming the edit."""
    expected = dict(before.active)
    for key, (value, note, fuzzy) in changes.items():
        if compiled and fuzzy:
            continue  # msgfmt leaves fuzzy entries out, edited or not
        if key not in expected:
            return ["%s: the entry edited by %s is not in the original: %r" % (reader, note, key)]
        if compiled and value == "":
            del expected[key]  # a compiled catalog leaves untranslated entries out
        else:
            expected[key] = dict(expected[key], msgstr=value)
    problems = []
    for key in expected.keys() - after.active.keys():
        problems.append("%s: entry %r is gone" % (reader, key))
    for key in after.active.keys() - expected.keys():
        problems.append("%s: entry %r appeared, holding %r" % (reader, key, after.active[key]))
    for key in expected.keys() & after.active.keys():
        if expected[key] != after.active[key]:
            what = "entry edited by " + changes[key][1] if key in changes else "untouched entry"
            problems.append("%s: %s %r\n    expected %r\n    found    %r"
                            % (reader, what, key, expected[key], after.active[key]))
    if before.obsolete != after.obsolete:
        problems.append("%s: obsolete entries differ\n    expected %r\n    found    %r"
                        % (reader, before.obsolete, after.obsolete))
    if before.header != after.header:
        problems.append("%s: header differs\n    expected %r\n    found    %r"
                        % (reader, before.header, after.header))
    return sorted(problems)


def resave(tool, src, out, edits_path, edits, codec):
    with open(edits_path, "wb") as f:
        for slot, typed in edits:
            data = typed.encode(codec)
            f.write(b"%d %d\n" % (slot, len(data)) + data + b"\n")
    done = run([tool, src, out, edits_path])
    if done.returncode != 0:
        raise Failure("po_resave failed on %s: %s" % (os.path.basename(src),
                                                      done.stderr.decode(errors="replace")))


def tool_lines(tool, option, path):
    done = run([tool, option, path])
    if done.returncode != 0:
        raise Failure("po_resave %s failed: %s" % (option, done.stderr.decode(errors="replace")))
    return [int(l) for l in done.stdout.split()]


def pick_edits(writable, facts, msgids, kinds, seed):
    """One writable slot for each kind of edit, the awkward slots first: the
    first and the last entry, an entry with a context, one after a plural
    entry, one whose translation spans several lines, a fuzzy one; then others
    spread over
    the catalog. msgfmt wants a translation to begin and end with a newline
    when its msgid does, so each kind goes where it fits."""
    candidates = [s for s in writable if not facts[s].cformat and s in msgids]
    order = candidates[:1] + candidates[-1:]
    for wanted in (lambda s: facts[s].ctxt,
                   lambda s: s > 0 and facts[s - 1].plural,
                   lambda s: facts[s].multiline,
                   lambda s: facts[s].fuzzy):
        order += [s for s in candidates if wanted(s) and s not in order][:1]
    rest = [s for s in candidates if s not in order]
    random.Random(seed).shuffle(rest)
    order += rest

    plan, used = [], set()
    for kind, typed, want in kinds:
        for slot in order:
            msgid = msgids[slot]
            if slot in used or (want and (msgid.startswith("\n") != want.startswith("\n") or
                                          msgid.endswith("\n") != want.endswith("\n"))):
                continue
            plan.append((slot, kind, typed, want))
            used.add(slot)
            break
    return plan


def with_references(text, domain):
    done = subprocess.run([MAKE_CATALOG, "references", src_file(domain)], input=text,
                          stdout=subprocess.PIPE, check=True)
    return done.stdout


def byte_differences(original, unchanged, edited, edits, crlf):
    """A save without edits must give the file byte for byte; a save with
    edits may differ from it only in msgstr lines and their quoted
    continuation lines, in at most one place for each edit, and keeps the
    file's one kind of line end."""
    problems = []
    with open(original, "rb") as f:
        before = f.read()
    with open(unchanged, "rb") as f:
        if f.read() != before:
            problems.append("a save without edits changed the bytes of the file")
    with open(edited, "rb") as f:
        after = f.read()
    for name, text in (("original", before), ("edited save", after)):
        crlf_ends = text.count(b"\r\n")
        lf_ends = text.count(b"\n")
        if crlf_ends != (lf_ends if crlf else 0):
            problems.append("%s: %d of %d line ends are CR LF, expected %s" %
                            (name, crlf_ends, lf_ends, "all" if crlf else "none"))
    old_lines = before.splitlines(keepends=True)
    new_lines = after.splitlines(keepends=True)
    hunks = 0
    def value_line(line):
        t = line.lstrip(b" ")
        return t.startswith(b"msgstr") or t.startswith(b'"')
    matcher = difflib.SequenceMatcher(None, old_lines, new_lines, autojunk=False)
    for op, i1, i2, j1, j2 in matcher.get_opcodes():
        if op == "equal":
            continue
        hunks += 1
        for line in old_lines[i1:i2] + new_lines[j1:j2]:
            if not value_line(line):
                problems.append("the edited save changed a line that is no value: %r" % line[:80])
                break
    if hunks > edits:
        problems.append("the edited save differs in %d places for %d edits" % (hunks, edits))
    return problems


def check_catalog(tool, workdir, variant, source):
    lang, domain, charset, text = source
    text = with_references(text, domain)
    codec = codecs.lookup(charset).name
    tag = "%s %s/%s %s%s" % (variant.name, lang, domain, charset, " CRLF" if variant.crlf else "")
    base = os.path.join(workdir, variant.name)

    # Flag the entries with format directives, as xgettext would, so that
    # --check-format has something to check; a catalog that does not pass it
    # as installed goes without flags, and without the check if it still fails.
    check_format = False
    for flags in (True, False):
        po_bytes, facts, obsolete = build_po(text, domain, variant, flags)
        original = base + ".po"
        with open(original, "wb") as f:
            f.write(po_bytes)
        if run(["msgfmt", "--check-format", "-o", os.devnull, original]).returncode == 0:
            check_format = True
            break

    problems = []
    listed = tool_lines(tool, "--entries", original)
    if listed != [len(facts)]:
        problems.append("po_resave lists %s entries of %d" % (listed, len(facts)))
    writable = tool_lines(tool, "--writable", original)
    shown = facts
    for slot in writable:
        if slot >= len(shown):
            problems.append("slot %d is writable but lists no entry" % slot)
    writable = [s for s in writable if s < len(shown)]
    # Plural entries are written form by form; plural_catalogs.py edits them.
    plain = [s for s in writable if not shown[s].plural]
    plain_kept = sum(1 for s, f in enumerate(shown) if not f.plural) - len(plain)

    a, b = WORDS.get(lang, ASCII_WORDS)
    try:
        (a + b).encode(codec)
    except UnicodeEncodeError:
        a, b = ASCII_WORDS
    po_slots = polib_view(original).slots
    kinds = [(kind, typed.format(a=a, b=b), want.format(a=a, b=b))
             for kind, typed, want in EDIT_KINDS]
    planned = pick_edits(plain, facts, {s: k[1] for s, k in po_slots.items()}, kinds,
                         variant.name)
    if not planned:
        problems.append("no entry to edit")

    unchanged = base + ".noedit.po"
    edited = base + ".edited.po"
    resave(tool, original, unchanged, base + ".noedit.edits", [], codec)
    resave(tool, original, edited, base + ".edits", [(s, t) for s, _, t, _ in planned], codec)

    problems += byte_differences(original, unchanged, edited, len(planned), variant.crlf)

    # The editor must be able to reopen what it saved and find the same
    # entries, all as writable as before.
    for path in (unchanged, edited):
        name = os.path.basename(path)
        again = tool_lines(tool, "--entries", path)
        if again != listed:
            problems.append("reopening %s lists %s entries, not %s" % (name, again, listed))
        again = [s for s in tool_lines(tool, "--writable", path) if s < len(shown)]
        if again != writable:
            problems.append("reopening %s: writable slots differ: %s lost, %s gained"
                            % (name, sorted(set(writable) - set(again))[:10],
                               sorted(set(again) - set(writable))[:10]))

    readers = [
        ("msgfmt", lambda p: msgfmt_view(p, check_format), True),
        ("polib", polib_view, False),
        ("Babel", babel_view, False),
    ]
    for reader, view_of, compiled in readers:
        try:
            before = view_of(original)
        except Exception as e:  # the reader's own verdict on our input
            raise Failure("%s: %s cannot read the original: %s" % (tag, reader, e))
        for path, edits in ((unchanged, []), (edited, planned)):
            label = "%s (%s)" % (reader, "no edits" if path == unchanged else "edited")
            try:
                after = view_of(path)
            except Exception as e:
                problems.append("%s: cannot read the saved file: %s" % (label, e))
                continue
            slot_keys = before.slots or po_slots
            changes = {}
            for slot, kind, _, want in edits:
                if slot not in slot_keys:
                    problems.append("%s: no entry with reference %d" % (label, slot))
                else:
                    changes[slot_keys[slot]] = (want, "%r in slot %d" % (kind, slot),
                                                facts[slot].fuzzy)
            problems += differences(label, before, after, changes, compiled)

    plural = sum(f.plural for f in facts)
    ctxt = sum(f.ctxt for f in facts)
    fuzzy = sum(f.fuzzy for f in facts)
    summary = ("%s: %d entries (%d plural, %d with context, %d fuzzy, %d obsolete), %d listed, "
               "%d writable, %d edited%s"
               % (tag, len(facts), plural, ctxt, fuzzy, obsolete, len(facts),
                  len(writable), len(planned), ", --check-format" if check_format else ""))
    if plain_kept:
        summary += "; %d plain entries kept as they stand" % plain_kept
    missing = [k for k, _, _ in EDIT_KINDS if k not in {kind for _, kind, _, _ in planned}]
    if missing:
        summary += "; no entry fits %s" % ", ".join(missing)
    return summary, problems


def report(tool, workdir, variant, source):
    """Checks one catalog and prints its summary; True when all checks passed."""
    try:
        summary, problems = check_catalog(tool, workdir, variant, source)
    except Exception as e:  # a tool or reader that gave up: report it, go on
        summary, problems = "%s %s/%s" % (variant.name, source[0], source[1]), [
            "%s: %s" % (type(e).__name__, e)]
    print(summary + (": ok" if not problems else ": FAILED"))
    for p in problems[:12]:
        print("    " + p.replace("\n", "\n    "))
    if len(problems) > 12:
        print("    ... and %d more" % (len(problems) - 12))
    return not problems


def main(argv):
    global MAKE_CATALOG
    if len(argv) < 3:
        print("usage: real_catalogs.py PO_RESAVE MAKE_CATALOG [--keep]", file=sys.stderr)
        return 2
    tool = os.path.abspath(argv[1])
    MAKE_CATALOG = os.path.abspath(argv[2])
    keep = "--keep" in argv[3:]
    workdir = tempfile.mkdtemp(prefix="translate-oracle-")
    results = []
    try:
        sources = Sources(workdir)
        for variant in VARIANTS:
            source = sources.choose(variant)
            if source is None:
                print("%s: no suitable catalog installed, skipped" % variant.name)
            else:
                results.append(report(tool, workdir, variant, source))
        if not results:
            source = sources.choose(FALLBACK)
            if source is None:
                print("no usable compiled catalog under %s" % LOCALE_ROOT)
                return SKIP
            results.append(report(tool, workdir, FALLBACK, source))
    finally:
        if keep:
            print("files kept in %s" % workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    if not all(results) and not keep:
        print("run with --keep to look at the files")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

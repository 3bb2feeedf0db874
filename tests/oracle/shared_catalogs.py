#!/usr/bin/env python3
"""Checks every real catalog of a folder, exactly as its project ships it:

- it opens, and lists exactly the entries polib sees, obsolete ones aside,
  entry by entry: msgctxt, msgid, msgid_plural, every msgstr; and the fuzzy
  flag of each as msgattrib reads it (polib reads every "#," line, gettext
  only the last);
- every entry is writable, unless the editor names why it keeps it (the
  reasons are printed with their counts);
- a save without edits gives the file byte for byte;
- a save with edits differs, for msgfmt (through the compiled catalog), for
  polib and for diff, in exactly the edited values;
- a save with fuzzy flags turned over, some set and some cleared, differs for
  msgattrib in exactly those flags, for polib in nothing else, and for diff
  in flag lines alone.

usage: shared_catalogs.py PO_RESAVE FOLDER [FOLDER...]
"""

import collections
import os
import subprocess
import sys
import tempfile

import polib  # noqa: E402


class Failure(Exception):
    pass


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def charset_of(po):
    content_type = po.metadata.get("Content-Type", "")
    if "charset=" in content_type:
        name = content_type.split("charset=")[1].split(";")[0].strip()
        if name and name != "CHARSET":
            return name
    return "UTF-8"


def our_entries(tool, path, charset):
    done = run([tool, "--dump", path])
    if done.returncode != 0:
        raise Failure("does not open: %s" % done.stderr.decode(errors="replace").strip())
    entries, obsolete = [], None
    out, at = done.stdout, 0

    def number():
        nonlocal at
        colon = out.index(b":", at)
        value = int(out[at:colon])
        at = colon + 1
        return value

    def field():
        nonlocal at
        size = number()
        at += size
        return out[at - size:at]

    text = lambda b: polib.unescape(b.decode(charset))
    while at < len(out):
        if out.startswith(b"obsolete ", at):
            obsolete = int(out[at:].split()[1])
            break
        ctxt = None
        if out[at:at + 1] == b"-":
            at += 1
        else:
            ctxt = text(field())
        msgid, plural = text(field()), text(field())
        strs = [text(field()) for _ in range(number())]
        fuzzy = out[at:at + 1] == b"1"
        at += 1
        why = field().decode()
        if out[at:at + 1] != b"\n":
            raise Failure("the dump is not as po_resave writes it at byte %d" % at)
        at += 1
        entries.append({"key": (ctxt, msgid), "msgid_plural": plural, "msgstrs": strs,
                        "fuzzy": fuzzy, "kept": why})
    return entries, obsolete


def polib_entries(path):
    po = polib.pofile(path, wrapwidth=0)
    listed = []
    for e in po:
        if e.obsolete:
            continue
        forms = ([e.msgstr_plural[i] for i in sorted(e.msgstr_plural)]
                 if e.msgid_plural else [e.msgstr])
        listed.append({"key": (e.msgctxt, e.msgid), "msgid_plural": e.msgid_plural or "",
                       "msgstrs": forms})
    return po, listed, len(po.obsolete_entries())


def fuzzy_by_msgattrib(path):
    done = run(["msgattrib", "--only-fuzzy", "--no-obsolete", "-o", "-", path])
    if done.returncode != 0:
        raise Failure("msgattrib: %s" % done.stderr.decode(errors="replace").strip())
    with tempfile.NamedTemporaryFile(suffix=".po") as f:
        f.write(done.stdout)
        f.flush()
        return {(e.msgctxt, e.msgid) for e in polib.pofile(f.name) if e.msgid}


def compiled(path, workdir):
    """The messages msgfmt compiles from `path`, read back."""
    mo = os.path.join(workdir, "out.mo")
    back = os.path.join(workdir, "back.po")
    # The folder serves every catalog: what the last one left must not stand
    # in for this one's.
    for left in (mo, back):
        if os.path.exists(left):
            os.unlink(left)
    done = run(["msgfmt", "-o", mo, path])
    if done.returncode != 0:
        raise Failure("msgfmt refuses %s: %s" % (path, done.stderr.decode(errors="replace")[:300]))
    # msgfmt writes no file for a catalog with neither a header nor a
    # translation.
    if not os.path.exists(mo):
        return {}
    # msgunfmt reads the compiled catalog back as gettext's runtime would.
    done = run(["msgunfmt", "-o", back, mo])
    if done.returncode != 0:
        raise Failure("msgunfmt: %s" % done.stderr.decode(errors="replace")[:300])
    # msgunfmt writes no file at all for a catalog without translations.
    if not os.path.exists(back):
        return {}
    return {(e.msgctxt, e.msgid): (e.msgstr, tuple(sorted(e.msgstr_plural.items())))
            for e in polib.pofile(back)}


def edit_text(n, charset):
    for text in ("édité %d" % n, "edited %d" % n):
        try:
            text.encode(charset)
            return text
        except UnicodeEncodeError:
            continue
    return "edited %d" % n


def check(tool, path, workdir):
    po, theirs, their_obsolete = polib_entries(path)
    charset = charset_of(po)
    ours, obsolete = our_entries(tool, path, charset)
    problems = []
    if len(ours) != len(theirs):
        problems.append("lists %d entries, polib %d" % (len(ours), len(theirs)))
    for n, (a, b) in enumerate(zip(ours, theirs)):
        for field in ("key", "msgid_plural", "msgstrs"):
            if a[field] != b[field]:
                problems.append("entry %d: %s is %r, for polib %r" % (n, field, a[field], b[field]))
                break
        if len(problems) > 10:
            break
    if obsolete != their_obsolete:
        problems.append("counts %s obsolete entries, polib %d" % (obsolete, their_obsolete))
    fuzzy = fuzzy_by_msgattrib(path)
    ours_fuzzy = {e["key"] for e in ours if e["fuzzy"]}
    if ours_fuzzy != fuzzy:
        problems.append("fuzzy differs from msgattrib: %d only ours, %d only msgattrib's"
                        % (len(ours_fuzzy - fuzzy), len(fuzzy - ours_fuzzy)))
    kept = collections.Counter(e["kept"] for e in ours if e["kept"])

    # A save without edits is the file byte for byte.
    original = open(path, "rb").read()
    empty = os.path.join(workdir, "none.edits")
    open(empty, "wb").close()
    unchanged = os.path.join(workdir, "unchanged.po")
    done = run([tool, path, unchanged, empty])
    if done.returncode != 0 or open(unchanged, "rb").read() != original:
        problems.append("a save without edits changed the file")

    # Edits spread over the catalog: plain entries that are not fuzzy (msgfmt
    # leaves fuzzy ones out), and a form of a plural entry when there is one.
    writable = [n for n, e in enumerate(ours) if not e["kept"] and not e["fuzzy"]]
    plain = [n for n in writable if not ours[n]["msgid_plural"]]
    # A plural entry with every form filled in, so that gettext checks the
    # edited one against the others as it did before.
    plural = [n for n in writable if ours[n]["msgid_plural"] and all(ours[n]["msgstrs"])]
    picked = plain[:: max(1, len(plain) // 12)][:12]
    def like_msgid(n, text):
        # msgfmt wants a translation to begin and end with a line feed where
        # its msgid does; typed as the escape, as a translator types it.
        msgid = ours[n]["key"][1]
        return ("\\n" if msgid.startswith("\n") else "") + text + \
            ("\\n" if msgid.endswith("\n") else "")
    edits = [(n, -1, like_msgid(n, edit_text(n, charset))) for n in picked]
    if plural:
        n = plural[len(plural) // 2]
        edits.append((n, 0, like_msgid(n, edit_text(9999, charset))))
    records = b""
    for n, form, text in edits:
        data = text.encode(charset)
        slot = ("%d/%d" % (n, form)) if form >= 0 else str(n)
        records += b"%s %d\n" % (slot.encode(), len(data)) + data + b"\n"
    edits_file = os.path.join(workdir, "some.edits")
    with open(edits_file, "wb") as f:
        f.write(records)
    edited = os.path.join(workdir, "edited.po")
    done = run([tool, path, edited, edits_file])
    if done.returncode != 0:
        problems.append("a save with edits failed: %s" % done.stderr.decode(errors="replace"))
        return problems, kept, len(ours), len(edits)

    want = {}
    ours_by_key = {e["key"]: e for e in ours}
    for n, form, text in edits:
        want[ours[n]["key"]] = (form, polib.unescape(text))
    # polib: only the edited values differ.
    _, after, _ = polib_entries(edited)
    for a, b in zip(theirs, after):
        expected = list(a["msgstrs"])
        if a["key"] in want:
            form, text = want[a["key"]]
            expected[max(form, 0)] = text
        if b["msgstrs"] != expected or a["key"] != b["key"]:
            problems.append("polib reads %r as %r, not %r" % (a["key"], b["msgstrs"], expected))
            break
    # msgfmt: the compiled catalogs differ in the edited messages alone.
    before_mo, after_mo = compiled(path, workdir), compiled(edited, workdir)
    changed = {k for k in set(before_mo) | set(after_mo) if before_mo.get(k) != after_mo.get(k)}
    # An edit that leaves a message untranslated or a plural form empty
    # compiles to nothing, before as after.
    compiled_edits = {k for k in want
                      if all(ours_by_key[k]["msgstrs"][i] or (i == max(want[k][0], 0))
                             for i in range(len(ours_by_key[k]["msgstrs"])))}
    if changed != compiled_edits:
        problems.append("msgfmt sees %r changed, %r edited"
                        % (sorted(changed - compiled_edits, key=repr)[:3],
                           sorted(compiled_edits - changed, key=repr)[:3]))
    # diff: every changed line is a line of an edited value.
    done = run(["diff", path, edited])
    lines = [l for l in done.stdout.split(b"\n") if l[:2] in (b"< ", b"> ")]
    for line in lines:
        if not (line[2:].startswith(b"msgstr") or line[2:].startswith(b'"')):
            problems.append("diff shows a line that is no value: %r" % line[:80])
            break
    new_lines = [l for l in lines if l.startswith(b"> ")]
    if len(new_lines) != len(edits):
        problems.append("diff shows %d new lines for %d edits" % (len(new_lines), len(edits)))
    problems += fuzzy_toggles(tool, path, workdir, ours, theirs, fuzzy)
    return problems, kept, len(ours), len(edits)


def fuzzy_toggles(tool, path, workdir, ours, theirs, fuzzy):
    """Turns the fuzzy flag of a few entries over, fuzzy ones and others."""
    def spread(slots):
        return slots[:: max(1, len(slots) // 4)][:4]
    toggled = spread([n for n, e in enumerate(ours) if not e["kept"] and e["fuzzy"]]) + \
        spread([n for n, e in enumerate(ours) if not e["kept"] and not e["fuzzy"]])
    if not toggled:
        return []
    edits_file = os.path.join(workdir, "fuzzy.edits")
    with open(edits_file, "wb") as f:
        f.write(b"".join(b"%d~\n" % n for n in toggled))
    saved = os.path.join(workdir, "fuzzy.po")
    done = run([tool, path, saved, edits_file])
    if done.returncode != 0:
        return ["a save with fuzzy flags turned failed: %s" % done.stderr.decode(errors="replace")]
    problems = []
    turned = {ours[n]["key"] for n in toggled}
    after = fuzzy_by_msgattrib(saved)
    if after != fuzzy ^ turned:
        problems.append("msgattrib sees the fuzzy flag turned on %d entries not turned, and "
                        "unturned on %d turned" % (len((after ^ fuzzy) - turned),
                                                   len(turned - (after ^ fuzzy))))
    _, again, _ = polib_entries(saved)
    if [(e["key"], e["msgid_plural"], e["msgstrs"]) for e in again] != \
            [(e["key"], e["msgid_plural"], e["msgstrs"]) for e in theirs]:
        problems.append("polib reads other texts after fuzzy flags alone were turned")
    done = run(["diff", path, saved])
    for line in done.stdout.split(b"\n"):
        if line[:2] in (b"< ", b"> ") and not line[2:].lstrip().startswith(b"#,"):
            problems.append("turning fuzzy flags changed a line that is no flag line: %r"
                            % line[:80])
            break
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tool, folders = argv[1], argv[2:]
    failed = 0
    seen = 0
    with tempfile.TemporaryDirectory() as workdir:
        for folder in folders:
            for name in sorted(os.listdir(folder)):
                if not name.endswith(".po"):
                    continue
                path = os.path.join(folder, name)
                seen += 1
                try:
                    problems, kept, listed, edited = check(tool, path, workdir)
                except Failure as e:
                    problems, kept, listed, edited = [str(e)], {}, 0, 0
                except (OSError, UnicodeError) as e:  # polib cannot read it
                    problems, kept, listed, edited = ["not read: %s" % e], {}, 0, 0
                reasons = "; ".join("%d kept: %s" % (n, why) for why, n in kept.items())
                print("%s: %d listed, %d edited%s: %s"
                      % (name, listed, edited, " (" + reasons + ")" if reasons else "",
                         "FAILED" if problems else "ok"))
                for problem in problems[:10]:
                    print("    " + problem)
                failed += bool(problems)
    if seen == 0:
        print("no catalogs found in %s" % folders, file=sys.stderr)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""Makes a template from a catalog, as an older or newer release of its
program would ship it: the catalog's entries without translations, some of
them dropped, the sources of some changed, and one new string.

With nothing dropped or changed, gettext's own tools make it, so that every
comment stays exactly as the catalog has it: the template then differs from
the catalog in its creation date and the one new string alone (and in the
translations it keeps, which msgmerge ignores in a template).

usage: older_template.py CATALOG TEMPLATE CHANGED DROP_EVERY
"""
import subprocess
import sys

import polib

NEW = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n' \
      '#: src/new.c:1\nmsgid "A string new in this release"\nmsgstr ""\n'


def by_gettext(catalog, template):
    def run(args, data=None):
        return subprocess.run(args, input=data, capture_output=True, check=True).stdout
    # msgmerge takes nothing of a template's translations: they may stay.
    kept = run(['msgattrib', '--no-obsolete', '--clear-fuzzy', '--clear-previous', catalog])
    lines = kept.split(b'\n')
    for i, line in enumerate(lines):
        if line.startswith(b'"POT-Creation-Date: '):
            lines[i] = b'"POT-Creation-Date: 2027-01-01 00:00+0000\\n"'
    with open(template + '.base', 'wb') as out:
        out.write(b'\n'.join(lines))
    with open(template + '.new', 'w') as out:
        out.write(NEW)
    run(['msgcat', '--use-first', '-o', template, template + '.base', template + '.new'])


def main():
    catalog, template, changed, drop_every = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    if changed == 0 and drop_every == 0:
        by_gettext(catalog, template)
        print(0)
        return
    po = polib.pofile(catalog, wrapwidth=0)
    pot = polib.POFile(wrapwidth=1 << 20)
    pot.metadata = dict(po.metadata)
    pot.metadata['POT-Creation-Date'] = '2027-01-01 00:00+0000'
    made = 0
    for i, entry in enumerate(e for e in po if not e.obsolete):
        if drop_every and i % drop_every == drop_every - 1:
            continue
        new = polib.POEntry(msgid=entry.msgid, msgid_plural=entry.msgid_plural,
                            msgctxt=entry.msgctxt, occurrences=entry.occurrences,
                            comment=entry.comment,
                            flags=[f for f in entry.flags if f != 'fuzzy'])
        if entry.msgid_plural:
            new.msgstr_plural = {0: '', 1: ''}
        if made < changed and i % 7 == 3 and len(entry.msgid) > 3:
            # One word more, as a reworded source would have.
            new.msgid = entry.msgid.replace(' ', ' really ', 1) if ' ' in entry.msgid \
                else entry.msgid + ' really'
            made += 1
        pot.append(new)
    pot.append(polib.POEntry(msgid='A string new in this release',
                             occurrences=[('src/new.c', '1')]))
    pot.save(template)
    print(made)


main()

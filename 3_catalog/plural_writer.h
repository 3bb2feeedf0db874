#pragma once

#include <vector>

#include "2_po_format/replacement.h"
#include "3_catalog/plural_forms.h"

// The replacements that write every changed form of every writable plural
// entry into the text `forms` was read from: a changed form's value (from just
// after its keyword to its last quote) becomes one space and the form's quoted
// lines, joined by that line's own line end; a filled-in form the file lacks
// gets its own line "msgstr[i] ..." after the entry's last form, with the line
// end of that form's line, and so does every empty one below it, so that the
// indices stay in order. Unchanged forms, entries kept as they stand and forms
// beyond the rule's number of forms are copied through untouched. Only the
// entries stored since reading (PluralForms::ForEachStored) are looked at.
void AddPluralChanges(const PluralForms& forms, std::vector<Replacement>& out);

#pragma once

#include <QString>
#include <string>

#include "4_memory/memory_unit.h"
#include "4_memory/translation_memory.h"
#include "4_session/editing_session.h"

// What the memory is asked for one entry of the session's catalog.
struct EntryQuery {
  MemorySource source;  // as gettext reads it, in UTF-8
  int forms = 1;        // the forms the entry shows; 1 when it is not plural
};

// The query for listed entry `slot`: its msgctxt, msgid and, for a plural
// entry, msgid_plural, decoded from the catalog's charset and unescaped.
// Throws std::out_of_range for a slot that is not listed.
EntryQuery QueryForEntry(const EditingSession& session, int slot);

// The language of the session's catalog (CatalogLanguage of its header and
// path); "" when it has none.
std::string SessionLanguage(const EditingSession& session);

// Form `form` of `suggestion` as the translation box shows it (EscapeForBox);
// form 0 when it has no such form.
QString SuggestionBoxText(const Suggestion& suggestion, int form);

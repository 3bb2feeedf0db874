/*
 * Carries text between the session's catalog and the translation memory. An entry becomes a query
 * of decoded, unescaped text, and a suggestion coming back is escaped again for the box.
 */
#include "4_memory/entry_query.h"

#include "3_catalog/catalog_language.h"
#include "4_memory/po_escape.h"

namespace {
std::string Decoded(const EditingSession& session, const std::string& bytes) {
  return UnescapeShown(session.codec().Decode(bytes).toStdString());
}
}  // namespace

EntryQuery QueryForEntry(const EditingSession& session, int slot) {
  // Tested before the slot is cast to size_t below, where a negative one would turn into a huge
  // index.
  if (slot < 0 || slot >= session.EntryCount()) throw std::out_of_range("no such entry");
  const Catalog& catalog = session.catalog();
  EntryQuery query;
  // The context is already a QString here, so it is unescaped without going through the session's
  // codec.
  query.source.context = UnescapeShown(session.work().NotesOf(slot).context.toStdString());
  if (const PluralEntry* plural = catalog.Plurals.Entry(slot)) {
    query.source.msgid = Decoded(session, plural->msgid);
    query.source.msgid_plural = Decoded(session, plural->msgid_plural);
    query.forms = session.FormCount(slot);
  } else {
    query.source.msgid = Decoded(session, catalog.MsgIds.at(static_cast<std::size_t>(slot)));
  }
  return query;
}

std::string SessionLanguage(const EditingSession& session) {
  return CatalogLanguage(session.catalog().Layout().header, session.catalog().PoPath);
}

QString SuggestionBoxText(const Suggestion& suggestion, int form) {
  if (suggestion.forms.empty()) return QString();
  // With two forms, form 1 gives forms[1], while form 2 or -1 gives forms[0]; the list is known
  // not to be empty here.
  const std::size_t at =
      form >= 0 && static_cast<std::size_t>(form) < suggestion.forms.size() ? form : 0;
  return QString::fromStdString(EscapeForBox(suggestion.forms[at]));
}

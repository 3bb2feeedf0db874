#pragma once

#include <QDateTime>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "2_po_format/replacement.h"
#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"
#include "3_settings/header_settings.h"

// Update Header: the translator's settings written into the catalog's header
// entry, on request only. Only the fields it sets change; every other line of
// the header, and every comment, stays byte for byte.

// `now` as PO-Revision-Date writes it, in its own time zone:
// "2026-12-25 23:40+0100".
std::string GettextDate(const QDateTime& now);

// Where the header entry's msgstr stands in the catalog's PoText: from just
// past its "msgstr" keyword to just past the closing quote of its last
// quoted piece, and whether its line ends in CR LF.
struct HeaderValueSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool crlf = false;
};

// The span of the header entry the reader took as the header (the entry
// whose msgid is empty, before the first listed entry), or nothing when the
// catalog has none there or its value does not read as PoLayout::header
// says. Linear in the size of the header.
std::optional<HeaderValueSpan> FindHeaderValue(const Catalog& catalog);

// The header entry's msgstr as saving would write it: Catalog::HeaderEdit's
// bytes when Update Header has rewritten it, otherwise as read, decoded
// (escapes taken apart); PoLayout::header when it cannot be found.
std::string CurrentHeader(const Catalog& catalog);

struct HeaderUpdateRequest {
  HeaderSettings settings;
  QDateTime now;
  // The charset the catalog is read in, as the header or the settings name
  // it ("CP1256"), for a Content-Type the header lacks.
  std::string read_charset;
  // The Plural-Forms value to write ("nplurals=2; plural=n>1;"), replacing
  // the field or adding it; empty to leave the field as it stands.
  std::string plural_rule;
};

// What Update Header would do to a catalog.
struct HeaderUpdate {
  // Why the header is left alone ("there is no header entry"); empty when
  // it can be written.
  std::string refused;
  // The new header value, to be kept as Catalog::HeaderEdit; nothing when
  // no field changes.
  std::optional<Replacement> edit;
  // The charset the header declares after the update, when it turned the
  // placeholder "CHARSET" into a charset; empty otherwise.
  std::string new_charset;
  // The fields written, and those left as they stand with the reason
  // ("Last-Translator: the catalog's charset cannot hold it").
  std::vector<std::string> written;
  std::vector<std::string> skipped;
};

// Works out Update Header for `catalog`, whose texts are shown in `codec`.
// Sets Last-Translator ("Name <EMail>", or "Name" without an e-mail),
// Language-Team ("Language <Team Mail>", or "Language"), PO-Revision-Date
// (`now`) and, when given, Plural-Forms; adds MIME-Version, Content-Type
// ("Content Type; charset=" and the read charset) and
// Content-Transfer-Encoding only where the header lacks them. An unset
// setting leaves its field as it stands. A declared charset is never
// changed; the placeholder "charset=CHARSET" becomes the settings' Charset,
// or UTF-8 when that charset cannot hold the catalog's text as it is shown
// (or is unset, unknown or double-byte); when neither can, it stays. Values
// are written in the catalog's charset, and one the charset cannot hold is
// skipped. Changes nothing; never throws.
HeaderUpdate PlanHeaderUpdate(const Catalog& catalog, const CatalogCodec& codec,
                              const HeaderUpdateRequest& request);

// The catalog's language (CatalogLanguage) when its header has no valid
// Plural-Forms (none, an invalid one, or a template's placeholder) and
// gettext's table of common languages has a rule for it; "" otherwise, and
// when the header cannot be found.
std::string LanguageLackingPluralRule(const Catalog& catalog);

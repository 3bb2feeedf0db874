/*
 * Plans a rewrite of the catalog's header msgstr and leaves the catalog itself untouched.
 * FindHeaderValue locates the value in PoText and acts as the gate: without a span,
 * PlanHeaderUpdate refuses and LanguageLackingPluralRule answers "". The plan first settles which
 * charset values are written in, then collects field edits as bytes, and RewriteHeaderFields
 * applies them to the current value. The outcome is a Replacement over the PoText span, for the
 * caller to keep as Catalog::HeaderEdit. A later plan or CurrentHeader then starts from that edit,
 * not from the text as read.
 */
#include "4_session/header_update.h"

#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "1_platform/ascii_text.h"
#include "2_po_format/header_fields.h"
#include "2_po_format/plural_rule.h"
#include "2_po_format/plural_table.h"
#include "2_po_format/po_record.h"
#include "3_catalog/catalog_language.h"
#include "3_catalog/header_charset.h"
#include "3_catalog/pot_mod.h"

namespace {

// Ignores ASCII case, so a header that declares "charset=charset" counts as holding the
// placeholder too.
bool SameCharsetName(std::string_view a, std::string_view b) {
  return AsciiText::AsciiLower(a) == AsciiText::AsciiLower(b);
}

// True when `text`, shown in `shown`, reads as the same text in `candidate`,
// so that declaring it changes nothing the translator sees.
bool ReadsTheSame(const std::string& text, const CatalogCodec& shown,
                  const CatalogCodec& candidate) {
  if (shown.Name() == candidate.Name()) return true;
  // Both tests are needed: the candidate must decode every byte without complaint, and the result
  // must equal what the translator is shown now.
  bool clean = true;
  const QString in_candidate = candidate.Decode(text, &clean);
  return clean && in_candidate == shown.Decode(text);
}

// The charset that takes the place of the placeholder "CHARSET": the
// settings' one, else UTF-8, the first that reads the catalog's text as it is
// shown; "" when neither does. A double-byte charset is passed over: the
// catalog's translations were quoted byte by byte, as the placeholder asked.
std::string CharsetForPlaceholder(const Catalog& catalog, const CatalogCodec& codec,
                                  const std::string& setting, std::string& why) {
  std::string text;
  try {
    // A failure to compose becomes a reason in `why`, since PlanHeaderUpdate promises not to
    // throw; the caller then leaves Content-Type as it stands.
    text = PotMod::ComposePo(catalog);
  } catch (const std::exception& failure) {
    why = failure.what();
    return std::string();
  }
  std::vector<std::string> candidates;
  if (!setting.empty() && DoubleByteOf(setting) == DoubleByte::kNone) candidates.push_back(setting);
  candidates.emplace_back("UTF-8");
  for (const std::string& name : candidates) {
    // An unknown charset name gives no codec and is passed over, so a mistyped setting still falls
    // through to UTF-8.
    const std::optional<CatalogCodec> candidate = CatalogCodec::ForName(name);
    if (candidate && ReadsTheSame(text, codec, *candidate)) return name;
  }
  why = "neither the Charset setting nor UTF-8 reads the catalog's text as it is shown";
  return std::string();
}

// `content_type` with its charset's name replaced by `charset`.
std::string WithCharset(const std::string& content_type, const std::string& charset) {
  // The value must contain "charset=", which the caller has established through CharsetField. The
  // 8 is the length of that word: in "text/plain; charset=CHARSET" it is found at 12, so the name
  // starts at 20 and runs to the end. Parameters after a ";" or blank are kept.
  const std::size_t at = AsciiText::AsciiLower(content_type).find("charset=") + 8;
  const std::size_t end = content_type.find_first_of("; \t", at);
  return content_type.substr(0, at) + charset +
         (end == std::string::npos ? std::string() : content_type.substr(end));
}

}  // namespace

std::string GettextDate(const QDateTime& now) {
  // The offset is in minutes and its sign is written separately from the digits. An offset of
  // -12600 seconds gives -210, hence 3 and 30 and "-0330"; taking the sign from the hours would
  // lose it for -30 minutes, "-0030".
  const int offset = now.offsetFromUtc() / 60;
  const int hours = std::abs(offset) / 60;
  const int minutes = std::abs(offset) % 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', hours, minutes);
  return now.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + zone;
}

std::optional<HeaderValueSpan> FindHeaderValue(const Catalog& catalog) {
  // The layout's positions are offsets into PoText, so they mean something only for a catalog read
  // from PO text.
  if (!catalog.ReadFromPoText()) return std::nullopt;
  const PoLayout& layout = catalog.Layout();
  if (layout.header_record < 0) return std::nullopt;
  const PoRecord& header = layout.records[static_cast<std::size_t>(layout.header_record)];
  // Only a plain value whose pieces saving reads back can be rewritten.
  if (header.plural || header.msgstr.empty() || !header.Writable()) return std::nullopt;
  const std::string_view text = catalog.PoText;
  HeaderValueSpan span;
  span.begin = header.msgstr_keyword_end;
  span.end = header.msgstr.end;
  span.crlf = header.crlf;
  // Cross-checks the span against the header the reader took: if the bytes decode to different
  // text, the positions are not to be written over.
  const std::optional<std::string> decoded =
      DecodeHeaderValue(text.substr(span.begin, span.end - span.begin));
  if (decoded && *decoded != layout.header) return std::nullopt;
  return span;
}

std::string CurrentHeader(const Catalog& catalog) {
  if (catalog.HeaderEdit) {
    // An edit that does not decode falls back to the header as read.
    if (std::optional<std::string> decoded = DecodeHeaderValue(catalog.HeaderEdit->bytes))
      return *decoded;
  }
  return catalog.Layout().header;
}

HeaderUpdate PlanHeaderUpdate(const Catalog& catalog, const CatalogCodec& codec,
                              const HeaderUpdateRequest& request) {
  HeaderUpdate update;
  if (!catalog.ReadFromPoText()) {
    update.refused = "no catalog has been read";
    return update;
  }
  const std::optional<HeaderValueSpan> span = FindHeaderValue(catalog);
  if (!span) {
    const PoLayout& layout = catalog.Layout();
    const PoRecord* header = layout.header_record < 0
                                 ? nullptr
                                 : &layout.records[static_cast<std::size_t>(layout.header_record)];
    // A header entry saving keeps as it stands is there: say why it stays.
    update.refused = header != nullptr && !header->Writable()
                         ? std::string("saving keeps the header entry as it stands, as ") +
                               KeptBecause(header->kept)
                         : "there is no header entry (an empty msgid) before the first entry";
    return update;
  }
  // A second update builds on the first one's bytes. The span still refers to PoText, where the
  // earlier edit has not been applied, so the new Replacement supersedes the old one instead of
  // stacking on it.
  const std::string value = catalog.HeaderEdit
                                ? catalog.HeaderEdit->bytes
                                : catalog.PoText.substr(span->begin, span->end - span->begin);
  const std::string header = DecodeHeaderValue(value).value_or(std::string());
  const HeaderSettings& s = request.settings;
  std::vector<HeaderFieldEdit> edits;

  // The charset the values are written in.
  CatalogCodec target = codec;
  const std::optional<std::string> content_type = HeaderField(header, "Content-Type");
  std::optional<std::string> new_content_type;
  if (content_type && SameCharsetName(CharsetField(*content_type), "CHARSET")) {
    std::string why;
    const std::string charset = CharsetForPlaceholder(catalog, codec, s.charset.toStdString(), why);
    if (charset.empty()) {
      update.skipped.push_back("Content-Type: " + why);
    } else {
      new_content_type = WithCharset(*content_type, charset);
      update.new_charset = charset;
      // The dereference relies on CharsetForPlaceholder returning only names for which ForName has
      // given a codec.
      target = *CatalogCodec::ForName(charset);
    }
  }

  // Queues one field. Empty text queues nothing, which is how an unset setting leaves its field
  // alone; text the charset cannot hold is reported in `skipped` while the other fields go on.
  auto add = [&](const char* name, const QString& text, bool only_when_missing) {
    if (text.isEmpty()) return;
    const std::optional<std::string> bytes = target.Encode(text);
    if (!bytes)
      update.skipped.push_back(std::string(name) + ": the catalog's charset (" +
                               target.Name().toStdString() + ") cannot hold it");
    else
      edits.push_back({name, *bytes, only_when_missing});
  };
  // Without a name the result is empty even when an address is set, so the field is left alone
  // rather than written as a bare "<address>".
  auto with_address = [](const QString& who, const QString& mail) {
    return who.isEmpty() || mail.isEmpty() ? who : who + " <" + mail + ">";
  };
  add("PO-Revision-Date", QString::fromStdString(GettextDate(request.now)), false);
  add("Last-Translator", with_address(s.name, s.email), false);
  add("Language-Team", with_address(s.language, s.team_mail), false);
  add("MIME-Version", s.mime_version, true);
  // A resolved placeholder overwrites the existing field. Otherwise the settings' type is only
  // added where the field is missing: "text/plain" read in CP1256 gives "text/plain;
  // charset=CP1256".
  if (new_content_type)
    edits.push_back({"Content-Type", *new_content_type, false});
  else if (!s.content_type.isEmpty())
    add("Content-Type",
        s.content_type + "; charset=" + QString::fromStdString(request.read_charset), true);
  add("Content-Transfer-Encoding", s.content_encoding, true);
  // Goes in as the bytes given, without the charset check that `add` makes.
  if (!request.plural_rule.empty()) edits.push_back({"Plural-Forms", request.plural_rule, false});

  // New lines take the line end of the header entry, and the double-byte kind comes from the
  // charset the catalog was read in, not from `target`.
  RewrittenHeader rewritten = RewriteHeaderFields(value, span->crlf ? "\r\n" : "\n", edits,
                                                  DoubleByteOf(catalog.Layout().charset));
  if (!rewritten.refused.empty()) {
    update.refused = "its header holds " + rewritten.refused;
    // The charset was noted before the rewrite was tried, so a refusal has to take it back.
    update.new_charset.clear();
    return update;
  }
  update.written = std::move(rewritten.written);
  update.skipped.insert(update.skipped.end(), rewritten.skipped.begin(), rewritten.skipped.end());
  // The same holds when the rewrite went through but left Content-Type out: new_charset must not
  // name a charset the header does not declare.
  if (std::find(update.written.begin(), update.written.end(), "Content-Type") ==
      update.written.end())
    update.new_charset.clear();
  if (!update.written.empty())
    update.edit = Replacement{span->begin, span->end, std::move(rewritten.value)};
  return update;
}

std::string LanguageLackingPluralRule(const Catalog& catalog) {
  if (!FindHeaderValue(catalog)) return std::string();
  // Uses the header with any pending edit, so a valid rule written by Update Header ends the lack
  // at once, before saving.
  const std::string header = CurrentHeader(catalog);
  if (ReadPluralRule(header, 2).origin == PluralRule::Origin::kHeader) return std::string();
  const std::string language = CatalogLanguage(header, catalog.PoPath);
  return FindStandardPluralRule(language) != nullptr ? language : std::string();
}

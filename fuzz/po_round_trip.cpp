#include "fuzz/po_round_trip.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "1_platform/ascii_text.h"
#include "1_platform/text_file_service.h"
#include "2_po_format/binary_probe.h"
#include "2_po_format/msg_mod.h"
#include "2_po_format/po_errors.h"
#include "2_po_format/po_record.h"
#include "3_catalog/po_scanner.h"
#include "3_catalog/pot_mod.h"
#include "4_session/entry_state.h"

namespace po_fuzz {

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

namespace {

// A translation for `slot` cut from the input itself, so that mutating the
// input also mutates what gets typed, followed by one of the endings that the
// quoting has to get right (a dangling backslash, a bare quote, each kind of
// line break).
std::string TypedTranslation(std::string_view bytes, std::uint64_t input_hash, std::size_t slot) {
  static constexpr std::string_view kEndings[] = {
      "", "\\", "\"", "\r", "\n", "\r\n", "\\\"", "\\\\", "\\\r\n", "\"\\", "\\\\\\", "\n\r",
  };
  const std::uint64_t h = Mix(input_hash + slot * 0x9e3779b97f4a7c15ull);
  const std::size_t start = bytes.empty() ? 0 : h % bytes.size();
  const std::size_t length = (h >> 24) % 48;
  std::string text(bytes.substr(start, length));
  text += kEndings[(h >> 40) % std::size(kEndings)];
  // No translation stored holds a NUL (gettext would end the string there).
  std::erase(text, '\0');
  return text;
}

// `text` without the lead bytes of `charset` that lack their trail byte: what
// a translator can type is always well formed in the catalog's charset.
std::string WellFormed(DoubleByte charset, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(charset, text, i);
    if (length > 1 || IsWellFormed(charset, text.substr(i, 1))) out.append(text, i, length);
    i += length;
  }
  return out;
}

// A short printable form of a byte string for failure messages.
std::string Shown(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes.substr(0, 160)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  out += bytes.size() > 160 ? "\"..." : "\"";
  return out;
}

std::string SlotFailure(const char* what, std::size_t slot, std::string_view before,
                        std::string_view after) {
  return std::string(what) + " at slot " + std::to_string(slot) + ": " + Shown(before) +
         " became " + Shown(after);
}

enum class ReadOutcome { kRead, kNoEntries, kNotACatalog };

const char* Name(ReadOutcome o) {
  switch (o) {
    case ReadOutcome::kRead:
      return "read";
    case ReadOutcome::kNoEntries:
      return "no entries";
    case ReadOutcome::kNotACatalog:
      return "not a catalog";
  }
  return "?";
}

// Reads `bytes` with ReadPo, or with LoadPo from the file at `path`.
ReadOutcome Read(std::string_view bytes, Catalog& c, const std::string* path = nullptr) {
  try {
    if (path) {
      PotMod::LoadPo(*path, c);
    } else {
      PotMod::ReadPo(std::string(bytes), c);
    }
  } catch (const NoEntries&) {
    return ReadOutcome::kNoEntries;
  } catch (const NotACatalog&) {
    return ReadOutcome::kNotACatalog;
  }
  return ReadOutcome::kRead;
}

// A plain entry whose translation saving writes.
bool Writable(const Catalog& c, std::size_t slot) {
  if (slot >= c.Layout().listed.size()) return false;
  const PoRecord& r = c.Layout().RecordOf(slot);
  return r.Writable() && !r.plural;
}

// A plural entry whose forms saving writes.
bool PluralWritable(const Catalog& c, std::size_t slot) {
  const PluralEntry* plural = c.Plurals.Entry(static_cast<std::int32_t>(slot));
  return plural != nullptr && plural->writable;
}

// What gettext reads as the value that starts at `from`: the contents of the
// quoted strings that follow, with only white space (line ends included)
// between them, joined as they stand, escapes undecoded, read character by
// character in a double-byte `charset` (a backslash escapes the whole
// character after it).
std::string GettextValueAt(std::string_view text, std::size_t from, DoubleByte charset) {
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n';
  };
  std::string value;
  std::size_t i = from;
  for (;;) {
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || text[i] != '"') return value;
    for (++i; i < text.size() && text[i] != '"' && text[i] != '\n';) {
      const std::size_t length = text[i] == '\\' && i + 1 < text.size()
                                     ? 1 + CharLength(charset, text, i + 1)
                                     : CharLength(charset, text, i);
      value.append(text.substr(i, length));
      i += length;
    }
    if (i >= text.size() || text[i] != '"') return value + "<unterminated>";
    ++i;
  }
}

// What gettext should read for a value the writer wrote from `msgstr`: the
// contents of its quoted lines, joined.
std::string ExpectedGettextValue(const std::string& msgstr, DoubleByte charset) {
  const std::string quoted = MsgMod::QuoteLines(msgstr, "\n", charset);
  std::string value;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = quoted.find('\n', start);
    const std::string_view line =
        std::string_view(quoted).substr(start, end == std::string::npos ? end : end - start);
    value.append(line.substr(1, line.size() - 2));
    if (end == std::string::npos) return value;
    start = end + 1;
  }
}

// The layout of a read catalog must be one the writer can follow: records in
// text order, each on whole lines, listed slots for the records that are
// neither the header nor obsolete, values where they say; and SavesSlot
// agrees with it everywhere.
std::string CheckLayout(const Catalog& c) {
  const PoLayout& layout = c.Layout();
  const std::string& text = c.PoText;
  if (layout.listed.size() != c.MsgIds.size())
    return "the layout lists " + std::to_string(layout.listed.size()) + " entries for " +
           std::to_string(c.MsgIds.size()) + " slots";
  const DoubleByte charset = DoubleByteOf(layout.charset);
  std::size_t previous_end = 0;
  for (std::size_t r = 0; r < layout.records.size(); ++r) {
    const PoRecord& record = layout.records[r];
    const std::string at = "record " + std::to_string(r) + ": ";
    if (record.entry.begin < previous_end || record.entry.end <= record.entry.begin ||
        record.entry.end > text.size())
      return at + "entry lines out of order or outside the text";
    if (record.entry.begin > 0 && text[record.entry.begin - 1] != '\n')
      return at + "entry lines do not start a line";
    if (record.entry.end < text.size() && text[record.entry.end - 1] != '\n')
      return at + "entry lines do not end with a line end";
    previous_end = record.entry.end;
  }
  for (std::size_t s = 0; s < layout.listed.size(); ++s) {
    const PoRecord& record = layout.RecordOf(s);
    const std::string at = "slot " + std::to_string(s) + ": ";
    if (static_cast<std::int32_t>(layout.listed[s]) == layout.header_record || record.obsolete)
      return at + "the header or an obsolete entry is listed";
    if (c.SavesSlot(static_cast<std::int32_t>(s)) != (Writable(c, s) || PluralWritable(c, s)))
      return at + "SavesSlot disagrees with the layout";
    if (PluralWritable(c, s)) {
      // Each form saving may rewrite is one that gettext reads as the reader did.
      for (const PluralFormSpan& form : c.Plurals.Entry(static_cast<std::int32_t>(s))->read) {
        std::string pieces = form.text;
        for (std::size_t i = pieces.find("\r\n"); i != std::string::npos;
             i = pieces.find("\r\n", i))
          pieces.erase(i, 2);
        if (form.keyword_end < record.entry.begin || form.value_end > record.entry.end ||
            text[form.keyword_end - 1] != ']' ||
            GettextValueAt(text, form.keyword_end, charset) != pieces)
          return at + "gettext reads plural form " + std::to_string(form.index) + " otherwise";
      }
    }
    if (!Writable(c, s)) continue;
    if (record.msgstr_keyword_end < record.entry.begin + 6 ||
        record.msgstr.end < record.msgstr_keyword_end || record.msgstr.end > record.entry.end ||
        text.substr(record.msgstr_keyword_end - 6, 6) != "msgstr")
      return at + "value span outside its entry or not after a msgstr keyword";
    // A value saving may rewrite is one that gettext reads as the reader did.
    const std::string pieces = JoinedPieces(text, record.msgstr, "");
    const std::string gettext = GettextValueAt(text, record.msgstr_keyword_end, charset);
    if (gettext != pieces)
      return at + "gettext reads the value otherwise: " + Shown(gettext) + " against " +
             Shown(pieces);
  }
  return "";
}

// --- An independent reading of gettext's grammar ---------------------------
//
// Deliberately simple: the text is cut into tokens first (comments to the end
// of their line, keywords, strings), and the tokens are then parsed as
// gettext's grammar has them, with no regard to lines. Whatever it is not
// sure of (a "#" or a keyword after a token on the same line, a string not
// closed on its line, a keyword not in lower case, any other word) makes the
// whole text "not simple", and the records are then not compared with it.

struct SimpleToken {
  enum Kind { kComment, kKeyword, kString } kind;
  std::string text;  // the comment after its "#", the keyword, the string's contents
  int form = -1;     // for msgstr[i]
  bool obsolete = false;
};

struct SimpleEntry {
  bool obsolete = false;
  bool has_msgctxt = false;
  std::string msgctxt, msgid, msgid_plural;
  std::vector<std::string> msgstrs;  // the plain msgstr, or each form
  bool plural = false;
  bool fuzzy = false;  // the last "#," comment holds fuzzy
};

bool SimpleSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The tokens of `text`, or nothing when it holds anything the reading is not
// sure of.
std::optional<std::vector<SimpleToken>> SimpleTokens(std::string_view text) {
  std::vector<SimpleToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    // One line at a time.
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::size_t p = i;
    bool obsolete = false;
    bool first = true;
    while (p < end) {
      if (SimpleSpace(text[p])) {
        ++p;
        continue;
      }
      if (text[p] == '#') {
        if (!first) return std::nullopt;
        if (p + 1 < end && text[p + 1] == '~' && !(p + 2 < end && text[p + 2] == '|')) {
          obsolete = true;
          p += 2;
          first = false;
          continue;
        }
        tokens.push_back(
            {SimpleToken::kComment, std::string(text.substr(p + 1, end - p - 1)), -1, obsolete});
        p = end;
        continue;
      }
      const bool line_start = first;
      first = false;
      if (text[p] == '"') {
        std::string value;
        std::size_t q = p + 1;
        for (; q < end && text[q] != '"'; ++q) {
          if (text[q] == '\\' && q + 1 < end) value += text[q++];
          value += text[q];
        }
        if (q >= end) return std::nullopt;
        tokens.push_back({SimpleToken::kString, value, -1, obsolete});
        p = q + 1;
        continue;
      }
      std::size_t q = p;
      while (q < end && ((text[q] >= 'a' && text[q] <= 'z') || text[q] == '_')) ++q;
      const std::string word(text.substr(p, q - p));
      // A keyword after another token of its line is left to gettext.
      if (!line_start) return std::nullopt;
      if (word != "msgctxt" && word != "msgid" && word != "msgid_plural" && word != "msgstr")
        return std::nullopt;
      SimpleToken token{SimpleToken::kKeyword, word, -1, obsolete};
      if (word == "msgstr" && q < end && text[q] == '[') {
        std::size_t r = q + 1;
        int index = 0;
        while (r < end && text[r] >= '0' && text[r] <= '9' && index < 1000)
          index = index * 10 + (text[r++] - '0');
        if (r == q + 1 || r >= end || text[r] != ']') return std::nullopt;
        token.form = index;
        q = r + 1;
      }
      tokens.push_back(token);
      p = q;
    }
    i = end + 1;
  }
  return tokens;
}

// The entries of `text` by gettext's grammar, or nothing when it is not
// simple or not valid: comments, then [msgctxt STRING+] msgid STRING+, then
// either msgstr STRING+, or msgid_plural STRING+ and msgstr[0] STRING+,
// msgstr[1] STRING+, ... in order; every keyword and its strings obsolete or
// none of them.
std::optional<std::vector<SimpleEntry>> SimpleEntries(std::string_view text) {
  const std::optional<std::vector<SimpleToken>> tokens = SimpleTokens(text);
  if (!tokens) return std::nullopt;
  std::vector<SimpleEntry> entries;
  std::size_t t = 0;
  const std::size_t n = tokens->size();
  const auto strings = [&](std::string& out, bool obsolete) {
    if (t >= n || (*tokens)[t].kind != SimpleToken::kString) return false;
    for (; t < n && (*tokens)[t].kind == SimpleToken::kString; ++t) {
      if ((*tokens)[t].obsolete != obsolete) return false;
      out += (*tokens)[t].text;
    }
    return true;
  };
  const auto keyword = [&](const char* word) {
    return t < n && (*tokens)[t].kind == SimpleToken::kKeyword && (*tokens)[t].text == word;
  };
  while (t < n) {
    SimpleEntry e;
    while (t < n && (*tokens)[t].kind == SimpleToken::kComment) {
      const std::string& comment = (*tokens)[t].text;
      if (!comment.empty() && comment[0] == ',' && !(*tokens)[t].obsolete)
        e.fuzzy = HasFuzzyFlag("#" + comment);
      ++t;
    }
    if (t == n) break;  // comments that no entry follows
    e.obsolete = (*tokens)[t].obsolete;
    const auto same = [&] { return t < n && (*tokens)[t].obsolete == e.obsolete; };
    if (keyword("msgctxt")) {
      ++t;
      e.has_msgctxt = true;
      if (!strings(e.msgctxt, e.obsolete)) return std::nullopt;
    }
    if (!keyword("msgid") || !same()) return std::nullopt;
    ++t;
    if (!strings(e.msgid, e.obsolete)) return std::nullopt;
    if (keyword("msgid_plural") && same()) {
      ++t;
      e.plural = true;
      if (!strings(e.msgid_plural, e.obsolete)) return std::nullopt;
      while (t < n && (*tokens)[t].kind == SimpleToken::kKeyword && (*tokens)[t].text == "msgstr" &&
             (*tokens)[t].form == static_cast<int>(e.msgstrs.size()) && same()) {
        ++t;
        e.msgstrs.emplace_back();
        if (!strings(e.msgstrs.back(), e.obsolete)) return std::nullopt;
      }
      if (e.msgstrs.empty()) return std::nullopt;
    } else {
      if (!keyword("msgstr") || (*tokens)[t].form >= 0 || !same()) return std::nullopt;
      ++t;
      e.msgstrs.emplace_back();
      if (!strings(e.msgstrs.back(), e.obsolete)) return std::nullopt;
    }
    // A comment may follow; a keyword must begin the next entry.
    if (t < n && (*tokens)[t].kind != SimpleToken::kComment && !keyword("msgctxt") &&
        !keyword("msgid"))
      return std::nullopt;
    entries.push_back(std::move(e));
  }
  return entries;
}

// True when every quoted piece of `value` is one plain string
// (IsCanonicalQuoted in a single-byte charset).
bool PiecesPlain(std::string_view text, TextSpan value) {
  bool all = true;
  ForEachPiece(text, value, [&](std::string_view piece) {
    all = all && MsgMod::IsCanonicalQuoted(AsciiText::TrimGettextSpace(piece));
  });
  return all;
}

// When the simple reading finds the text valid, the records must say of each
// entry what it says: which entries are listed, and their msgctxt, msgid,
// msgid_plural, translations and fuzzy flag; and how many are obsolete.
std::string CheckAgainstSimpleReading(const Catalog& c) {
  if (DoubleByteOf(c.Layout().charset) != DoubleByte::kNone) return "";
  const std::optional<std::vector<SimpleEntry>> simple = SimpleEntries(c.PoText);
  if (!simple) return "";
  std::vector<const SimpleEntry*> listed;
  bool header_seen = false;
  std::int32_t obsolete = 0;
  for (const SimpleEntry& e : *simple) {
    if (e.obsolete) {
      ++obsolete;
      continue;
    }
    if (!header_seen && !e.has_msgctxt && e.msgid.empty()) {
      header_seen = true;
      continue;
    }
    listed.push_back(&e);
  }
  if (c.ObsoleteCount() != obsolete)
    return "the records count " + std::to_string(c.ObsoleteCount()) +
           " obsolete entries, gettext's grammar " + std::to_string(obsolete);
  if (listed.size() != static_cast<std::size_t>(c.EntryCount()))
    return "the records list " + std::to_string(c.EntryCount()) + " entries, gettext's grammar " +
           std::to_string(listed.size());
  const PoLayout& layout = c.Layout();
  for (std::size_t s = 0; s < listed.size(); ++s) {
    const SimpleEntry& e = *listed[s];
    const PoRecord& r = layout.RecordOf(s);
    const std::string at = "slot " + std::to_string(s) + ": ";
    std::vector<std::string> msgstrs;
    if (r.form_count == 0) msgstrs.push_back(JoinedPieces(c.PoText, r.msgstr, ""));
    for (std::uint16_t f = 0; f < r.form_count; ++f)
      msgstrs.push_back(JoinedPieces(c.PoText, layout.FormsOf(r)[f].value, ""));
    // Texts whose quoting the tables cannot hold as gettext reads it are
    // those of an entry kept as it stands for that reason.
    // A NUL ends a string for gettext, so an entry kept for one shows
    // neither its source nor its translation as gettext cuts them.
    // An entry has one reason, and its translation's comes first: one kept
    // for its translation's quoting may hold a source the tables cannot
    // hold as gettext reads it either.
    const bool source_shown =
        r.kept != KeptReason::kSourceQuoting && r.kept != KeptReason::kNulByte &&
        (r.kept != KeptReason::kQuoting ||
         (PiecesPlain(c.PoText, r.msgctxt) && PiecesPlain(c.PoText, r.msgid) &&
          PiecesPlain(c.PoText, r.msgid_plural)));
    const bool translation_shown = r.kept != KeptReason::kQuoting && r.kept != KeptReason::kNulByte;
    if (r.has_msgctxt != e.has_msgctxt || r.plural != e.plural ||
        msgstrs.size() != e.msgstrs.size())
      return at + "the keywords differ from gettext's grammar";
    if (source_shown && JoinedPieces(c.PoText, r.msgctxt, "") != e.msgctxt)
      return at + "the msgctxt differs from gettext's grammar";
    if (source_shown && WithoutLineBreaks(c.MsgIds[s]) != e.msgid)
      return at + "the msgid " + Shown(c.MsgIds[s]) + " is " + Shown(e.msgid) + " for gettext";
    if (source_shown && JoinedPieces(c.PoText, r.msgid_plural, "") != e.msgid_plural)
      return at + "the msgid_plural differs from gettext's grammar";
    if (translation_shown && source_shown && msgstrs != e.msgstrs)
      return at + "the translations differ from gettext's grammar";
    if (r.fuzzy != e.fuzzy)
      return at + (e.fuzzy ? "gettext's grammar reads it as fuzzy" : "it is fuzzy only to us");
    // What gettext reads without fault, saving may write unless its quoting
    // would not read back, a string holds a NUL (which ends it for gettext,
    // so the text shown would not be what the file holds), or the charset
    // does not write the PO syntax as ASCII.
    if (r.kept != KeptReason::kNone && r.kept != KeptReason::kQuoting &&
        r.kept != KeptReason::kSourceQuoting && r.kept != KeptReason::kNulByte &&
        r.kept != KeptReason::kCharset)
      return at + std::string("kept as it stands although gettext reads it: ") +
             KeptBecause(r.kept);
  }
  return "";
}

// Turning the fuzzy flag of a hash-chosen half of the writable entries must
// come out, for gettext's grammar, as exactly those entries turned, whatever
// flag lines they had.
std::string CheckFuzzyToggles(Catalog& c, Catalog& again, std::uint64_t hash) {
  EntryStates states(c);
  std::vector<bool> want(static_cast<std::size_t>(c.EntryCount()));
  bool any = false;
  for (std::int32_t s = 0; s < c.EntryCount(); ++s) {
    want[static_cast<std::size_t>(s)] = states.FuzzyInFile(s);
    if (!c.SavesSlot(s) || (Mix(hash + static_cast<std::uint64_t>(s)) & 1) == 0) continue;
    want[static_cast<std::size_t>(s)] = !want[static_cast<std::size_t>(s)];
    states.SetFuzzy(c, s, want[static_cast<std::size_t>(s)]);
    any = true;
  }
  if (!any) return "";
  const std::string composed = PotMod::ComposePo(c);
  c.FuzzyToggled.clear();
  if (Read(composed, again) != ReadOutcome::kRead) return "fuzzy toggles: the text cannot be read";
  if (again.EntryCount() != c.EntryCount()) return "fuzzy toggles: the entries changed";
  for (std::int32_t s = 0; s < c.EntryCount(); ++s)
    if (again.Record(s).fuzzy != want[static_cast<std::size_t>(s)])
      return "fuzzy toggles: slot " + std::to_string(s) + " is " +
             (want[static_cast<std::size_t>(s)] ? "not fuzzy" : "still fuzzy") + " after saving";
  // gettext's grammar agrees wherever it reads the text at all.
  if (const auto simple = SimpleEntries(composed)) {
    const std::string failure = CheckAgainstSimpleReading(again);
    if (!failure.empty()) return "fuzzy toggles: " + failure;
  }
  return "";
}

// Compares the entries `again` read from a saved text with those of `saved`,
// the catalog that was saved: the same listed entries with the same reference
// lines, msgids and comments; translations that saving wrote read back as
// written, by the reader and by gettext, and stay writable; all others read
// back unchanged.
std::string CompareReread(const Catalog& saved, const Catalog& again, const char* when) {
  const std::string prefix = std::string(when) + ": ";
  const std::int32_t count = saved.EntryCount();
  if (again.EntryCount() != count)
    return prefix + "entry count " + std::to_string(count) + " became " +
           std::to_string(again.EntryCount());
  if (saved.Layout().charset != again.Layout().charset)
    return prefix + "the charset " + Shown(saved.Layout().charset) + " became " +
           Shown(again.Layout().charset);
  if (saved.HeaderLines.size() != again.HeaderLines.size())
    return prefix + "the header's " + std::to_string(saved.HeaderLines.size()) + " lines became " +
           std::to_string(again.HeaderLines.size());
  for (std::size_t s = 0; s < saved.HeaderLines.size(); ++s)
    if (saved.HeaderLines[s] != again.HeaderLines[s])
      return prefix +
             SlotFailure("header line changed", s, saved.HeaderLines[s], again.HeaderLines[s]);
  for (std::size_t s = 0; s < static_cast<std::size_t>(count); ++s) {
    if (saved.MsgMods[s] != again.MsgMods[s])
      return prefix + SlotFailure("references changed", s, saved.MsgMods[s], again.MsgMods[s]);
    if (saved.MsgIds[s] != again.MsgIds[s])
      return prefix + SlotFailure("msgid changed", s, saved.MsgIds[s], again.MsgIds[s]);
    if (saved.MsgComments[s] != again.MsgComments[s])
      return prefix + SlotFailure("comment changed", s, saved.MsgComments[s], again.MsgComments[s]);
    if (Writable(saved, s) != Writable(again, s))
      return prefix + "slot " + std::to_string(s) +
             (Writable(saved, s) ? " is no longer saved" : " became saved");
    if (PluralWritable(saved, s) != PluralWritable(again, s))
      return prefix + "plural slot " + std::to_string(s) +
             (PluralWritable(saved, s) ? " is no longer saved" : " became saved");
    // The last form of a written plural entry is what its MsgStrs slot holds.
    if (PluralWritable(saved, s)) continue;
    if (!Writable(saved, s)) {
      if (saved.MsgStrs[s] != again.MsgStrs[s])
        return prefix +
               SlotFailure("kept translation changed", s, saved.MsgStrs[s], again.MsgStrs[s]);
      continue;
    }
    const DoubleByte charset = DoubleByteOf(again.Layout().charset);
    if (MsgMod::QuoteLines(saved.MsgStrs[s], "\n", charset) !=
        MsgMod::QuoteLines(again.MsgStrs[s], "\n", charset))
      return prefix + SlotFailure("written translation read back differently", s, saved.MsgStrs[s],
                                  again.MsgStrs[s]);
    const std::string gettext =
        GettextValueAt(again.PoText, again.Layout().RecordOf(s).msgstr_keyword_end, charset);
    if (gettext != ExpectedGettextValue(saved.MsgStrs[s], charset))
      return prefix + SlotFailure("gettext reads a written translation otherwise", s,
                                  ExpectedGettextValue(saved.MsgStrs[s], charset), gettext);
  }
  return "";
}

// Outside the values of the edited entries, `composed` must be `original`
// byte for byte, and each rewritten value may hold only its entry's line end.
std::string CompareOutsideValues(const Catalog& original, const std::vector<bool>& edited,
                                 const Catalog& again) {
  const std::string& before = original.PoText;
  const std::string& after = again.PoText;
  std::size_t from_before = 0, from_after = 0;
  for (std::size_t s = 0; s < edited.size(); ++s) {
    if (!edited[s]) continue;
    const PoRecord& old_record = original.Layout().RecordOf(s);
    const PoRecord& new_record = again.Layout().RecordOf(s);
    if (before.compare(from_before, old_record.msgstr_keyword_end - from_before, after, from_after,
                       new_record.msgstr_keyword_end - from_after) != 0)
      return "edited: the text before slot " + std::to_string(s) + "'s value changed";
    const std::string_view value = std::string_view(after).substr(
        new_record.msgstr_keyword_end, new_record.msgstr.end - new_record.msgstr_keyword_end);
    for (std::size_t i = value.find('\n'); i != std::string_view::npos; i = value.find('\n', i + 1))
      if ((i > 0 && value[i - 1] == '\r') != old_record.crlf)
        return "edited: slot " + std::to_string(s) + "'s value has another line end";
    from_before = old_record.msgstr.end;
    from_after = new_record.msgstr.end;
  }
  if (before.compare(from_before, std::string::npos, after, from_after, std::string::npos) != 0)
    return "edited: the text after the last edited value changed";
  return "";
}

// Typing a translation into every form of every plural entry that saving
// writes, the forms the file lacks included: each reads back as typed, by the
// reader and by gettext, everything else as it was, and taking the edits back
// gives the file as read.
std::string CheckPluralEdits(std::string_view bytes, Catalog& c, Catalog& again,
                             std::uint64_t hash) {
  const PluralForms read_forms = c.Plurals;
  const DoubleByte charset = c.Plurals.charset();
  bool any = false;
  for (std::int32_t s = 0; s < c.Plurals.size(); ++s) {
    if (!PluralWritable(c, static_cast<std::size_t>(s))) continue;
    for (int form = 0; form < c.Plurals.FormCount(s); ++form)
      c.Plurals.Store(
          s, form,
          WellFormed(charset, TypedTranslation(bytes, hash + static_cast<std::uint64_t>(form) + 1,
                                               static_cast<std::size_t>(s))));
    any = true;
  }
  if (!any) return "";
  if (Read(PotMod::ComposePo(c), again) != ReadOutcome::kRead)
    return "plural edits: the composed text cannot be read";
  std::string failure = CompareReread(c, again, "plural edits");
  if (!failure.empty()) return failure;
  for (std::int32_t s = 0; s < c.Plurals.size(); ++s) {
    if (!PluralWritable(c, static_cast<std::size_t>(s))) continue;
    const PluralEntry& back = *again.Plurals.Entry(s);
    for (int form = 0; form < c.Plurals.FormCount(s); ++form) {
      const std::string& typed = c.Plurals.Form(s, form);
      const std::string read = static_cast<std::size_t>(form) < back.forms.size()
                                   ? back.forms[static_cast<std::size_t>(form)]
                                   : std::string();
      if (MsgMod::QuoteLines(typed, "\n", charset) != MsgMod::QuoteLines(read, "\n", charset))
        return "plural edits: " + SlotFailure("a form read back differently",
                                              static_cast<std::size_t>(s), typed, read);
    }
    for (const PluralFormSpan& form : back.read) {
      const std::string gettext = GettextValueAt(again.PoText, form.keyword_end, charset);
      const std::string typed = c.Plurals.Form(s, form.index);
      if (gettext != ExpectedGettextValue(typed, charset))
        return "plural edits: " + SlotFailure("gettext reads a written form otherwise",
                                              static_cast<std::size_t>(s),
                                              ExpectedGettextValue(typed, charset), gettext);
    }
  }
  c.Plurals = read_forms;
  if (PotMod::ComposePo(c) != bytes) return "plural edits taken back: composing changed the text";
  return "";
}

// Composing a catalog that was not read from its PoText must refuse, by kind.
std::string ExpectRefusal(const Catalog& c, const char* when) {
  try {
    (void)PotMod::ComposePo(c);
  } catch (const NothingToSave&) {
    return "";
  } catch (const CatalogOutOfStep&) {
    return "";
  }
  return std::string("composing succeeded ") + when;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  FileSystemObject fso;
  WritableFile file = fso.createtextfile(path);
  file.write(std::string(bytes));
  file.Close();
}

std::string ReadFile(const std::string& path) {
  FileSystemObject fso;
  SequentialFile file = fso.opentextfile(path);
  return file.read(fso.filesize(path));
}

// Loading the bytes from a real file must leave the catalog exactly as the
// in-memory reading did, and fail the same way when that failed.
std::string CompareWithFileLoad(std::string_view bytes, const Catalog& direct, ReadOutcome outcome,
                                Catalog& loaded, const std::string& file_prefix) {
  const std::string path = file_prefix + "in.po";
  WriteFile(path, bytes);
  const ReadOutcome got = Read(bytes, loaded, &path);
  std::remove(path.c_str());
  // Only a file is refused on its first bytes, before it is read whole.
  if (got == ReadOutcome::kNotACatalog)
    return HoldsNulOutsideQuotes(bytes.substr(0, kBinaryProbeBytes))
               ? ""
               : "LoadPo: refused a file without a NUL byte outside a quoted string";
  if (got != outcome)
    return std::string("LoadPo: ") + Name(got) + " where reading the bytes gave " + Name(outcome);
  const CatalogTable Catalog::*tables[] = {&Catalog::MsgMods, &Catalog::MsgIds, &Catalog::MsgStrs,
                                           &Catalog::MsgComments, &Catalog::HeaderLines};
  for (const CatalogTable Catalog::*table : tables) {
    if ((direct.*table).size() != (loaded.*table).size())
      return "LoadPo: a table of " + std::to_string((direct.*table).size()) + " slots has " +
             std::to_string((loaded.*table).size());
    for (std::size_t s = 0; s < (direct.*table).size(); ++s)
      if ((direct.*table)[s] != (loaded.*table)[s])
        return SlotFailure("LoadPo read a table differently", s, (direct.*table)[s],
                           (loaded.*table)[s]);
  }
  if (outcome != ReadOutcome::kRead) return "";
  if (loaded.PoText != bytes) return "LoadPo: PoText is not the file's bytes";
  if (PotMod::ComposePo(loaded) != PotMod::ComposePo(direct)) return "LoadPo: composes otherwise";
  return "";
}

std::string CheckReadCatalog(std::string_view bytes, Workspace& ws,
                             const std::string* file_prefix) {
  Catalog& c = *ws.first;
  Catalog& again = *ws.second;
  std::string failure = CheckLayout(c);
  if (!failure.empty()) return failure;
  failure = CheckAgainstSimpleReading(c);
  if (!failure.empty()) return failure;

  // Saving without edits gives the file exactly as read.
  if (PotMod::ComposePo(c) != bytes) return "unedited: composing changed the text";

  // Saving after typing a translation into every writable entry.
  const std::uint64_t hash = Fnv1a(bytes);
  const CatalogTable read_translations = c.MsgStrs;
  const DoubleByte charset = DoubleByteOf(c.Layout().charset);
  std::vector<bool> edited(c.MsgStrs.size());
  for (std::size_t s = 0; s < c.MsgStrs.size(); ++s) {
    // A header entry listed as entry 0 holds the charset; typing over it
    // would change how every other value reads.
    if (!Writable(c, s) || c.MsgIds[s].empty()) continue;
    c.MsgStrs[s] = WellFormed(charset, TypedTranslation(bytes, hash, s));
    edited[s] = c.MsgStrs[s] != read_translations[s];
  }
  const std::string composed = PotMod::ComposePo(c);
  if (Read(composed, again) != ReadOutcome::kRead)
    return "edited: the composed text cannot be read";
  failure = CompareReread(c, again, "edited");
  if (!failure.empty()) return failure;
  failure = CompareOutsideValues(c, edited, again);
  if (!failure.empty()) return failure;
  if (file_prefix) {
    const std::string path = *file_prefix + "out.po";
    PotMod::SavePo(path, c);
    const std::string written = ReadFile(path);
    std::remove(path.c_str());
    if (written != composed) return "SavePo wrote other bytes than ComposePo returns";
  }

  // Edits taken back give the file as read once more.
  c.MsgStrs = read_translations;
  if (PotMod::ComposePo(c) != bytes) return "edits taken back: composing changed the text";

  failure = CheckPluralEdits(bytes, c, again, hash);
  if (!failure.empty()) return failure;

  failure = CheckFuzzyToggles(c, again, hash);
  if (!failure.empty()) return failure;
  if (PotMod::ComposePo(c) != bytes) return "fuzzy toggles taken back: composing changed the text";

  // A text changed by hand no longer matches the tables.
  c.PoText += (hash & 1) ? "\n" : "#";
  failure = ExpectRefusal(c, "after PoText was changed by hand");
  c.PoText.pop_back();
  return failure;
}

// What ReadPlainLine promises of the line it read at `from`, judged by the
// exact tools; "" when every promise holds.
std::string PlainLineFailure(std::string_view text, std::size_t from, const PoLine& line,
                             const PoLineClass& cls) {
  const PoLine exact = LineAt(text, from);
  if (line.begin != exact.begin || line.content_end != exact.content_end || line.next != exact.next)
    return "its line ends elsewhere";
  const PoLineClass want = ClassifyLine(exact.Content(text));
  if (cls.kind != want.kind || cls.obsolete != want.obsolete || cls.exact != want.exact ||
      cls.at != want.at || cls.rest != want.rest || cls.form != want.form)
    return "its class differs";
  const std::size_t quote = cls.kind == PoLineKind::kQuoted ? from : from + cls.rest + 1;
  if (quote >= exact.content_end || text[quote] != '"') return "its piece begins elsewhere";
  std::size_t end = exact.content_end;
  while (end > quote && AsciiText::IsGettextSpace(text[end - 1])) --end;
  if (end != exact.content_end) return "its piece has trailing white space";
  const std::string_view piece = text.substr(quote, end - quote);
  bool closed = false;
  const std::string_view inner = PieceText(piece, &closed);
  if (!closed) return "its piece is not closed";
  if (inner.find('\0') != std::string_view::npos) return "its piece holds a NUL";
  if (!MsgMod::IsCanonicalQuoted(piece)) return "its piece is not canonical";
  return "";
}

// The first field in which two records differ, or "".
std::string RecordDifference(const PoRecord& a, const PoRecord& b) {
  const auto same_span = [](TextSpan x, TextSpan y) {
    return x.begin == y.begin && x.end == y.end;
  };
  if (!same_span(a.entry, b.entry)) return "entry";
  if (!same_span(a.comments, b.comments)) return "comments";
  if (!same_span(a.references, b.references)) return "references";
  if (!same_span(a.flags, b.flags)) return "flags";
  if (a.keywords != b.keywords) return "keywords";
  if (!same_span(a.msgctxt, b.msgctxt)) return "msgctxt";
  if (!same_span(a.msgid, b.msgid)) return "msgid";
  if (!same_span(a.msgid_plural, b.msgid_plural)) return "msgid_plural";
  if (!same_span(a.msgstr, b.msgstr)) return "msgstr";
  if (a.msgstr_keyword_end != b.msgstr_keyword_end) return "msgstr_keyword_end";
  if (a.first_form != b.first_form || a.form_count != b.form_count) return "forms";
  if (a.flag_lines != b.flag_lines) return "flag_lines";
  if (a.kept != b.kept) return "kept";
  if (a.has_msgctxt != b.has_msgctxt || a.has_msgid != b.has_msgid || a.plural != b.plural ||
      a.obsolete != b.obsolete || a.fuzzy != b.fuzzy || a.crlf != b.crlf)
    return "a flag";
  return "";
}

// How a reading ended, and what it read.
struct Reading {
  std::string failure;
  PoLayout layout;
};

template <typename Scan>
Reading ReadWith(Catalog& catalog, Scan scan) {
  Reading reading;
  ClearTables(catalog);
  try {
    reading.layout = scan();
  } catch (const std::exception& e) {
    reading.failure = e.what();
  }
  return reading;
}

}  // namespace

std::string CheckReadInParts(std::string_view text, std::size_t parts) {
  Catalog whole_tables;
  Catalog part_tables;
  const std::string path = "parts.po";
  const Reading whole =
      ReadWith(whole_tables, [&] { return ScanPoInParts(text, whole_tables, path, 1); });
  const Reading in_parts =
      ReadWith(part_tables, [&] { return ScanPoInParts(text, part_tables, path, parts); });
  if (whole.failure != in_parts.failure)
    return "read as a whole: \"" + whole.failure + "\", in parts: \"" + in_parts.failure + "\"";
  if (!whole.failure.empty()) return "";
  const PoLayout& a = whole.layout;
  const PoLayout& b = in_parts.layout;
  if (a.records.size() != b.records.size())
    return std::to_string(a.records.size()) + " records read as a whole, " +
           std::to_string(b.records.size()) + " in parts";
  for (std::size_t r = 0; r < a.records.size(); ++r) {
    const std::string field = RecordDifference(a.records[r], b.records[r]);
    if (!field.empty()) return "record " + std::to_string(r) + " differs in its " + field;
  }
  if (a.forms.size() != b.forms.size()) return "the forms differ in number";
  for (std::size_t f = 0; f < a.forms.size(); ++f)
    if (a.forms[f].keyword_end != b.forms[f].keyword_end ||
        a.forms[f].value.begin != b.forms[f].value.begin ||
        a.forms[f].value.end != b.forms[f].value.end || a.forms[f].index != b.forms[f].index ||
        a.forms[f].crlf != b.forms[f].crlf)
      return "form " + std::to_string(f) + " differs";
  if (a.listed != b.listed) return "the listed entries differ";
  if (a.plural_slots != b.plural_slots) return "the plural slots differ";
  if (a.text_fingerprint != b.text_fingerprint) return "the fingerprints differ";
  if (a.header_record != b.header_record) return "the header record differs";
  if (a.obsolete != b.obsolete) return "the count of obsolete entries differs";
  if (a.header != b.header || a.charset != b.charset) return "the header's text or charset differs";
  whole_tables.PoText = std::string(text);
  part_tables.PoText = std::string(text);
  const std::pair<const CatalogTable*, const CatalogTable*> tables[] = {
      {&whole_tables.MsgMods, &part_tables.MsgMods},
      {&whole_tables.MsgIds, &part_tables.MsgIds},
      {&whole_tables.MsgStrs, &part_tables.MsgStrs},
      {&whole_tables.MsgComments, &part_tables.MsgComments},
      {&whole_tables.HeaderLines, &part_tables.HeaderLines}};
  for (const auto& [x, y] : tables)
    if (!(*x == *y)) return "a table differs";
  return "";
}

std::string CheckPlainLines(std::string_view text) {
  for (std::size_t from = 0; from < text.size(); ++from) {
    if (from != 0 && text[from - 1] != '\n' && text[from] != '"') continue;
    PoLine line;
    PoLineClass cls;
    if (!ReadPlainLine(text, from, line, cls)) continue;
    const std::string failure = PlainLineFailure(text, from, line, cls);
    if (!failure.empty())
      return "the plain line at byte " + std::to_string(from) + " (" +
             Shown(text.substr(from, line.next - from)) + "): " + failure;
  }
  return "";
}

std::string CheckRoundTrip(std::string_view bytes, Workspace& ws, const std::string* file_prefix) {
  Catalog& c = *ws.first;
  try {
    const std::string lines = CheckPlainLines(bytes);
    if (!lines.empty()) return lines;
    const std::string parts = CheckReadInParts(bytes, 2 + Fnv1a(bytes) % 4);
    if (!parts.empty()) return "read in parts: " + parts;
    const ReadOutcome outcome = Read(bytes, c);
    if (file_prefix) {
      const std::string failure = CompareWithFileLoad(bytes, c, outcome, *ws.second, *file_prefix);
      if (!failure.empty()) return failure;
    }
    // A failed reading leaves nothing to save, whatever the catalog held.
    if (outcome != ReadOutcome::kRead) return ExpectRefusal(c, "after a failed reading");
    return CheckReadCatalog(bytes, ws, file_prefix);
  } catch (const std::exception& e) {
    return std::string("an unexpected failure: ") + e.what();
  }
}

}  // namespace po_fuzz

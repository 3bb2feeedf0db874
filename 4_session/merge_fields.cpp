/*
 * Turns a PO text and its layout into the flat records that KeepUnchanged compares. MergeFieldsOf
 * copies the keyword values from the layout's pieces, then walks each record's comment lines and
 * sorts them by kind into the fields. "#|" lines go to a PreviousReader, which remembers between
 * lines which field it is filling. ReadLayout provides the layout for a text outside any catalog;
 * the same text must then be passed on with it, as the layout holds positions, not copies.
 */
#include "4_session/merge_fields.h"

#include "2_po_format/po_record.h"
#include "3_catalog/po_scanner.h"

namespace {

// Strips blanks and tabs only, so comments that differ just in outer spacing compare equal.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The words of a reference line after its "#:".
void AddReferences(std::string_view rest, std::vector<std::string>& references) {
  std::size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
    // Runs of blanks separate words and never yield an empty one: " a.c:12  b.c:7 " gives "a.c:12"
    // and "b.c:7", and at the trailing blank `end` equals `at`, so nothing is added.
    std::size_t end = at;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    if (end > at) references.emplace_back(rest.substr(at, end - at));
    at = end;
  }
}

// Reads the previous source of "#|" lines into `e`, piece by piece.
class PreviousReader {
 public:
  explicit PreviousReader(MergeFields& e) : e_(e) {}
  // Takes what follows the "#|" and classifies it as a line in its own right. `#| msgid ""`
  // followed by `#| "Open"` selects previous_msgid and then appends "Open" to it.
  void Line(std::string_view rest) {
    const PoLineClass cls = ClassifyLine(rest);
    if (cls.kind == PoLineKind::kQuoted) {
      // A quoted line before any keyword has no field to go to and is dropped.
      if (into_) *into_ += PieceText(rest.substr(cls.at));
      return;
    }
    // Cleared first, so that quoted lines after an unrecognised line are not appended to the field
    // before it.
    into_ = nullptr;
    if (cls.kind == PoLineKind::kMsgctxt) {
      e_.has_previous_msgctxt = true;
      into_ = &e_.previous_msgctxt;
    } else if (cls.kind == PoLineKind::kMsgid) {
      into_ = &e_.previous_msgid;
    } else if (cls.kind == PoLineKind::kMsgidPlural) {
      e_.has_previous_plural = true;
      into_ = &e_.previous_msgid_plural;
    }
    if (!into_) return;
    const std::size_t quote = rest.find('"', cls.rest);
    if (quote != std::string_view::npos) *into_ += PieceText(rest.substr(quote));
  }

 private:
  MergeFields& e_;
  // The field of `e_` that quoted lines extend; null while no keyword is in force.
  std::string* into_ = nullptr;
};

}  // namespace

std::vector<MergeFields> MergeFieldsOf(std::string_view text, const PoLayout& layout) {
  std::vector<MergeFields> entries;
  entries.reserve(layout.records.size());
  for (std::size_t r = 0; r < layout.records.size(); ++r) {
    const PoRecord& record = layout.records[r];
    // A record with neither a keyword before its end nor a msgid, such as a block of comments, is
    // no entry. The result may therefore be shorter than layout.records, and its indexes do not
    // match theirs.
    if (record.keywords >= record.entry.end && !record.has_msgid) continue;
    MergeFields& e = entries.emplace_back();
    e.begin = record.entry.begin;
    e.end = record.entry.end;
    e.header = static_cast<std::int32_t>(r) == layout.header_record;
    e.obsolete = record.obsolete;
    e.has_msgctxt = record.has_msgctxt;
    if (record.has_msgctxt) e.msgctxt = JoinedPieces(text, record.msgctxt, std::string_view());
    e.msgid = JoinedPieces(text, record.msgid, std::string_view());
    e.has_plural = record.plural;
    if (!record.msgid_plural.empty())
      e.msgid_plural = JoinedPieces(text, record.msgid_plural, std::string_view());
    if (record.form_count > 0) {
      const PoForm* forms = layout.FormsOf(record);
      // Each form carries its index and a NUL before its text, so form 1 "Files" is stored as "1",
      // NUL, "Files". The same text under another index then counts as a change.
      for (std::size_t f = 0; f < record.form_count; ++f)
        e.msgstrs.push_back(std::to_string(forms[f].index) + '\0' +
                            JoinedPieces(text, forms[f].value, std::string_view()));
    } else {
      e.msgstrs.push_back(JoinedPieces(text, record.msgstr, std::string_view()));
    }
    // One reader per record: it must live across the lines of an entry, but must not carry its
    // field into the next.
    PreviousReader previous(e);
    ForEachLine(text, record.comments.begin, record.comments.end, [&](const PoLine& line) {
      const std::string_view content = line.Content(text);
      const PoLineClass cls = ClassifyLine(content);
      const std::string_view rest = content.substr(cls.rest);
      switch (cls.kind) {
        case PoLineKind::kTranslatorComment:
          e.translator_comments.emplace_back(Trimmed(rest));
          break;
        case PoLineKind::kExtractedComment:
          e.extracted_comments.emplace_back(Trimmed(rest));
          break;
        case PoLineKind::kReference:
          AddReferences(rest, e.references);
          break;
        case PoLineKind::kFlags:
          // FlagsOfLine is given the line from its mark on, unlike the other kinds, which get what
          // follows the mark. Flags of several "#," lines end up in one list.
          for (std::string& flag : FlagsOfLine(content.substr(cls.at)))
            e.flags.push_back(std::move(flag));
          break;
        case PoLineKind::kPrevious:
          previous.Line(rest);
          break;
        // Other lines leave no trace in the fields, so a difference in them alone does not make
        // two entries differ.
        default:
          break;
      }
    });
  }
  return entries;
}

PoLayout ReadLayout(std::string_view text, const std::string& path) {
  // ScanPo needs a catalog to work on; this one is emptied first and dropped on return, and only
  // the layout is kept.
  Catalog scratch;
  ClearTables(scratch);
  return ScanPo(text, scratch, path);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Keeping a catalog's own text through a merge with a template: msgmerge
// writes every entry anew (wrapping, references, flag order), which makes
// version control see the whole file changed. The merged text keeps each
// entry that the merge left as it was exactly as the file had it, and takes
// msgmerge's text only for the entries it changed or added.

// One entry of a PO text, header and obsolete entries included, as the merge
// compares it. Texts are as written in the file (escapes kept), their quoted
// pieces joined as gettext joins them.
struct MergeFields {
  // The entry's own lines in its text: from the start of its first line to
  // just past the line end of its last (or the end of the text).
  std::size_t begin = 0;
  std::size_t end = 0;
  bool header = false;
  bool obsolete = false;
  bool has_msgctxt = false;
  std::string msgctxt;
  std::string msgid;
  bool has_plural = false;
  std::string msgid_plural;
  // The msgstr, or every form of a plural entry in the order of its index.
  std::vector<std::string> msgstrs;
  // The flags of all "#," lines, in any order.
  std::vector<std::string> flags;
  // Translator ("# ") and extracted ("#.") comment lines, each without its
  // mark, in order.
  std::vector<std::string> translator_comments;
  std::vector<std::string> extracted_comments;
  // The references of all "#:" lines, split at white space, in order.
  std::vector<std::string> references;
  // The previous source ("#|" lines), msgctxt, msgid and msgid_plural, each
  // joined.
  bool has_previous_msgctxt = false;
  std::string previous_msgctxt;
  std::string previous_msgid;
  bool has_previous_plural = false;
  std::string previous_msgid_plural;
};

// The file's own line end: CR LF when its first line ends so, else LF.
std::string FileLineEnd(std::string_view text);

// `text` with each LF that no CR comes before turned into `line_end`.
std::string WithLineEnds(std::string_view text, std::string_view line_end);
// WithLineEnds(text, line_end) appended to `out`.
void AppendWithLineEnds(std::string& out, std::string_view text, std::string_view line_end);

// What the merge did, entry by entry.
struct KeptMerge {
  std::string text;
  // Entries of the merge written from the file's own text, and from
  // msgmerge's.
  std::int32_t kept = 0;
  std::int32_t rewritten = 0;
  // Entries that the template no longer holds: obsolete in the merge where
  // the file had them in use.
  std::int32_t newly_obsolete = 0;
};

// The text of `merged` (msgmerge's output, whose entries are
// `merged_entries`, in its order) with every entry that equals one of
// `old_entries` of `old_text` (same key: obsolete or not, msgctxt, msgid; and
// the same msgid_plural, translations, flags, comments, references and
// previous source) taken byte for byte from `old_text`, and every other entry
// as `merged` writes it with its line ends made `line_end`. Between two
// entries that follow each other in `old_text` too, the old text between
// them stays; elsewhere `merged`'s. The header, when changed, keeps every
// line of the old header that the merged one also holds, and takes only the
// merged lines that differ. Linear in the sizes of the texts, but for the
// header's lines.
KeptMerge KeepUnchanged(std::string_view old_text, const std::vector<MergeFields>& old_entries,
                        std::string_view merged, const std::vector<MergeFields>& merged_entries,
                        std::string_view line_end);

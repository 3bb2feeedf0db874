/*
 * Checks how a merged PO catalog is reconciled with the file it came from, so that entries the
 * merge left alone keep their old bytes. Each test builds an old and a merged text, describes
 * their entries as byte ranges with parsed fields, and compares what KeepUnchanged returns with
 * the exact text expected. The fields are filled in by hand, with no parser involved, so they must
 * agree with the literals. The last test covers the line end helpers.
 */
#include "4_session/merge_keeping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An entry whose lines are `lines` in `text`, found there once.
MergeFields At(const std::string& text, const std::string& lines, const std::string& msgid,
               const std::vector<std::string>& msgstrs) {
  MergeFields e;
  e.begin = text.find(lines);
  // The entry must occur, and occur once: a second match would leave it unclear which range the
  // fields describe. These checks only record a failure, and the function still returns.
  EXPECT_NE(e.begin, std::string::npos) << lines;
  EXPECT_EQ(text.find(lines, e.begin + 1), std::string::npos) << lines;
  // One past the last byte, so the range includes the entry's final line end when `lines` has one.
  e.end = e.begin + lines.size();
  e.msgid = msgid;
  e.msgstrs = msgstrs;
  return e;
}

const std::string kOldHeader =
    "# French translation\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"POT-Creation-Date: 2024-01-01 00:00+0000\\n\"\n"
    "\"Language: fr\\n\"\n";
// Differs from the old header in the POT-Creation-Date line alone.
const std::string kMergedHeader =
    "# French translation\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: demo 1.0\\n\"\n"
    "\"POT-Creation-Date: 2025-06-01 00:00+0000\\n\"\n"
    "\"Language: fr\\n\"\n";
// Wrapped by hand, flags in another order, references on two lines.
const std::string kOldA =
    "#: a.c:1\n#: a.c:2\n#, c-format, fuzzy\nmsgid \"\"\n\"Hello \"\n\"%s\"\nmsgstr \"Salut %s\"\n";
// The same msgid, msgstr, flags and references as the old A; only the layout differs, so the old
// bytes should win.
const std::string kMergedA =
    "#: a.c:1 a.c:2\n#, fuzzy, c-format\nmsgid \"Hello %s\"\nmsgstr \"Salut %s\"\n";
const std::string kOldB = "#: a.c:3\nmsgid \"Open the file\"\nmsgstr \"Ouvrir\"\n";
// The msgid was reworded, so the merge marks the entry fuzzy and records the former msgid after
// #|.
const std::string kMergedB =
    "#: a.c:3\n#, fuzzy\n#| msgid \"Open the file\"\nmsgid \"Open a file\"\nmsgstr \"Ouvrir\"\n";
const std::string kOldC = "#: a.c:4\nmsgid \"Gone\"\nmsgstr \"Parti\"\n";
// No longer in the template: the merge turns it into an obsolete entry and drops its reference.
const std::string kMergedC = "#~ msgid \"Gone\"\n#~ msgstr \"Parti\"\n";
const std::string kOldE = "#: a.c:5\nmsgid \"Cut\"\nmsgstr \"Couper\"";  // no line end
const std::string kMergedE = "#: a.c:5\nmsgid \"Cut\"\nmsgstr \"Couper\"\n";
const std::string kMergedD = "#: b.c:1\nmsgid \"New\"\nmsgstr \"\"\n";

// Two catalogs and their entries. The begin and end of each entry are offsets into the text of the
// same side, so a text must not change once its entries are built.
struct Texts {
  std::string old_text, merged;
  std::vector<MergeFields> old_entries, merged_entries;
};

// Builds the old catalog with the line end `eol` and the merged one always with LF, so that with
// CR LF the two differ in every line end. Old entries are therefore located by their converted
// lines, e(kOldA) and not kOldA.
Texts Example(const std::string& eol) {
  auto e = [&eol](std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? eol : std::string(1, c);
    return out;
  };
  Texts t;
  // Two blank lines between A and B, and a comment of its own at the end.
  t.old_text = e(kOldHeader + "\n" + kOldA + "\n\n" + kOldB + "\n" + kOldC + "\n" + kOldE);
  // E now comes before A, D is new, and C has moved to the end as obsolete.
  t.merged = kMergedHeader + "\n" + kMergedE + "\n" + kMergedA + "\n" + kMergedB + "\n" + kMergedD +
             "\n" + kMergedC;
  // A header is an entry with an empty msgid and the header flag set. Its msgstr here is a
  // placeholder, not the text found in `lines`.
  auto header = [](const std::string& text, const std::string& lines) {
    MergeFields h = At(text, lines, "", {"..."});
    h.header = true;
    return h;
  };
  MergeFields old_a = At(t.old_text, e(kOldA), "Hello %s", {"Salut %s"});
  old_a.flags = {"c-format", "fuzzy"};
  old_a.references = {"a.c:1", "a.c:2"};
  MergeFields merged_a = At(t.merged, kMergedA, "Hello %s", {"Salut %s"});
  merged_a.flags = {"fuzzy", "c-format"};
  merged_a.references = {"a.c:1", "a.c:2"};
  MergeFields old_b = At(t.old_text, e(kOldB), "Open the file", {"Ouvrir"});
  old_b.references = {"a.c:3"};
  MergeFields merged_b = At(t.merged, kMergedB, "Open a file", {"Ouvrir"});
  merged_b.references = {"a.c:3"};
  merged_b.flags = {"fuzzy"};
  merged_b.previous_msgid = "Open the file";
  MergeFields old_c = At(t.old_text, e(kOldC), "Gone", {"Parti"});
  old_c.references = {"a.c:4"};
  MergeFields merged_c = At(t.merged, kMergedC, "Gone", {"Parti"});
  merged_c.obsolete = true;
  MergeFields old_e = At(t.old_text, e(kOldE), "Cut", {"Couper"});
  old_e.references = {"a.c:5"};
  MergeFields merged_e = At(t.merged, kMergedE, "Cut", {"Couper"});
  merged_e.references = {"a.c:5"};
  MergeFields merged_d = At(t.merged, kMergedD, "New", {""});
  merged_d.references = {"b.c:1"};
  MergeFields old_header = header(t.old_text, e(kOldHeader));
  MergeFields merged_header = header(t.merged, kMergedHeader);
  // Makes the msgstr differ from the "..." of the old header, in step with the changed date in the
  // text.
  merged_header.msgstrs = {"changed"};
  // Both lists follow the order in which the entries stand in their own text.
  t.old_entries = {old_header, old_a, old_b, old_c, old_e};
  t.merged_entries = {merged_header, merged_e, merged_a, merged_b, merged_d, merged_c};
  return t;
}

TEST(KeepUnchanged, KeepsEveryEntryTheMergeLeftAsItWas) {
  // With CR LF the kept entries already have the file's line end, while the lines taken from the
  // merge must be converted to it.
  for (const std::string eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    const Texts t = Example(eol);
    const KeptMerge kept =
        KeepUnchanged(t.old_text, t.old_entries, t.merged, t.merged_entries, eol);
    auto e = [&eol](std::string text) {
      std::string out;
      for (char c : text) out += c == '\n' ? eol : std::string(1, c);
      return out;
    };
    // The header differs in its one changed line; A keeps its wrapping, flag
    // order and references though it moved; E moved first and gets a line
    // end; B, C and D come as msgmerge wrote them.
    EXPECT_EQ(kept.text, e(kMergedHeader + "\n" + kOldE + "\n\n" + kOldA + "\n" + kMergedB + "\n" +
                           kMergedD + "\n" + kMergedC));
    // A and E are kept. The header, B, C and D are rewritten, which accounts for all six merged
    // entries. C counts a second time as newly obsolete.
    EXPECT_EQ(kept.kept, 2);
    EXPECT_EQ(kept.rewritten, 4);
    EXPECT_EQ(kept.newly_obsolete, 1);
  }
}

// Entries that keep their order keep the text between them as well, blank
// lines and the end of the file included; a merge that changed nothing
// gives the old text back.
TEST(KeepUnchanged, AMergeThatChangedNothingGivesTheFileBack) {
  // Two blank lines after the header, three after B and one at the end, where the merged text has
  // one, one and none. Getting the old text back proves that the gaps come from the old file.
  const std::string old_text = kOldHeader + "\n\n" + kOldB + "\n\n\n" + kOldC + "\n";
  const std::string merged = kOldHeader + "\n" + kOldB + "\n" + kOldC;
  // The msgstr "h" is arbitrary, but it must be equal on both sides for the header to count as
  // unchanged.
  MergeFields oh = At(old_text, kOldHeader, "", {"h"}), mh = At(merged, kOldHeader, "", {"h"});
  oh.header = mh.header = true;
  const std::vector<MergeFields> old_entries = {oh, At(old_text, kOldB, "Open the file", {"O"}),
                                                At(old_text, kOldC, "Gone", {"P"})};
  const std::vector<MergeFields> merged_entries = {mh, At(merged, kOldB, "Open the file", {"O"}),
                                                   At(merged, kOldC, "Gone", {"P"})};
  EXPECT_EQ(KeepUnchanged(old_text, old_entries, merged, merged_entries, "\n").text, old_text);
}

// A header field that the merge only rewrapped keeps its lines; the one it
// changed takes the merge's.
TEST(KeepUnchanged, AHeaderFieldOnlyRewrappedIsNoChange) {
  const std::string old_text =
      "msgid \"\"\nmsgstr \"\"\n\"POT-Creation-Date: 2024\\n\"\n"
      "\"Plural-Forms: nplurals=2; \"\n\"plural=n != 1;\\n\"\n";
  const std::string merged =
      "msgid \"\"\nmsgstr \"\"\n\"POT-Creation-Date: 2025\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n";
  // The header is the whole text here, so each range runs from 0 to the text's size. The differing
  // msgstrs mark the header as changed, which leaves its fields to be compared one by one.
  MergeFields o = At(old_text, old_text, "", {"a"}), m = At(merged, merged, "", {"b"});
  o.header = m.header = true;
  // The date line comes from the merge, while Plural-Forms stays split over two lines as in the
  // old file.
  EXPECT_EQ(KeepUnchanged(old_text, {o}, merged, {m}, "\n").text,
            "msgid \"\"\nmsgstr \"\"\n\"POT-Creation-Date: 2025\\n\"\n"
            "\"Plural-Forms: nplurals=2; \"\n\"plural=n != 1;\\n\"\n");
}

// The blank lines before a changed header and after it stay as the file had
// them.
TEST(KeepUnchanged, TheTextAroundAChangedHeaderStays) {
  // One blank line stands before the header and two after it; the merged text has none before and
  // one after.
  const std::string old_text = "\n" + kOldHeader + "\n\n" + kOldB;
  const std::string merged = kMergedHeader + "\n" + kOldB;
  MergeFields oh = At(old_text, kOldHeader, "", {"a"}), mh = At(merged, kMergedHeader, "", {"b"});
  oh.header = mh.header = true;
  const std::vector<MergeFields> old_entries = {oh, At(old_text, kOldB, "Open the file", {"O"})};
  const std::vector<MergeFields> merged_entries = {mh, At(merged, kOldB, "Open the file", {"O"})};
  EXPECT_EQ(KeepUnchanged(old_text, old_entries, merged, merged_entries, "\n").text,
            "\n" + kMergedHeader + "\n\n" + kOldB);
}

// msgid and msgstr are equal and only the context differs, so the old entry must not stand in for
// the merged one.
TEST(KeepUnchanged, ContextAndStateTellEntriesApart) {
  const std::string old_text = "msgctxt \"a\"\nmsgid \"X\"\nmsgstr \"1\"\n";
  const std::string merged = "msgctxt \"b\"\nmsgid \"X\"\nmsgstr \"1\"\n";
  MergeFields o = At(old_text, old_text, "X", {"1"});
  o.has_msgctxt = true;
  o.msgctxt = "a";
  MergeFields m = At(merged, merged, "X", {"1"});
  m.has_msgctxt = true;
  m.msgctxt = "b";
  EXPECT_EQ(KeepUnchanged(old_text, {o}, merged, {m}, "\n").text, merged);
}

// The first line end decides for a file that mixes both kinds, and a text without one counts as
// LF. Conversion leaves an existing CR LF as it is instead of doubling its CR, and adds no line
// end to an unfinished last line.
TEST(MergeLineEnds, FollowTheFile) {
  EXPECT_EQ(FileLineEnd("a\r\nb\n"), "\r\n");
  EXPECT_EQ(FileLineEnd("a\nb\r\n"), "\n");
  EXPECT_EQ(FileLineEnd("a"), "\n");
  EXPECT_EQ(WithLineEnds("a\nb\r\nc\n", "\r\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(WithLineEnds("a\nb", "\n"), "a\nb");
}

}  // namespace

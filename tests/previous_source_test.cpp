/*
 * Checks how the "#|" comment lines of a gettext entry become its previous msgctxt, msgid and
 * msgid_plural, and how these are compared with its current source. The first test hands comment
 * lines straight to ReadPreviousSource. The second writes a small catalog, opens it in an
 * EditingSession and asks SourceChanges for the differences slot by slot.
 */
#include "4_session/previous_source.h"

#include <gtest/gtest.h>

#include "4_session/editing_session.h"
#include "tests/test_support.h"

namespace {

TEST(ReadPreviousSource, JoinsEachTextsPieces) {
  struct Case {
    // The expected texts keep their PO escapes: the "file\\n" below is a backslash and an n, not a
    // line break.
    const char* name;
    QStringList lines;
    bool present;
    QString msgctxt, msgid, msgid_plural;
  };
  const Case cases[] = {
      {"none", {"#, fuzzy", "# a note"}, false, "", "", ""},
      {"msgid", {"#, fuzzy", "#| msgid \"Open the file\""}, true, "", "Open the file", ""},
      {"pieces",
       {"#| msgid \"\"", "#| \"Open the \"", "#| \"file\\n\"", "#. later"},
       true,
       "",
       "Open the file\\n",
       ""},
      {"all three",
       {"#| msgctxt \"menu\"", "#| msgid \"One file\"", "#| msgid_plural \"%d files\"",
        "#| \" here\""},
       true,
       "menu",
       "One file",
       "%d files here"},
      // A piece after another comment belongs to no text.
      {"broken run", {"#| msgid \"a\"", "# note", "#| \"b\""}, true, "", "a", ""},
      {"escaped quote", {"#| msgid \"say \\\"hi\\\"\""}, true, "", "say \\\"hi\\\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreviousSource p = ReadPreviousSource(c.lines);
    EXPECT_EQ(p.present, c.present);
    EXPECT_EQ(p.msgctxt, c.msgctxt);
    EXPECT_EQ(p.msgid, c.msgid);
    EXPECT_EQ(p.msgid_plural, c.msgid_plural);
  }
}

// The previous source against the current one, as the window shows it: the
// current text's pieces joined too, so that wrapping alone shows no change.
TEST(SourceChanges, DiffsThePreviousSourceOfAnEntry) {
  TempDir dir;
  // The header entry takes no slot, so "Open the file" is slot 0, "Plain" is 1 and "Cut" is 2.
  WriteBytes(dir.File("fr.po"),
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "#: a.c:1\n#, fuzzy\n#| msgid \"Open the \"\n#| \"file now\"\nmsgid \"\"\n"
             "\"Open the file\"\nmsgstr \"Ouvrir le fichier\"\n\n"
             "#: a.c:2\nmsgid \"Plain\"\nmsgstr \"Simple\"\n\n"
             "#: a.c:3\n#, fuzzy\n#| msgctxt \"old\"\n#| msgid \"Cut\"\nmsgctxt \"new\"\n"
             "msgid \"Cut\"\nmsgstr \"Couper\"\n");
  EditingSession session;
  session.Open(dir.File("fr.po"));

  const std::vector<SourceChange> first = SourceChanges(session, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].part, SourceChange::Part::kMsgid);
  // The old pieces join to "Open the file now" and the current ones to "Open the file", so only "
  // now" is left as removed.
  const std::vector<DiffPiece> want = {{DiffKind::kSame, "Open the file"},
                                       {DiffKind::kRemoved, " now"}};
  EXPECT_EQ(first[0].pieces, want);

  EXPECT_TRUE(SourceChanges(session, 1).empty());

  const std::vector<SourceChange> third = SourceChanges(session, 2);
  // Only the context changed, from "old" to "new", yet the unchanged msgid is listed after it as a
  // single kSame piece.
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0].part, SourceChange::Part::kContext);
  EXPECT_TRUE(ShownWhole(third[0].pieces));
  EXPECT_EQ(third[1].pieces, (std::vector<DiffPiece>{{DiffKind::kSame, "Cut"}}));

  // Slot 3 is one past the last entry; an index outside the catalog gives an empty list.
  EXPECT_TRUE(SourceChanges(session, 3).empty());
  EXPECT_TRUE(SourceChanges(session, -1).empty());
}

}  // namespace

/*
 * Checks that text put into a QPlainTextEdit through SetBoxText or FillBoxText is what BoxText
 * reads back, although line and paragraph separators are displayed in the box as visible marks.
 * Most tests work on a bare box and compare BoxText, the block count and the undo history. The
 * last one takes separators the whole way through the window: opened from a file, edited, stored,
 * saved, and read again by polib.
 */
#include "5_ui/text_box.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Every character but CR and LF comes back from the box as it went in.
TEST(TextBoxTest, EveryCharacterButALineBreakComesBackAsItWasShown) {
  const QString cases[] = {
      U("Linie eins\u2028zwei"),
      U("Absatz eins\u2029zwei"),
      U("\u2028at the start and at the end\u2029"),
      U("two\u2028\u2028together, then both\u2029\u2028"),
      U("a line\r\nthen a separator\u2028and another line\r\n"),
      U("next line\u0085form\u000cfeed\u000bvtab no\u00a0break soft\u00adhyphen"),
      U("marks typed as text: \u00b6 and \u23ce, beside a real one\u2028"),
      U("\u2028"),
      QString(),
  };
  // One box serves all the cases, so each SetBoxText must also replace what the case before it
  // left. The empty string comes last and must leave a single empty block.
  QPlainTextEdit box;
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    SetBoxText(&box, text);
    EXPECT_EQ(BoxText(&box), text);
    // The box shows separators as marks, never as line breaks of its own.
    const int breaks = static_cast<int>(text.count(QStringLiteral("\r\n")));
    // Two CR LF pairs give three blocks, the last one empty when the text ends in a break. A
    // separator that opened a block of its own would raise the count.
    EXPECT_EQ(box.document()->blockCount(), breaks + 1);
    // Marks that were already in the text stay in it and add to those standing for separators,
    // hence the sum.
    EXPECT_EQ(box.toPlainText().count(kLineSeparatorMark),
              text.count(QChar::LineSeparator) + text.count(kLineSeparatorMark));
    EXPECT_EQ(box.toPlainText().count(kParagraphSeparatorMark),
              text.count(QChar::ParagraphSeparator) + text.count(kParagraphSeparatorMark));
  }
}

TEST(TextBoxTest, TheMarksAreGlyphsOfTheBoxFont) {
  // Not the empty box a font draws for a character it lacks.
  QPlainTextEdit box;
  const QFontMetrics metrics(box.font());
  for (QChar mark : {kLineSeparatorMark, kParagraphSeparatorMark}) {
    SCOPED_TRACE(static_cast<int>(mark.unicode()));
    EXPECT_TRUE(metrics.inFont(mark)) << box.font().family().toStdString();
    EXPECT_GT(metrics.horizontalAdvance(mark), 0);
  }
}

TEST(TextBoxTest, TextTypedBesideAMarkIsPlainText) {
  QPlainTextEdit box;
  SetBoxText(&box, U("eins\u2028"));
  box.moveCursor(QTextCursor::End);
  // Text inserted without a format takes that of the character before the cursor, here the mark.
  // Whatever tells a shown separator from a typed mark must not spread to the new text, or this
  // typed U+23CE would come back as a separator.
  box.textCursor().insertText(U("zwei \u23ce"));
  EXPECT_EQ(BoxText(&box), U("eins\u2028zwei \u23ce"));

  // A separator pasted in is a line break, as the box shows it.
  box.moveCursor(QTextCursor::End);
  box.textCursor().insertText(U("\u2028drei"));
  EXPECT_EQ(BoxText(&box), U("eins\u2028zwei \u23ce\r\ndrei"));
}

// A command that fills the box is one edit: undo brings back exactly what
// was there, typed text and separators included, and redo the filled text.
TEST(TextBoxTest, FillingTheBoxIsOneEditThatUndoTakesBack) {
  struct Case {
    const char* name;
    QString before;
    QString filled;
  };
  const Case cases[] = {
      {"plain over plain", U("typed"), U("Open a file")},
      {"lines over lines", U("eins\r\nzwei"), U("\r\n%d files\\n\r\nin %s")},
      {"separators over separators", U("a\u2028b"), U("c\u2029d\u2028")},
      {"over an empty box", QString(), U("Quit")},
      {"empty over text", U("typed"), QString()},
      {"a mark typed as text over a separator", U("x\u2028"), U("x\u23ce")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPlainTextEdit box;
    SetBoxText(&box, c.before);
    // A word typed after it, which undo must bring back too.
    box.moveCursor(QTextCursor::End);
    box.textCursor().insertText(U("!"));
    const QString before = c.before + U("!");
    FillBoxText(&box, c.filled);
    EXPECT_EQ(BoxText(&box), c.filled);
    EXPECT_TRUE(box.document()->isUndoAvailable());
    // A single undo has to take back both the removal of the old text and the insertion of the
    // new. Were they two steps, the box would be left empty or half changed here.
    box.undo();
    EXPECT_EQ(BoxText(&box), before);
    box.redo();
    EXPECT_EQ(BoxText(&box), c.filled);
  }
}

TEST(TextBoxTest, ShiftReturnBreaksTheLineAsReturnDoes) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier},
      {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier},
      {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
      {"Shift+Enter", Qt::Key_Enter, Qt::ShiftModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPlainTextEdit box;
    BreakLinesOnShiftReturn(&box);
    SetBoxText(&box, "ab");
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(1);
    box.setTextCursor(cursor);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, "\r");
    QApplication::sendEvent(&box, &press);
    EXPECT_EQ(BoxText(&box), "a\r\nb");
    // QPlainTextEdit's own Shift+Return puts a line separator inside the same block. The block
    // count shows that a real new block was made.
    EXPECT_EQ(box.document()->blockCount(), 2);
  }
}

class SeparatorWindowTest : public UiTest {};

TEST_F(SeparatorWindowTest, SeparatorsInATranslationSurviveAnEditAndTheSave) {
  struct Case {
    const char* msgid;
    const char* msgstr;
  };
  const Case cases[] = {
      {"line", "Linie eins\u2028zwei"},
      {"paragraph", "Absatz eins\u2029zwei"},
      {"both", "\u2028a\u2029b\u2028"},
  };
  std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const Case& c : cases)
    text += std::string("\n#: a.c:1\nmsgid \"") + c.msgid + "\"\nmsgstr \"" + c.msgstr + "\"\n";
  WriteSettings("German", "UTF-8", "False");
  Start();
  const std::string path = dir().File("de.po");
  WriteBytes(path, text);
  OpenFile(path);

  auto* text2 = Find<QPlainTextEdit>("Text2");
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(cases[row].msgid);
    form().SelectEntry(row);
    // BoxText turns the marks back into separators before the comparison. The box's plain text
    // would differ from the stored translation and count as an edit the user never made.
    EXPECT_FALSE(form().session().HasUnstoredEdit(BoxText(text2))) << "shown is not edited";
    text2->moveCursor(QTextCursor::End);
    text2->textCursor().insertText("!");
    // Storing here is what lets the next SelectEntry go ahead without a question, which the empty
    // message list after the loop confirms.
    Click("Command2");
  }
  EXPECT_TRUE(messages().empty());
  Trigger("mnu_save");
  EXPECT_EQ(messages(), std::vector<QString>{"file saved successfully"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msgid);
    EXPECT_EQ(PolibMsgstr(path, c.msgid), std::string(c.msgstr) + "!");
  }
}

}  // namespace

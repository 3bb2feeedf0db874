#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

const std::string kCatalogs = TRANSLATE_SOURCE_DIR "/../shared/catalogs";

// QStatusBar draws its message from 6 pixels in to 2 pixels before the first
// permanent widget, here the counts.
constexpr int kMessageInset = 6 + 2;

class StatusBarTest : public UiTest {
 protected:
  QStatusBar* Bar() { return form().statusBar(); }
  QLabel* Counts() { return Find<QLabel>("LStats"); }
  int Advance(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
  }
  // The room the bar's message has, laid out as it is now.
  int MessageRoom() {
    QApplication::processEvents();
    return Counts()->x() - kMessageInset;
  }
  // The widest message that fits the bar beside the counts cut to nothing.
  int MostRoom() {
    QApplication::processEvents();
    return Counts()->x() + Counts()->width() - kMessageInset - Advance(Counts(), "\u2026");
  }
  // The message is shown whole wherever the bar can hold it, and the counts
  // are read whole as they are shown, or cut with an ellipsis, and whole in
  // their tooltip.
  void ExpectRoomFor(const QString& message, const QString& counts) {
    SCOPED_TRACE(message.toStdString());
    EXPECT_EQ(Bar()->currentMessage(), message);
    if (Advance(Bar(), message) <= MostRoom()) {
      EXPECT_GE(MessageRoom(), Advance(Bar(), message))
          << "cut off at the counts \"" << Counts()->text().toStdString() << "\"";
    }
    EXPECT_GE(Counts()->width(), Advance(Counts(), Counts()->text()));
    EXPECT_TRUE(Counts()->text() == counts || Counts()->text().endsWith(u'\u2026') ||
                counts.startsWith(Counts()->text()))
        << Counts()->text().toStdString();
    EXPECT_EQ(Counts()->toolTip(), counts);
  }
};

// At the restored size, the messages the window gives after Open, a merge,
// a save, the spelling check or the memory are read whole beside the counts;
// with no message, or in a wide window, the counts show whole.
TEST_F(StatusBarTest, LongMessagesAreReadWholeBesideTheCounts) {
  WriteSettings("French", "UTF-8", "False");
  const std::string catalog = dir().File("gcc-fr.po");
  WriteBytes(catalog, ReadBytes(kCatalogs + "/gcc-fr.po"));
  Start({QString::fromStdString(catalog)});
  form().showNormal();
  QApplication::processEvents();
  const QString counts =
      QStringLiteral("15324 translated, 0 fuzzy, 0 untranslated, 0 kept as they stand");
  ASSERT_TRUE(Bar()->currentMessage().startsWith("Obsolete entries kept as they stand: "));
  ExpectRoomFor(Bar()->currentMessage(), counts);
  EXPECT_EQ(Counts()->text(), "15324 translated");

  const QString messages[] = {
      "The charset EUC-JP cannot be edited here: the catalog is read-only.",
      "Updated: 1500 new, 1200 fuzzy, 1799 obsolete",
      "Problems gettext finds in the saved file: 12. Edit > Validate Catalog lists them.",
      "Spelling is not checked: no dictionary for de_DE is installed (Debian package "
      "hunspell-de-de)",
      "Kept as it stands in the file: saving will not write it, as its charset is unknown",
      "The translation memory cannot be opened (disk I/O error): it is off for this session.",
      "No untranslated or fuzzy entries",
  };
  for (const QString& message : messages) {
    Bar()->showMessage(message);
    ExpectRoomFor(message, counts);
  }

  Bar()->clearMessage();
  QApplication::processEvents();
  EXPECT_EQ(Counts()->text(), counts);
  Bar()->showMessage(messages[0]);
  form().resize(1400, form().height());
  ASSERT_TRUE(QTest::qWaitFor([this] { return Bar()->width() > 1000; }));
  ExpectRoomFor(messages[0], counts);
  EXPECT_EQ(Counts()->text(), counts);
}

}  // namespace

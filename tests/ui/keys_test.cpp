#include <QKeySequence>
#include <QTest>

#include "tests/ui/readme_keys.h"

namespace {

// Keys as Qt delivers them to the window, through its shortcut map.
class OffscreenKeysTest : public ReadmeKeysTest {
 protected:
  void Press(const std::string& key) override {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form();
    QTest::keySequence(target, QKeySequence(QString::fromStdString(key)));
    QApplication::processEvents();
  }
};

TEST_F(OffscreenKeysTest, EveryKeyTheReadmeListsRunsItsCommand) { CheckEveryKey(); }

// Each press of a navigation key moves one row, however quickly the presses
// follow one another and whether or not they are auto-repeats.
TEST_F(OffscreenKeysTest, EveryPressOfANavigationKeyMovesOneRow) {
  Start();
  OpenFile(catalog_path_);
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  QListView* list = List();
  list->setFocus();
  for (int press = 1; press <= 4; ++press) {
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(CurrentRow(), press);
  }
  for (int press = 1; press <= 3; ++press) {
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(CurrentRow(), 4 - press);
  }
}

}  // namespace

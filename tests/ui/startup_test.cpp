#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

class StartupTest : public UiTest {};

TEST_F(StartupTest, AFirstRunAsksForTheSettingsAndWritesTheDefaults) {
  RunWhenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "PConfigForm");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("T_Charset")->text(), "CP1256");
    dialog->findChild<QPushButton*>("Command2")->click();
  });
  Start();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "configuration file didn't exist and will be generated ");
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "UnKnown(CP1256)");
  EXPECT_EQ(Find<QPlainTextEdit>("Text2")->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(ReadBytes(dir().File("Trans.cfg")).substr(0, 34), "# Translation configuration File\r\n");
}

}  // namespace

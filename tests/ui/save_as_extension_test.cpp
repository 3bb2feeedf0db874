#include <QFileDialog>
#include <filesystem>
#include <ostream>

#include "5_ui/common_dialog.h"
#include "tests/test_support.h"
#include "tests/ui/ui_harness.h"

namespace {

struct ExtensionCase {
  const char* name;
  const char* filter;
  const char* saved_as;
};

// Names the case in test output.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class FilterExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FilterExtensionTest, IsAddedOnlyToANameWithoutOne) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(CommonDialog::WithFilterExtension(c.name, c.filter), c.saved_as);
}

INSTANTIATE_TEST_SUITE_P(
    SaveAs, FilterExtensionTest,
    ::testing::Values(ExtensionCase{"/work/de", "PO file (*.po)", "/work/de.po"},
                      ExtensionCase{"/work/de", "POT File (*.pot)", "/work/de.pot"},
                      ExtensionCase{"/work/de", "All Files (*)", "/work/de"},
                      // A name with an extension of its own keeps it, whatever the filter.
                      ExtensionCase{"/work/de.po", "POT File (*.pot)", "/work/de.po"},
                      ExtensionCase{"/work/de.txt", "PO file (*.po)", "/work/de.txt"},
                      ExtensionCase{"/work/de.", "PO file (*.po)", "/work/de."},
                      ExtensionCase{"/work/.hidden", "PO file (*.po)", "/work/.hidden"},
                      // Only the file's own name counts, not a dot in a folder's name.
                      ExtensionCase{"/work/v1.2/de", "PO file (*.po)", "/work/v1.2/de.po"},
                      ExtensionCase{"/work/de de", "PO file (*.po)", "/work/de de.po"},
                      ExtensionCase{"/work/ملف", "PO file (*.po)", "/work/ملف.po"},
                      // Cancelling gives an empty name, which stays empty.
                      ExtensionCase{"", "PO file (*.po)", ""},
                      ExtensionCase{"  ", "PO file (*.po)", "  "},
                      ExtensionCase{"/work/de", "", "/work/de"}));

// Through the real chooser: a name typed without an extension is saved with
// the extension of the filter chosen in the dialog.
class SaveAsChooserTest
    : public UiTest,
      public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(SaveAsChooserTest, ANameTypedWithoutAnExtensionGetsTheFiltersExtension) {
  const auto& [filter, extension] = GetParam();
  WriteSettings();
  const std::string catalog = dir().File("source.po");
  WriteBytes(catalog,
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "#: a.c:1\nmsgid \"one\"\nmsgstr \"eins\"\n");
  Start();
  OpenFile(catalog);
  CommonDialog::SetChooser(nullptr);
  const std::string typed = dir().File("draft");
  OnNextDialog([&](QWidget* dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(chooser, nullptr) << dialog->metaObject()->className();
    chooser->selectNameFilter(filter);
    chooser->selectFile(QString::fromStdString(typed));
    static_cast<QDialog*>(chooser)->accept();
  });
  Trigger("mnu_saveas");
  EXPECT_EQ(messages(), std::vector<QString>{"file saved successfully"});
  const std::string expected = typed + extension;
  EXPECT_TRUE(std::filesystem::exists(expected)) << expected;
  EXPECT_EQ(form().catalog().PoPath, expected);
  if (*extension) {
    EXPECT_FALSE(std::filesystem::exists(typed));
  }
  // Nothing was edited, so the new file holds the old one's bytes.
  EXPECT_EQ(ReadBytes(expected), ReadBytes(catalog));
}

INSTANTIATE_TEST_SUITE_P(SaveAs, SaveAsChooserTest,
                         ::testing::Values(std::pair{"PO file (*.po)", ".po"},
                                           std::pair{"POT File (*.pot)", ".pot"},
                                           std::pair{"All Files (*)", ""}),
                         [](const auto& info) {
                           return std::string(*info.param.second ? info.param.second + 1
                                                                 : "NoExtension");
                         });

}  // namespace

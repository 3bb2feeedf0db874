#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <string>

#include "tests/ui/dialog_reader.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/ui_harness.h"

namespace {

// The names the X server holds for a window, as xprop reports them: the
// title bar shows _NET_WM_NAME, or WM_NAME where a window manager reads only
// that.
// The value of a window property as xprop prints it, or "" when it is not set.
QString XProperty(QWidget* window, const char* name) {
  QProcess xprop;
  xprop.start("xprop", {"-id", QString::number(window->winId()), name});
  if (!xprop.waitForFinished(5000)) return QString();
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
  const qsizetype equals = out.indexOf(" = ");
  return equals < 0 ? QString() : out.mid(equals + 3).trimmed();
}

struct XNames {
  QString net_wm_name;
  QString wm_name;
  QString raw;  // xprop's own output, for failure messages
};

XNames ReadXNames(QWidget* window) {
  XNames names;
  QElapsedTimer waited;
  waited.start();
  // Qt sends the properties with the window's creation; give the server a
  // moment to have them.
  while (waited.elapsed() < 2000) {
    QApplication::processEvents();
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), "_NET_WM_NAME", "WM_NAME"});
    if (!xprop.waitForFinished(5000)) break;
    names.raw = QString::fromUtf8(xprop.readAllStandardOutput());
    const QRegularExpression net(R"re(_NET_WM_NAME\(UTF8_STRING\) = "(.*)")re");
    const QRegularExpression old(R"re(WM_NAME\((?:STRING|COMPOUND_TEXT)\) = "(.*)")re");
    const auto net_match = net.match(names.raw);
    const auto old_match = old.match(names.raw);
    if (net_match.hasMatch() && old_match.hasMatch()) {
      names.net_wm_name = net_match.captured(1);
      names.wm_name = old_match.captured(1);
      return names;
    }
    QThread::msleep(20);
  }
  names.net_wm_name = names.wm_name = "<not set>";
  return names;
}

bool ShowsNothing(const QString& title) { return title.trimmed().isEmpty(); }

// True when a window manager runs on the display: it announces itself on the
// root window.
bool WindowManagerRuns() {
  QProcess xprop;
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

class X11WindowTest : public UiTest {};

// The title bars the X server is told of: nothing for the message boxes and
// About, the window's caption for the others.
TEST_F(X11WindowTest, TitleBarsShowNothingWhereTheTitleIsEmpty) {
  WriteSettings();
  Start();
  std::map<std::string, XNames> seen;
  std::vector<std::string> button_icons;
  auto look = [&seen, &button_icons](const std::string& what) {
    return [&seen, &button_icons, what](QWidget* dialog) {
      seen[what] = ReadXNames(dialog);
      // The desktop's style would put icons on a box's buttons.
      if (auto* box = qobject_cast<QMessageBox*>(dialog))
        for (QAbstractButton* button : box->buttons())
          if (!button->icon().isNull())
            button_icons.push_back(what + " " + button->text().toStdString());
      dialog->close();
    };
  };
  SetMessageResponder(nullptr);
  const std::pair<MsgButtons, std::string> kinds[] = {
      {MsgButtons::kOk, "OK box"},
      {MsgButtons::kYesNo, "Yes/No box"},
      {MsgButtons::kYesNoCancel, "Yes/No/Cancel box"}};
  for (const auto& [buttons, what] : kinds) {
    OnNextDialog(look(what));
    ShowMessage(&form(), "file saved successfully", buttons);
  }
  OnNextDialog(look("About"));
  Trigger("mnu_about");
  OnNextDialog(look("Personal information"));
  Trigger("mnu_Config");
  seen["Translate"] = ReadXNames(&form());

  for (const char* what : {"OK box", "Yes/No box", "Yes/No/Cancel box", "About"}) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(seen.count(what));
    EXPECT_TRUE(ShowsNothing(seen[what].net_wm_name)) << seen[what].raw.toStdString();
    EXPECT_TRUE(ShowsNothing(seen[what].wm_name)) << seen[what].raw.toStdString();
  }
  EXPECT_TRUE(button_icons.empty()) << ::testing::PrintToString(button_icons);
  for (const char* what : {"Personal information", "Translate"}) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(seen.count(what));
    EXPECT_EQ(seen[what].net_wm_name, what) << seen[what].raw.toStdString();
    EXPECT_EQ(seen[what].wm_name, what) << seen[what].raw.toStdString();
  }
}

// A failure's box on a real display: the command's fixed text, and the
// cause below it as the box's informative text, both whole inside the box.
TEST_F(X11WindowTest, AFailureShowsItsCauseInTheSameBox) {
  WriteSettings();
  Start();
  const std::string folder = dir().File("folder.po");
  QDir().mkdir(QString::fromStdString(folder));
  const std::string locked = dir().File("locked.po");
  WriteBytes(locked,
             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
             "#: a.c:1\nmsgid \"Open\"\nmsgstr \"\"\n");
  ASSERT_TRUE(form().OpenCatalog(QString::fromStdString(locked)));
  QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner);
  SetMessageResponder(nullptr);
  struct Seen {
    QString text;
    QString cause;
    std::vector<std::string> faults;
  };
  auto look = [](Seen& seen) {
    return [&seen](QWidget* dialog) {
      QElapsedTimer shown;
      shown.start();
      while (!dialog->isVisible() && shown.elapsed() < 2000) QApplication::processEvents();
      QTest::qWait(100);
      seen.faults = ControlsOutOfPlace(dialog);
      for (const std::string& clipped : ClippedCaptions(dialog)) seen.faults.push_back(clipped);
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.text = box->text();
        seen.cause = box->informativeText();
        const auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        if (label == nullptr || !label->isVisible()) seen.faults.push_back("no cause shown");
      }
      dialog->close();
    };
  };
  Seen opened;
  OnNextDialog(look(opened));
  form().OpenCatalog(QString::fromStdString(folder));
  EXPECT_EQ(opened.text, "File not found");
  EXPECT_EQ(opened.cause, "It is a folder, not a file.");
  EXPECT_TRUE(opened.faults.empty()) << ::testing::PrintToString(opened.faults);

  form().findChild<QPlainTextEdit*>("Text2")->setPlainText("Ouvrir");
  form().findChild<QPushButton*>("Command2")->click();
  Seen saved;
  OnNextDialog(look(saved));
  Trigger("mnu_save");
  EXPECT_EQ(saved.text, "failed to save file");
  EXPECT_EQ(saved.cause, "The file is read-only.");
  EXPECT_TRUE(saved.faults.empty()) << ::testing::PrintToString(saved.faults);
}

// On a real display too, the keyboard starts in the module list, and the
// settings dialog starts in its first designed field, stands in the middle of
// the screen though the main window stands in a corner, and keeps its size.
TEST_F(X11WindowTest, FocusAndPlaceOnARealDisplay) {
  // Only a window manager activates a window as it maps, and frames it.
  if (!WindowManagerRuns()) GTEST_SKIP() << "needs a window manager";
  WriteSettings();
  Start();
  QElapsedTimer waited;
  waited.start();
  while (!form().isActiveWindow() && waited.elapsed() < 2000) QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "LMod");

  form().showNormal();
  const QRect screen = form().screen()->availableGeometry();
  form().setGeometry(QRect(screen.topLeft(), screen.size() / 2));
  QApplication::processEvents();
  DialogSeen seen;
  std::string focus;
  QString allowed;
  OnNextDialog([&seen, &focus, &allowed](QWidget* dialog) {
    QElapsedTimer shown;
    shown.start();
    while (!dialog->isActiveWindow() && shown.elapsed() < 2000) QApplication::processEvents();
    ReadDialog(dialog, seen);
    allowed = XProperty(dialog, "_NET_WM_ALLOWED_ACTIONS");
    focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string();
    CloseDialog(dialog, Close::kCancel);
  });
  Trigger("mnu_Config");
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(focus, "T_Charset");
  // The window manager lets it be moved and closed, not resized or maximized.
  EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_CLOSE")) << allowed.toStdString();
  EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_MOVE")) << allowed.toStdString();
  EXPECT_FALSE(allowed.contains("_NET_WM_ACTION_RESIZE")) << allowed.toStdString();
  EXPECT_FALSE(allowed.contains("_NET_WM_ACTION_MAXIMIZE")) << allowed.toStdString();
  EXPECT_NEAR(seen.centre.x(), screen.center().x(), 3);
  EXPECT_NEAR(seen.centre.y(), screen.center().y(), 3);
}

}  // namespace

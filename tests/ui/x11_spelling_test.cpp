#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "4_spelling/speller.h"
#include "tests/ui/spelling_catalogs.h"
#include "tests/ui/ui_harness.h"

namespace {

// Runs xdotool while the window goes on handling what it sends.
void RunXdotool(const QStringList& args) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), args);
  ASSERT_TRUE(xdotool.waitForStarted(5000)) << "xdotool is missing";
  while (xdotool.state() != QProcess::NotRunning) QTest::qWait(5);
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  QTest::qWait(100);
}

// A point of `widget` as xdotool counts the screen: in the screen's own
// pixels, which a scale makes larger.
QStringList ScreenPoint(const QWidget* widget, const QPoint& point) {
  const QPoint global = widget->mapToGlobal(point) * widget->devicePixelRatio();
  return {QString::number(global.x()), QString::number(global.y())};
}

class X11SpellingTest : public UiTest {};

// Typed from the keyboard into a French catalog, a misspelled word is
// underlined; its first suggestion, picked with the mouse from the context
// menu, replaces it as an edit not yet stored.
TEST_F(X11SpellingTest, TypedWordIsUnderlinedAndItsSuggestionReplacesIt) {
  if (!Speller::Open(QStringLiteral("fr"))) GTEST_SKIP() << "install hunspell-fr";
  WriteSettings("French", "UTF-8", "False");
  const std::string path = dir().File("fr.po");
  WriteBytes(path, SpellingCatalog("fr", {"Ouvrir"}));
  Start();
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  OpenFile(path);
  form().spelling().Wait();
  auto* box = Find<QPlainTextEdit>("Text2");
  box->setFocus();
  box->moveCursor(QTextCursor::End);
  ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));
  RunXdotool({"type", "--delay", "20", " le fichierr"});
  ASSERT_EQ(Text2(), "Ouvrir le fichierr");
  EXPECT_EQ(UnderlinedWords(box), QStringList({"fichierr"}));

  QString offered;
  QTimer::singleShot(0, [&] {
    // The menu runs a loop of its own: pick its first item once it shows.
    QTimer* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      QAction* first = menu->actions().value(0);
      offered = first ? first->text() : QString();
      QStringList args = {"mousemove"};
      args << ScreenPoint(menu, menu->actionGeometry(first).center()) << "click"
           << "1";
      QProcess::startDetached(QStringLiteral("xdotool"), args);
    });
    poll->start(50);
  });
  QStringList right_click = {"mousemove"};
  right_click << ScreenPoint(box->viewport(), WhereWordIs(box, "fichierr")) << "click"
              << "3";
  RunXdotool(right_click);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text2() == "Ouvrir le fichier"; }, 5000))
      << Text2().toStdString();
  EXPECT_EQ(offered, "fichier");
  EXPECT_TRUE(UnderlinedWords(box).isEmpty());
  EXPECT_TRUE(form().session().HasUnstoredEdit(Text2()));
  EXPECT_EQ(form().catalog().MsgStrs.at(0), "Ouvrir");
  EXPECT_TRUE(messages().empty());
}

}  // namespace

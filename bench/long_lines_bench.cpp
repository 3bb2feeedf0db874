#include "bench/long_lines_bench.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "5_ui/common_dialog.h"
#include "5_ui/form1.h"
#include "5_ui/message_box.h"
#include "bench/bench_catalogs.h"
#include "bench/bench_editor.h"

namespace {

constexpr std::size_t kMB = 1000 * 1000;
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
const char* const kArabicLetter = "\xd8\xa8";  // U+0628, two bytes in UTF-8

std::string Repeated(const std::string& unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}

// Fills the file up to `bytes` with prose entries of about equal size, as
// many as the catalog holds with a slot to spare.
std::string ProseEntries(std::size_t bytes) {
  constexpr int kEntries = 1990;
  const std::size_t each = bytes / kEntries;
  std::string text;
  for (int i = 0; i < kEntries && each > 200; ++i)
    text += "\n#: src/prose.c:" + std::to_string(i) + "\nmsgid \"" +
            Repeated("lorem ipsum dolor ", each / 2 - 40) + "\"\nmsgstr \"" +
            Repeated("sit amet elit ", each / 2 - 40) + "\"\n";
  return text;
}

// Entry 0's msgid and msgstr are single lines of `bytes`/10 bytes each with no
// place to break them; prose entries fill the rest.
std::string LongLineCatalog(std::size_t bytes, bool arabic) {
  const std::size_t line = bytes / 10;
  return kHeader + "\n#: src/long.c:1\nmsgid \"" + Repeated("x", line) + "\"\nmsgstr \"" +
         (arabic ? Repeated(kArabicLetter, line) : Repeated("y", line)) + "\"\n" +
         ProseEntries(bytes - 2 * line);
}

// One entry whose reference takes the whole file, a line of its own for each
// place: 1.1 million lines at 10 MB.
std::string ManyReferencesCatalog(std::size_t bytes) {
  std::string text = kHeader + "\n";
  for (int line = 0; text.size() < bytes; ++line) text += "#: a.c:" + std::to_string(line) + "\n";
  return text + "msgid \"one\"\nmsgstr \"eins\"\n";
}

// Entry 0's translation is `chars` characters long: one word without a
// break, Latin or Arabic, or Arabic prose.
enum class Shape { kLatinWord, kArabicWord, kArabicProse };
std::string LongTranslationCatalog(std::size_t chars, Shape shape) {
  std::string value;
  switch (shape) {
    case Shape::kLatinWord:
      value = Repeated("y", chars);
      break;
    case Shape::kArabicWord:
      value = Repeated(kArabicLetter, 2 * chars);
      break;
    case Shape::kArabicProse:
      // "كتاب جديد " is ten characters.
      value = Repeated("\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8 \xd8\xac\xd8\xaf\xd9\x8a\xd8\xaf ",
                       chars * 18 / 10);
      break;
  }
  return kHeader + "\n#: src/long.c:1\nmsgid \"long\"\nmsgstr \"" + value + "\"\n";
}

// One editor for all of these benchmarks, opening whatever `path` names.
struct Editor {
  QString path;
  std::unique_ptr<Form1> form;
};

Editor& TheEditor() {
  static Editor editor = [] {
    Editor e;
    // Typing leaves an edit that is not stored: the next Open drops it.
    e.form = StartBenchEditor([&path = e.path] { return path; }, MsgAnswer::kNo);
    return e;
  }();
  return editor;
}

void Open(const std::string& path) {
  Editor& e = TheEditor();
  e.path = QString::fromStdString(path);
  e.form->findChild<QAction*>("mnu_Open")->trigger();
  QApplication::processEvents();
}

void OpenBenchmark(benchmark::State& state, const std::string& file, const std::string& text) {
  const std::string path = WriteBenchFile(file, text);
  auto* text2 = TheEditor().form->findChild<QPlainTextEdit*>("Text2");
  for (auto _ : state) {
    Open(path);
    if (text2->document()->isEmpty()) state.SkipWithError("entry 0 was not shown");
  }
  state.counters["MB"] = static_cast<double>(text.size()) / kMB;
}

void KeystrokeBenchmark(benchmark::State& state, std::size_t chars, Shape shape) {
  Open(WriteBenchFile("keys.po", LongTranslationCatalog(chars, shape)));
  auto* text2 = TheEditor().form->findChild<QPlainTextEdit*>("Text2");
  text2->setFocus();
  text2->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  const QString letter = shape == Shape::kLatinWord ? QStringLiteral("z") : QString(QChar(0x0628));
  for (auto _ : state) {
    // As a keyboard types it: a press with its text, then a release.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(text2, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(text2, &release);
    QApplication::processEvents();
  }
  state.counters["chars"] = static_cast<double>(text2->document()->characterCount());
}

std::string SizeName(std::size_t bytes) { return std::to_string(bytes / kMB) + "MB"; }

}  // namespace

void RegisterLongLineBenchmarks() {
  for (std::size_t bytes : {1 * kMB, 10 * kMB, 100 * kMB}) {
    const int iterations = bytes >= 100 * kMB ? 1 : 3;
    for (bool arabic : {false, true}) {
      const std::string name =
          std::string("OpenLongLine/") + (arabic ? "Arabic/" : "Latin/") + SizeName(bytes);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [bytes, arabic](benchmark::State& state) {
                                     OpenBenchmark(state, "long_line.po",
                                                   LongLineCatalog(bytes, arabic));
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(iterations);
    }
    benchmark::RegisterBenchmark(("OpenManyReferences/" + SizeName(bytes)).c_str(),
                                 [bytes](benchmark::State& state) {
                                   OpenBenchmark(state, "references.po",
                                                 ManyReferencesCatalog(bytes));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  }
  struct Typing {
    const char* name;
    Shape shape;
  };
  for (const Typing& typing :
       {Typing{"LatinWord", Shape::kLatinWord}, Typing{"ArabicWord", Shape::kArabicWord},
        Typing{"ArabicProse", Shape::kArabicProse}}) {
    for (std::size_t chars : {std::size_t{200'000}, std::size_t{2'000'000}}) {
      const std::string name =
          std::string("Keystroke/") + typing.name + "/" + std::to_string(chars / 1000) + "K";
      benchmark::RegisterBenchmark(name.c_str(),
                                   [chars, shape = typing.shape](benchmark::State& state) {
                                     KeystrokeBenchmark(state, chars, shape);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(chars > 1'000'000 ? 5 : 20);
    }
  }
}

void PrintLongLineGoals(const std::map<std::string, double>& ms) {
  // Benchmarks of a fixed count are named with it: "Name/iterations:3".
  auto get = [&ms](const std::string& name) {
    for (const auto& [key, value] : ms)
      if (key == name || key.rfind(name + "/iterations:", 0) == 0) return value;
    return -1.0;
  };
  // A benchmark left out by a filter has no figure, and no line.
  auto below = [](const std::string& what, double value, double goal) {
    if (value < 0) return;
    std::printf("%-46s %9.2f ms   goal < %.0f ms  %s\n", what.c_str(), value, goal,
                value >= 0 && value < goal ? "met" : "MISSED");
  };
  // Ten times the size may take at most ten times as long, and a half more
  // for noise; anything quadratic takes a hundred times.
  auto linear = [](const std::string& what, double small, double large) {
    if (small < 0 || large < 0) return;
    const double ratio = small > 0 ? large / small : -1;
    std::printf("%-46s %9.1f x    goal <= 15 x (linear)  %s\n", what.c_str(), ratio,
                ratio >= 0 && ratio <= 15 ? "met" : "MISSED");
  };
  std::printf("\n");
  for (const char* shape : {"OpenLongLine/Latin/", "OpenLongLine/Arabic/", "OpenManyReferences/"}) {
    for (const char* size : {"1MB", "10MB"})
      below(std::string(shape) + size, get(std::string(shape) + size), 1000);
    linear(std::string(shape) + " 100 MB / 10 MB", get(std::string(shape) + "10MB"),
           get(std::string(shape) + "100MB"));
  }
  for (const char* shape :
       {"Keystroke/LatinWord/", "Keystroke/ArabicWord/", "Keystroke/ArabicProse/"}) {
    below(std::string(shape) + "200K", get(std::string(shape) + "200K"), 50);
    linear(std::string(shape) + " 2M / 200K", get(std::string(shape) + "200K"),
           get(std::string(shape) + "2000K"));
  }
}

void EndLongLineBenchmarks() { TheEditor().form.reset(); }

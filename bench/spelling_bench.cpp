// Spelling: the check of one typed word, a keystroke in a 200,000-character
// translation with checking on (beside the same keystroke with checking
// off), and the first whole-catalog pass over gcc's French catalog (beside
// opening it). Also prints how many words the rules leave out and how many
// the dictionary flags before and after them.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <cstdio>
#include <map>
#include <memory>

#include "4_session/editing_session.h"
#include "4_spelling/catalog_spelling.h"
#include "4_spelling/speller.h"
#include "4_spelling/word_rules.h"
#include "5_ui/form1.h"
#include "bench/bench_catalogs.h"
#include "bench/bench_editor.h"

namespace {

// The macro has to be a string literal, because it is joined to the file name at compile time.
const std::string kGccFrench = TRANSLATE_CATALOGS_DIR "/gcc-fr.po";

// The catalog is read on the first call and the result is kept for the whole run. Callers fetch it
// before their timing loop, so that reading the file is not counted in what they measure.
const SpellingTexts& GccTexts() {
  static const SpellingTexts texts = [] {
    EditingSession session;
    session.Open(kGccFrench);
    return TextsForSpelling(session);
  }();
  return texts;
}

// The distinct words of gcc's French translations, as they would be typed.
const std::vector<QString>& TypedWords() {
  static const std::vector<QString> words = [] {
    // The set answers whether a word was met before, and the list keeps the order of first
    // appearance, so each word is timed once per lap and in the order of the catalog.
    QSet<QString> seen;
    std::vector<QString> list;
    // WordsToCheck gets a default-constructed SourceWords here, so the entry's source text has no
    // part in choosing the words. PrintFlaggedWords does pass the source, and its counts can
    // differ for that reason.
    for (std::size_t slot = 0; slot < GccTexts().size(); ++slot)
      for (const std::string& bytes : GccTexts().Entry(slot).translations)
        for (const SpellWord& word : WordsToCheck(GccTexts().codec.Decode(bytes), SourceWords()))
          if (!seen.contains(word.word)) {
            seen.insert(word.word);
            list.push_back(word.word);
          }
    return list;
  }();
  return words;
}

// Each iteration a word the dictionary has not been asked about, as when the
// translator types one.
void CheckOfANewWord(benchmark::State& state) {
  std::unique_ptr<Speller> speller = Speller::Open(QStringLiteral("fr"));
  if (!speller) return state.SkipWithError("no French dictionary (hunspell-fr)");
  const std::vector<QString>& words = TypedWords();
  std::size_t next = 0;
  for (auto _ : state) {
    // Once every word has been asked about, the verdicts are all kept and another lap would
    // measure what CheckOfAKnownWord does. A newly opened speller starts without them, and the
    // timer is stopped while it loads.
    if (next == words.size()) {
      state.PauseTiming();
      speller = Speller::Open(QStringLiteral("fr"));
      next = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(speller->IsCorrect(words[next++]));
  }
}

// The same words once their verdicts are kept.
void CheckOfAKnownWord(benchmark::State& state) {
  std::unique_ptr<Speller> speller = Speller::Open(QStringLiteral("fr"));
  if (!speller) return state.SkipWithError("no French dictionary (hunspell-fr)");
  const std::vector<QString>& words = TypedWords();
  // An untimed round over the whole list, so that the loop below meets only words already asked
  // about.
  for (const QString& word : words) speller->IsCorrect(word);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(speller->IsCorrect(words[next]));
    next = (next + 1) % words.size();
  }
}

// The session is made and destroyed inside the iteration, so its teardown counts too. GoalReporter
// prints this figure as the baseline of FirstCatalogPass.
void OpenGccFrench(benchmark::State& state) {
  for (auto _ : state) {
    EditingSession session;
    session.Open(kGccFrench);
    benchmark::DoNotOptimize(session.EntryCount());
  }
}

void OpenFrenchDictionary(benchmark::State& state) {
  // The speller returned is a temporary that dies at the end of the statement, so the time covers
  // both loading the dictionary and freeing it.
  for (auto _ : state) benchmark::DoNotOptimize(Speller::Open(QStringLiteral("fr")));
}

// The first pass: a dictionary just opened, no verdict kept yet.
void FirstCatalogPass(benchmark::State& state) {
  const SpellingTexts& texts = GccTexts();
  std::uint64_t lookups = 0;
  for (auto _ : state) {
    // Loading the dictionary is kept out of the pass, since OpenFrenchDictionary measures it
    // alone. Speller and CatalogSpelling are new in every iteration, so no verdict carries over
    // from the one before.
    state.PauseTiming();
    std::shared_ptr<Speller> speller = Speller::Open(QStringLiteral("fr"));
    if (!speller) return state.SkipWithError("no French dictionary (hunspell-fr)");
    CatalogSpelling spelling;
    state.ResumeTiming();
    spelling.Start(texts, speller);
    // The time has to run until the pass is complete, not just until Start returns.
    spelling.Wait();
    // Read while this iteration's speller still exists; the counter reports the last iteration's
    // number.
    lookups = speller->DictionaryLookups();
  }
  state.counters["entries"] = static_cast<double>(texts.size());
  state.counters["lookups"] = static_cast<double>(lookups);
}

// The editor with a translation of 200,000 characters of `words` (and a
// misspelling every hundred words) in Text2.
struct Editor {
  std::unique_ptr<Form1> form;
  QString path;
};

Editor& TheEditor() {
  static Editor editor = [] {
    Editor e;
    e.form = StartBenchEditor([&path = e.path] { return path; }, MsgAnswer::kNo);
    return e;
  }();
  return editor;
}

std::string LongTranslation(const std::vector<std::string>& words, std::size_t chars) {
  std::string text;
  std::size_t length = 0;  // in characters, for Arabic's two bytes each
  // Words repeat in turn, and each hundredth gets "zq" appended. With the 11 French words, i = 99
  // picks 99 % 11 = 0 and gives "lezq"; i = 199 picks 1 and gives "compilateurzq". The loop stops
  // at the first word that reaches `chars`, so the text may run over by part of a word.
  for (std::size_t i = 0; length < chars; ++i) {
    const std::string word =
        (i % 100 == 99 ? words[i % words.size()] + "zq" : words[i % words.size()]) + " ";
    text += word;
    length += static_cast<std::size_t>(QString::fromStdString(word).size());
  }
  return text;
}

void KeystrokeWithSpelling(benchmark::State& state, const std::string& language, bool checking) {
  const std::vector<std::string> french = {"le",   "compilateur", "ne",      "peut",
                                           "pas",  "ouvrir",      "fichier", "source",
                                           "avec", "option",      "donnée"};
  const std::vector<std::string> arabic = {"الملف", "مفتوح",  "لا",   "يمكن",
                                           "فتح",   "الصورة", "طبقة", "جديدة"};
  const std::string translation = LongTranslation(language == "ar" ? arabic : french, 200'000);
  // Checking is switched by the header alone: with it on, the catalog has a Language line, and
  // with it off that line is left out. The translation is the same in both cases, so their
  // difference is the cost of checking.
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n" +
      (checking ? "\"Language: " + language + "\\n\"\n" : std::string());
  Editor& e = TheEditor();
  e.path = QString::fromStdString(WriteBenchFile(
      "keys.po", header + "\n#: a.c:1\nmsgid \"source\"\nmsgstr \"" + translation + "\"\n"));
  e.form->findChild<QAction*>("mnu_Open")->trigger();
  // Spelling work begun by opening the file must end before the loop, or the first keystrokes
  // would share their time with it. The events processed next deliver what it left queued.
  e.form->spelling().Wait();
  QApplication::processEvents();
  auto* text2 = e.form->findChild<QPlainTextEdit*>("Text2");
  text2->setFocus();
  // The text ends with a space, so the first letter typed begins a new word and the following ones
  // lengthen it: "e", "ee", "eee" and so on.
  text2->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  const QString letter = language == "ar" ? QString(QChar(0x0628)) : QStringLiteral("e");
  for (auto _ : state) {
    // The letter travels in the event's text and the key code stays unknown, so the same code
    // types in both scripts.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(text2, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(text2, &release);
    // Work the keystroke has queued, such as repainting, runs here and so belongs to the measured
    // time.
    QApplication::processEvents();
  }
  // Qt's count includes the final paragraph separator, so it is one more than the text's length,
  // letters typed included.
  state.counters["chars"] = static_cast<double>(text2->document()->characterCount());
}

// How many words of gcc's French translations the dictionary flags with no
// rule applied and with the rules.
void PrintFlaggedWords() {
  std::unique_ptr<Speller> speller = Speller::Open(QStringLiteral("fr"));
  if (!speller) return;
  const SpellingTexts& texts = GccTexts();
  long all = 0, all_flagged = 0, checked = 0, flagged = 0;
  QSet<QString> distinct_flagged;
  int entries_flagged = 0;
  for (std::size_t slot = 0; slot < texts.size(); ++slot) {
    const SpellingEntry entry = texts.Entry(slot);
    // The words of both the singular and the plural source are gathered first, because
    // WordsToCheck compares every translated form of the entry with them.
    SourceWords source(texts.codec.Decode(entry.source));
    source.Add(texts.codec.Decode(entry.source_plural));
    bool any = false;
    for (const std::string& bytes : entry.translations) {
      const QString text = texts.codec.Decode(bytes);
      for (const SpellWord& word : AllWords(text)) {
        ++all;
        // This asks about the bare string, while the count with the rules passes the whole
        // SpellWord.
        if (!speller->IsCorrect(word.word)) ++all_flagged;
      }
      for (const SpellWord& word : WordsToCheck(text, source)) {
        ++checked;
        if (speller->IsCorrect(word)) continue;
        ++flagged;
        any = true;
        distinct_flagged.insert(word.word);
      }
    }
    // Adds one at most, however many words of the entry were flagged.
    entries_flagged += any;
  }
  std::printf(
      "\ngcc-fr.po (%zu entries, dictionary %s):\n"
      "  without the rules: %ld words, %ld flagged\n"
      "  with the rules:    %ld words checked, %ld flagged (%lld distinct), in %d entries\n",
      texts.size(), speller->Tag().toUtf8().constData(), all, all_flagged, checked, flagged,
      static_cast<long long>(distinct_flagged.size()), entries_flagged);
}

// Prints the usual table and keeps each run's time in milliseconds, then compares those times with
// the goals once all benchmarks are done.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  GoalReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The adjusted time is per iteration in the run's own unit. Dividing by units per second and
    // multiplying by 1000 gives milliseconds: 250 µs becomes 250 / 1,000,000 * 1000 = 0.25.
    for (const Run& run : runs)
      ms_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The library appends settings to a name, so "FirstCatalogPass" is stored as
    // "FirstCatalogPass/iterations:3". Requiring the slash keeps a name from matching a longer one
    // that merely begins alike.
    auto get = [this](const std::string& name) {
      for (const auto& [key, value] : ms_)
        if (key == name || key.rfind(name + "/", 0) == 0) return value;
      // No such run, for instance when a filter left it out; `line` then prints -1 and MISSED.
      return -1.0;
    };
    auto line = [&](const char* what, const std::string& measured, const std::string& baseline,
                    double goal_ms) {
      // Only the measured value is held against the goal; the baseline is printed for comparison.
      const double value = get(measured), base = get(baseline);
      std::printf("%-44s %10.4f ms  (baseline %s %.4f ms)  goal <= %g ms  %s\n", what, value,
                  baseline.c_str(), base, goal_ms,
                  value >= 0 && value <= goal_ms ? "met" : "MISSED");
    };
    std::printf("\n");
    line("Check of one typed word", "CheckOfANewWord", "CheckOfAKnownWord", 1);
    line("Keystroke, 200K French, checking on", "Keystroke/French/200K/Checking",
         "Keystroke/French/200K/NotChecking", 50);
    line("Keystroke, 200K Arabic, checking on", "Keystroke/Arabic/200K/Checking",
         "Keystroke/Arabic/200K/NotChecking", 50);
    line("First whole-catalog pass, gcc-fr.po", "FirstCatalogPass", "OpenGccFrench", 1000);
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication is constructed, which is when Qt picks its platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::RegisterBenchmark("CheckOfANewWord", CheckOfANewWord)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("CheckOfAKnownWord", CheckOfAKnownWord)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("OpenFrenchDictionary", OpenFrenchDictionary)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("OpenGccFrench", OpenGccFrench)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("FirstCatalogPass", FirstCatalogPass)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  for (const char* language : {"fr", "ar"})
    for (bool checking : {false, true}) {
      const std::string name = std::string("Keystroke/") +
                               (std::string(language) == "ar" ? "Arabic" : "French") + "/200K/" +
                               (checking ? "Checking" : "NotChecking");
      // Captured by value, because the function runs from RunSpecifiedBenchmarks, when the loop
      // variables are gone. Copying the pointer is enough, as it points to a string literal.
      benchmark::RegisterBenchmark(name.c_str(),
                                   [language, checking](benchmark::State& state) {
                                     KeystrokeWithSpelling(state, language, checking);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(20);
    }
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintFlaggedWords();
  // The editor is a static and would outlive `app`; its widgets have to be destroyed while the
  // QApplication still exists.
  TheEditor().form.reset();
  benchmark::Shutdown();
  return 0;
}

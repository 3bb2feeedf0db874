// The main window's spelling: the dictionary of the catalog's language, the
// misspelled words underlined in the translation box and Edit > Next
// Misspelled.

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>

#include "3_catalog/catalog_language.h"
#include "4_spelling/dictionary_package.h"
#include "4_spelling/speller.h"
#include "5_ui/form1.h"
#include "5_ui/spelling_box.h"

void Form1::BuildSpelling(QMenu* edit) {
  spelling_box_ = new SpellingBox(Text2);
  // A word accepted here may have been the only misspelling of other entries.
  connect(spelling_box_, &SpellingBox::WordsAccepted, this, [this] {
    if (speller_) spelling_.Start(TextsForSpelling(session_), speller_);
  });
  QAction* next = edit->addAction(tr("Next &Misspelled"));
  next->setObjectName(QStringLiteral("mnu_nextmisspelled"));
  next->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
  connect(next, &QAction::triggered, this, &Form1::mnu_nextmisspelled_Click);
}

void Form1::StartSpelling(bool opened) {
  const Catalog& catalog = session_.catalog();
  const QString language =
      QString::fromStdString(CatalogLanguage(catalog.Layout().header, catalog.PoPath));
  if (dictionary_asked_ && LanguageTag::Parse(language).Name() == last_language_) {
    // The same language as before: its dictionary is open, or there is none.
    spelling_.Start(TextsForSpelling(session_), speller_);
    if (opened && !spelling_off_.isEmpty()) SaySpellingOff();
    return;
  }
  spelling_off_.clear();
  dictionary_asked_ = false;
  speller_.reset();
  spelling_box_->SetSpeller(nullptr);
  announce_ = opened;
  said_after_open_ = statusBar()->currentMessage();
  spelling_.Start(TextsForSpelling(session_), language,
                  [this, language](std::shared_ptr<Speller> speller) {
                    SpellerOpened(language, std::move(speller));
                  });
}

void Form1::SpellerOpened(const QString& language, std::shared_ptr<Speller> speller) {
  last_language_ = LanguageTag::Parse(language).Name();
  dictionary_asked_ = true;
  speller_ = speller;
  spelling_box_->SetSpeller(speller_);
  if (speller_) return;
  const QString package = DictionaryPackage(language);
  if (language.isEmpty())
    spelling_off_ = tr("Spelling is not checked: the catalog names no language");
  else if (package.isEmpty())
    spelling_off_ = tr("Spelling is not checked: no dictionary for %1 is installed").arg(language);
  else
    spelling_off_ =
        tr("Spelling is not checked: no dictionary for %1 is installed (Debian package %2)")
            .arg(language, package);
  // Said beside what Open said, unless the status bar has moved on since;
  // Next Misspelled says it again.
  if (announce_ && statusBar()->currentMessage() == said_after_open_) SaySpellingOff();
}

void Form1::SaySpellingOff() {
  const QString said = statusBar()->currentMessage();
  statusBar()->showMessage(said.isEmpty() ? spelling_off_ : said + "; " + spelling_off_);
}

void Form1::ShowSpellingSource(const ShownEntry& entry) {
  SourceWords source(entry.msgid);
  if (entry.slot >= 0 && entry.slot < session_.EntryCount()) {
    // A plural entry's forms repeat words of both its source texts.
    const SpellingEntry texts = EntryForSpelling(session_, entry.slot);
    if (!texts.source_plural.empty()) {
      source.Add(session_.codec().Decode(texts.source));
      source.Add(session_.codec().Decode(texts.source_plural));
    }
  }
  spelling_box_->SetSource(std::move(source));
}

void Form1::SpellingChanged(int slot) {
  if (slot >= 0 && slot < session_.EntryCount())
    spelling_.Update(slot, EntryForSpelling(session_, slot));
}

void Form1::mnu_nextmisspelled_Click() {
  // The first pass takes under a second; the translator who asks waits for it.
  spelling_.Wait();
  if (!spelling_off_.isEmpty()) return statusBar()->showMessage(spelling_off_);
  const int slot = spelling_.NextMisspelled(session_.ShownSlot().value_or(-1));
  if (slot < 0) return statusBar()->showMessage(tr("No misspelled words"));
  SelectEntry(slot);
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "4_spelling/word_rules.h"

struct str_enchant_broker;
struct str_enchant_dict;

// One language's spelling dictionary, through Enchant: whatever dictionary
// Enchant serves for it (hunspell, aspell, hspell...), with the translator's
// own word list, which Enchant keeps in ~/.config/enchant (under
// $XDG_CONFIG_HOME when set) and creates as soon as a dictionary is used.
//
// Every verdict is kept per distinct word, so that a text is checked at the
// cost of a lookup per word once its words have been seen; adding or ignoring
// a word forgets them all. Safe to use from several threads at once.
class Speller {
 public:
  // Enchant's dictionary for `language` ("fr", "pt_BR", "fr_FR.UTF-8",
  // "sr@latin"): the one for the language and country, else the one for the
  // language alone, else any of the language's countries. nullptr when
  // Enchant has none or `language` is empty.
  static std::unique_ptr<Speller> Open(const QString& language);
  // Open, once per language for the life of the process: loading a
  // dictionary takes up to a fifth of a second and tens of megabytes, and
  // every window and Open of the same language shares it, its ignored words
  // included. nullptr when Open gives none.
  static std::shared_ptr<Speller> Shared(const QString& language);
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // The tag of the dictionary in use ("fr", "en_US").
  QString Tag() const { return tag_; }

  // True when the dictionary, the translator's word list or this session's
  // ignored words accept `word`. An empty word is correct.
  bool IsCorrect(const QString& word);
  // IsCorrect for a word of a text: also correct when it has parts
  // (SpellWord::parts) and each of them is.
  bool IsCorrect(const SpellWord& word);
  // At most `most` replacements for `word`, best first.
  QStringList Suggestions(const QString& word, int most = 5);
  // Adds `word` to the translator's own word list, for good.
  void AddToDictionary(const QString& word);
  // Accepts `word` until the program ends.
  void IgnoreAll(const QString& word);

  // Changes whenever Add or Ignore has made verdicts given before stale.
  std::uint64_t Generation() const { return generation_.load(); }
  // How many times the dictionary itself was asked, for measuring the cache.
  std::uint64_t DictionaryLookups() const { return lookups_.load(); }

 private:
  Speller(str_enchant_broker* broker, str_enchant_dict* dict, QString tag);

  mutable std::mutex mutex_;
  str_enchant_broker* broker_;
  str_enchant_dict* dict_;
  QString tag_;
  QHash<QString, bool> verdicts_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> lookups_{0};
};

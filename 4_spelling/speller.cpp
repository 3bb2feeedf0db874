/*
 * Opens an Enchant dictionary for a language and answers whether words are spelled right,
 * remembering each answer. Open chooses a tag and hands the broker and dictionary to a Speller,
 * which owns both until it is destroyed; Shared keeps one result per language string. Within a
 * Speller, one mutex guards both the dictionary handle and the remembered verdicts.
 */
#include "4_spelling/speller.h"

#include <QByteArray>
#include <map>

#include "4_spelling/dictionary_package.h"
#include "4_spelling/enchant_library.h"

namespace {

// Enchant hands back the untyped pointer given to enchant_broker_list_dicts, so the cast must
// match the QStringList that ChooseTag passes.
void CollectTag(const char* tag, const char*, const char*, const char*, void* tags) {
  static_cast<QStringList*>(tags)->append(QString::fromUtf8(tag));
}

// The tag to ask Enchant for: the language and country, else the language,
// else the language in any country, the language's own country first
// ("fr_FR" for "fr"), then "en_US" style ones in list order.
QString ChooseTag(EnchantBroker* broker, const LanguageTag& wanted) {
  const QString full = wanted.Name();
  if (en::enchant_broker_dict_exists(broker, full.toUtf8().constData())) return full;
  if (en::enchant_broker_dict_exists(broker, wanted.language.toUtf8().constData()))
    return wanted.language;
  QStringList tags;
  en::enchant_broker_list_dicts(broker, CollectTag, &tags);
  // Sorting makes the pick independent of Enchant's listing order: with only en_GB and en_US
  // there, "en" finds no "en_EN" and gets "en_GB".
  tags.sort();
  const QString own = wanted.language + u'_' + wanted.language.toUpper();
  if (tags.contains(own)) return own;
  for (const QString& tag : tags)
    if (LanguageTag::Parse(tag).language == wanted.language) return tag;
  return QString();
}

}  // namespace

std::unique_ptr<Speller> Speller::Open(const QString& language) {
  const LanguageTag wanted = LanguageTag::Parse(language);
  // Without Enchant there is no dictionary to offer.
  if (wanted.language.isEmpty() || !en::Load()) return nullptr;
  EnchantBroker* broker = en::enchant_broker_init();
  if (!broker) return nullptr;
  const QString tag = ChooseTag(broker, wanted);
  EnchantDict* dict =
      tag.isEmpty() ? nullptr : en::enchant_broker_request_dict(broker, tag.toUtf8().constData());
  // No Speller has taken the broker over yet, so it must be freed here.
  if (!dict) {
    en::enchant_broker_free(broker);
    return nullptr;
  }
  return std::unique_ptr<Speller>(new Speller(broker, dict, tag));
}

std::shared_ptr<Speller> Speller::Shared(const QString& language) {
  static std::mutex mutex;
  // Never destroyed: spellers may still be in use on worker threads at exit.
  static auto* spellers = new std::map<QString, std::shared_ptr<Speller>>();
  // Held while the dictionary loads, so that a second caller for the same language waits for that
  // Speller instead of loading another.
  const std::lock_guard lock(mutex);
  const auto found = spellers->find(language);
  if (found != spellers->end()) return found->second;
  std::shared_ptr<Speller> speller{Open(language)};
  // A null result is stored too, so a language without a dictionary is not looked for again.
  spellers->emplace(language, speller);
  return speller;
}

Speller::Speller(EnchantBroker* broker, EnchantDict* dict, QString tag)
    : broker_(broker), dict_(dict), tag_(std::move(tag)) {}

Speller::~Speller() {
  // The dictionary belongs to the broker, so it must be released first.
  en::enchant_broker_free_dict(broker_, dict_);
  en::enchant_broker_free(broker_);
}

bool Speller::IsCorrect(const QString& word) {
  if (word.isEmpty()) return true;
  const std::lock_guard lock(mutex_);
  if (const auto found = verdicts_.constFind(word); found != verdicts_.constEnd()) return *found;
  const QByteArray utf8 = word.toUtf8();
  ++lookups_;
  // Enchant takes the length in bytes and returns 0 for an accepted word; any other result, an
  // error included, counts as a misspelling.
  const bool correct = en::enchant_dict_check(dict_, utf8.constData(), utf8.size()) == 0;
  verdicts_.insert(word, correct);
  return correct;
}

// Takes no lock itself: the calls below each lock the mutex, which is not recursive.
// "non_installation" passes when "noninstallation" is accepted, or else both "non" and
// "installation" are.
bool Speller::IsCorrect(const SpellWord& word) {
  if (IsCorrect(word.word)) return true;
  if (word.parts.isEmpty()) return false;
  for (const QString& part : word.parts)
    if (!IsCorrect(part)) return false;
  return true;
}

QStringList Speller::Suggestions(const QString& word, int most) {
  QStringList suggestions;
  if (word.isEmpty() || most <= 0) return suggestions;
  const QByteArray utf8 = word.toUtf8();
  const std::lock_guard lock(mutex_);
  size_t count = 0;
  char** list = en::enchant_dict_suggest(dict_, utf8.constData(), utf8.size(), &count);
  for (size_t i = 0; i < count && suggestions.size() < most; ++i)
    suggestions.append(QString::fromUtf8(list[i]));
  // The whole list is freed, even when only the first `most` entries were copied.
  if (list) en::enchant_dict_free_string_list(dict_, list);
  return suggestions;
}

void Speller::AddToDictionary(const QString& word) {
  const QByteArray utf8 = word.toUtf8();
  const std::lock_guard lock(mutex_);
  en::enchant_dict_add(dict_, utf8.constData(), utf8.size());
  // Cleared before the generation changes, so whoever sees the new number and asks again gets a
  // fresh verdict.
  verdicts_.clear();
  ++generation_;
}

void Speller::IgnoreAll(const QString& word) {
  const QByteArray utf8 = word.toUtf8();
  const std::lock_guard lock(mutex_);
  // Goes to Enchant's session list, not the saved one, and holds for everyone sharing this
  // Speller.
  en::enchant_dict_add_to_session(dict_, utf8.constData(), utf8.size());
  verdicts_.clear();
  ++generation_;
}

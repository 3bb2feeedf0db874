#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Whether a source has a translation in the languages a lookup asks for,
// remembered per source so that ranking similar sources asks the store once
// each. Asking with other languages forgets every verdict; so does Clear,
// which the store calls when translations may have come.
class TranslatedVerdicts {
 public:
  // The verdict on `source` for `languages`; `ask()` gives it when none is
  // remembered. What `ask` throws passes through, and nothing is remembered.
  template <typename Ask>
  bool Get(std::int64_t source, const std::vector<std::string>& languages, Ask&& ask) {
    if (languages != languages_) {
      verdicts_.clear();
      languages_ = languages;
    }
    if (const auto found = verdicts_.find(source); found != verdicts_.end()) return found->second;
    const bool translated = ask();
    verdicts_.emplace(source, translated);
    return translated;
  }

  void Clear() { verdicts_.clear(); }

 private:
  std::vector<std::string> languages_;
  std::unordered_map<std::int64_t, bool> verdicts_;
};

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A memory's source texts held in memory, to find the ones most like a query
// by Similarity (similarity.h) without scoring each: the score has an upper
// bound from the lengths, the shared words and the characters each text
// holds, so that only sources whose bound can still beat what was found are
// scored. Every score it gives is Similarity's own.
//
// Lookups change nothing in the index (their working space is the caller's
// Scratch), so that several threads may look up in one index at once while
// none adds to it.
class SourceIndex {
 public:
  struct Hit {
    std::int64_t id = 0;
    int score = 0;
  };

  // The working space of one thread's lookups, kept from one lookup to the
  // next to spare allocations.
  class Scratch {
   private:
    friend class SourceIndex;
    std::vector<std::uint32_t> shared;  // words each source shares with the query
    std::vector<std::uint32_t> touched;
    std::vector<std::vector<std::uint32_t>> by_bound;
  };

  // Adds the source `id` with this msgid. Ids grow from call to call.
  void Add(std::int64_t id, std::string_view msgid);
  void Clear();
  // The last id added, 0 when none was.
  std::int64_t LastId() const { return ids_.empty() ? 0 : ids_.back(); }
  std::size_t size() const { return ids_.size(); }

  // The sources most like `msgid` that `accept` takes, at most `limit`, best
  // first. Among sources sharing a word with `msgid` they are the best by
  // score; a source sharing none is among them when it scores at least the
  // best of those plus one, or at least `complete_from`: so the best source
  // is always the first, and none that reaches `complete_from` is left out.
  // Sources scoring below `least` are left out. `accept` is asked only of
  // sources that would be given. Works in `scratch`, which no other thread
  // may use meanwhile.
  std::vector<Hit> Best(std::string_view msgid, int limit, int complete_from, int least,
                        const std::function<bool(std::int64_t)>& accept, Scratch& scratch) const;

 private:
  static constexpr std::size_t kBuckets = 64;    // of the character counts
  static constexpr std::size_t kLengths = 1024;  // length groups; longer in the last
  struct Query;

  int Score(std::uint32_t source, const Query& query, std::uint32_t shared, int floor) const;
  std::string_view Text(std::uint32_t source) const;

  std::vector<std::int64_t> ids_;
  std::string texts_;                   // the msgids one after another
  std::vector<std::uint32_t> text_at_;  // where each begins; one more at the end
  std::vector<std::uint32_t> lengths_;  // in code points
  std::vector<std::uint32_t> word_counts_;
  std::vector<std::uint8_t> ascii_;
  std::vector<std::uint8_t> counts_;    // kBuckets saturated counts of characters per source
  std::vector<std::uint32_t> counted_;  // the sum of each source's counts
  std::unordered_map<std::string, std::uint32_t> word_ids_;
  // For each word, the sources holding it with how often they do.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> postings_;
  std::vector<std::vector<std::uint32_t>> by_length_;
};

/*
 * Finds the stored texts most like a query while computing few edit distances. Add files each text
 * under its length, its words and its bucketed character counts, all by the text's position in
 * parallel vectors. Best first gathers the sources sharing a word with the query and tries them
 * from the highest possible score down, then searches the rest outward from the query's own
 * length. Both passes go through Score, which rejects a source by cheap bounds before it measures
 * a distance. The worst score still worth keeping rises as hits come in, and ends each pass early.
 */
#include "4_memory/source_index.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "4_memory/similarity.h"

namespace {

// Keeps the top 6 bits of a 32-bit product, so the result is 0 to 63 and fits the 64 counters.
// Different characters may share a bucket; that can only hide a difference between two texts, so
// bounds built on the counts still hold.
std::size_t Bucket(char32_t c) { return (static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 26; }

// A text that passes has one byte per code point, so its bytes can stand for its characters
// without conversion.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

std::u32string CharsOf(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
}

// Counts of characters by bucket, saturated alike on both sides so that
// their difference never exceeds the true one.
template <typename Chars>
std::array<std::uint8_t, 64> CountsOf(const Chars& chars) {
  std::array<std::uint32_t, 64> counts{};
  for (const auto c : chars) ++counts[Bucket(static_cast<char32_t>(c))];
  // Counts of 300 and 260 both become 255 and differ by 0 instead of 40: the bound gets weaker but
  // not wrong.
  std::array<std::uint8_t, 64> saturated{};
  for (std::size_t i = 0; i < counts.size(); ++i)
    saturated[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(counts[i], 255));
  return saturated;
}

// Sums the saturated counts, not the text's length, because Score combines this sum with
// differences of the same saturated counts. It is at most 64 * 255 = 16320.
std::uint32_t Counted(const std::array<std::uint8_t, 64>& counts) {
  std::uint32_t sum = 0;
  for (const std::uint8_t count : counts) sum += count;
  return sum;
}

}  // namespace

// The query prepared once for all its comparisons. Members are initialised in the order they are
// declared, so `chars` must stay ahead of `counts` and `distance`, and `counts` ahead of
// `counted`. Best fills in `words` afterwards.
struct SourceIndex::Query {
  explicit Query(std::string_view msgid)
      : text(msgid),
        chars(CharsOf(msgid)),
        counts(CountsOf(chars)),
        counted(Counted(counts)),
        distance(chars) {}
  std::string text;
  std::u32string chars;
  std::array<std::uint8_t, 64> counts;
  std::uint32_t counted;
  EditDistanceFrom distance;
  std::size_t words = 0;
};

// Every per-source vector grows by one entry here (counts_ by kBuckets), so one position finds a
// source in all of them. That position, not the id, is what postings_ and by_length_ hold.
void SourceIndex::Add(std::int64_t id, std::string_view msgid) {
  const auto source = static_cast<std::uint32_t>(ids_.size());
  ids_.push_back(id);
  // The leading 0 lets Text read entry `source + 1` for the last source too: adding "ab" and "cde"
  // gives 0, 2, 5.
  if (text_at_.empty()) text_at_.push_back(0);
  texts_.append(msgid);
  text_at_.push_back(static_cast<std::uint32_t>(texts_.size()));
  const bool ascii = IsAscii(msgid);
  ascii_.push_back(ascii);
  std::array<std::uint8_t, 64> counts{};
  if (ascii) {
    lengths_.push_back(static_cast<std::uint32_t>(msgid.size()));
    counts = CountsOf(msgid);
  } else {
    const std::u32string chars = CharsOf(msgid);
    lengths_.push_back(static_cast<std::uint32_t>(chars.size()));
    counts = CountsOf(chars);
  }
  counts_.insert(counts_.end(), counts.begin(), counts.end());
  counted_.push_back(Counted(counts));
  std::vector<std::string> words = SourceWords(msgid);
  word_counts_.push_back(static_cast<std::uint32_t>(words.size()));
  std::sort(words.begin(), words.end());
  // Sorting put equal words side by side, so each run becomes one posting with its length as the
  // count: "the cat the" gives cat 1 and the 2.
  for (std::size_t i = 0; i < words.size();) {
    std::size_t j = i;
    while (j < words.size() && words[j] == words[i]) ++j;
    // A new word gets the next free place in postings_, which must then grow at once to keep the
    // two in step.
    const auto [it, added] =
        word_ids_.try_emplace(words[i], static_cast<std::uint32_t>(postings_.size()));
    if (added) postings_.emplace_back();
    postings_[it->second].emplace_back(source, static_cast<std::uint32_t>(j - i));
    i = j;
  }
  // Group 1023 takes every text of 1023 characters or more; the others hold one length each.
  if (by_length_.empty()) by_length_.resize(kLengths);
  by_length_[std::min<std::size_t>(lengths_.back(), kLengths - 1)].push_back(source);
}

void SourceIndex::Clear() { *this = SourceIndex(); }

// The view points into texts_, so the next Add may invalidate it.
std::string_view SourceIndex::Text(std::uint32_t source) const {
  return std::string_view(texts_.data() + text_at_[source],
                          text_at_[source + 1] - text_at_[source]);
}

// Returns the score when it reaches `floor`, else -1. The tests run from cheapest to dearest, and
// each replaces the unknown distance by a lower bound, which gives an upper bound of the score.
int SourceIndex::Score(std::uint32_t source, const Query& query, std::uint32_t shared_words,
                       int floor) const {
  const std::size_t length = lengths_[source];
  const std::size_t longer = std::max(length, query.chars.size());
  const std::size_t shorter = std::min(length, query.chars.size());
  const std::size_t shared = shared_words;
  const std::size_t all_words = query.words + word_counts_[source];
  // Lengths and word counts are compared first, so that the texts themselves are read only when
  // they could be equal.
  if (length == query.chars.size() && shared == query.words && shared == word_counts_[source] &&
      query.text == Text(source))
    return 100;
  if (ScoreFromParts(longer - shorter, longer, shared, all_words) < floor) return -1;
  // Characters one text holds more often than the other must each be
  // inserted, deleted or substituted.
  const std::uint8_t* counts = counts_.data() + static_cast<std::size_t>(source) * kBuckets;
  int spread = 0;  // the sum of the differences' sizes
  for (std::size_t i = 0; i < kBuckets; ++i)
    spread += std::abs(int{query.counts[i]} - int{counts[i]});
  const int surplus = static_cast<int>(query.counted) - static_cast<int>(counted_[source]);
  // `spread` is more + fewer and `surplus` is more - fewer, so both divisions are exact. With a, b
  // and c in separate buckets, query "aab" and source "abcc" give spread 3 and surplus -1, so more
  // is 1 and fewer is 2.
  const auto more = static_cast<std::size_t>((spread + surplus) / 2);
  const auto fewer = static_cast<std::size_t>((spread - surplus) / 2);
  // One substitution can mend a surplus and a lack together, so the larger of the two is the
  // bound, not their sum.
  const std::size_t at_least = std::max({longer - shorter, more, fewer});
  if (ScoreFromParts(at_least, longer, shared, all_words) < floor) return -1;
  std::size_t limit = at_least;  // the score falls as the distance grows
  // Binary search for the largest distance that still reaches `floor`. `limit` always reaches it
  // and `over` never does; `over` starts one past the longest possible distance. The result lets
  // the distance computation give up early.
  for (std::size_t over = longer + 1; over - limit > 1;) {
    const std::size_t middle = limit + (over - limit) / 2;
    (ScoreFromParts(middle, longer, shared, all_words) >= floor ? limit : over) = middle;
  }
  const std::size_t distance = ascii_[source] ? query.distance.To(Text(source), limit)
                                              : query.distance.To(CharsOf(Text(source)), limit);
  if (distance > limit) return -1;
  return ScoreFromParts(distance, longer, shared, all_words);
}

// An empty index or a limit of 0 or less gives no hits, which also ensures that by_length_ has its
// groups below.
std::vector<SourceIndex::Hit> SourceIndex::Best(std::string_view msgid, int limit,
                                                int complete_from, int least,
                                                const std::function<bool(std::int64_t)>& accept,
                                                Scratch& scratch) const {
  if (limit <= 0 || ids_.empty()) return {};
  Query query(msgid);
  std::vector<std::string> words = SourceWords(msgid);
  query.words = words.size();
  std::sort(words.begin(), words.end());

  std::vector<std::uint32_t>& sharing = scratch.shared;
  std::vector<std::uint32_t>& touched = scratch.touched;
  std::vector<std::vector<std::uint32_t>>& by_bound = scratch.by_bound;
  // Zeroes only what the last lookup touched instead of the whole vector. This must come before
  // the resize, as those positions belong to the old size.
  for (const std::uint32_t source : touched) sharing[source] = 0;
  touched.clear();
  sharing.resize(ids_.size(), 0);
  for (std::size_t i = 0; i < words.size();) {
    std::size_t j = i;
    while (j < words.size() && words[j] == words[i]) ++j;
    const auto found = word_ids_.find(words[i]);
    if (found != word_ids_.end()) {
      const auto times = static_cast<std::uint32_t>(j - i);
      for (const auto& [source, count] : postings_[found->second]) {
        // A posting's count is at least 1, so a zero here means the source is met for the first
        // time and enters `touched` once.
        if (sharing[source] == 0) touched.push_back(source);
        // A word twice in the query and three times in the source is shared twice.
        sharing[source] += std::min(times, count);
      }
    }
    i = j;
  }

  std::vector<Hit> top;  // a heap, the lowest score first
  // The score a newcomer must beat. With limit 2 and least 50 it is 49 while a place is free; once
  // 80 and 65 are kept it is 65.
  auto lowest = [&] {
    return static_cast<int>(top.size()) < limit ? least - 1
                                                : std::max(least - 1, top.front().score);
  };
  auto higher = [](const Hit& a, const Hit& b) { return a.score > b.score; };
  auto offer = [&](std::uint32_t source, int floor) {
    const int score = Score(source, query, sharing[source], floor);
    // `accept` comes after the score, so a source that falls short costs no call.
    if (score < floor || !accept(ids_[source])) return;
    if (static_cast<int>(top.size()) == limit) {
      std::pop_heap(top.begin(), top.end(), higher);
      top.pop_back();
    }
    top.push_back({ids_[source], score});
    std::push_heap(top.begin(), top.end(), higher);
  };

  // Sources sharing a word, by their bound from length and shared words,
  // highest first, until the bound cannot beat the lowest of those kept.
  by_bound.resize(101);
  // One list for each bound from 0 to 100; clearing them keeps their memory for the next lookup.
  for (auto& sources : by_bound) sources.clear();
  for (const std::uint32_t source : touched) {
    const std::size_t length = lengths_[source];
    const std::size_t longer = std::max(length, query.chars.size());
    const std::size_t difference = longer - std::min(length, query.chars.size());
    const std::size_t shared = sharing[source];
    // ScoreFromParts stops at 99, so a source that may be identical needs its 100 here. Score then
    // compares the texts.
    const int bound =
        difference == 0 && shared == query.words && shared == word_counts_[source]
            ? 100
            : ScoreFromParts(difference, longer, shared, query.words + word_counts_[source]);
    by_bound[static_cast<std::size_t>(bound)].push_back(source);
  }
  int best = 0;
  for (int bound = 100; bound >= 0 && bound > lowest(); --bound) {
    for (const std::uint32_t source : by_bound[static_cast<std::size_t>(bound)]) {
      // Each hit may raise the lowest score, so the rest of a list can become useless halfway
      // through.
      if (bound <= lowest()) break;
      offer(source, lowest() + 1);
    }
  }
  for (const Hit& hit : top) best = std::max(best, hit.score);

  // Sources sharing no word score by their characters alone, and only those
  // whose length is near enough can reach what is still wanted.
  const int wanted = std::max({std::min(best + 1, complete_from), lowest() + 1, 1});
  const std::size_t length = query.chars.size();
  // Bounds a whole length group. With no shared word the word part is 0 whatever the word count,
  // so 1 stands for any. For a query of 10 characters with words and `wanted` 42, length 9 can
  // reach 45 and is scanned, while length 8 reaches 40 and is not.
  auto reachable = [&](std::size_t other) {
    const std::size_t longer = std::max(other, length);
    const std::size_t difference = longer - std::min(other, length);
    // Without words on either side the characters count twice.
    return ScoreFromParts(difference, longer, 0, query.words == 0 ? 0 : 1) >= wanted;
  };
  auto scan = [&](std::size_t group) {
    // Sources with a shared word had their turn in the first pass; offering them again could list
    // them twice.
    for (const std::uint32_t source : by_length_[group])
      if (sharing[source] == 0) offer(source, std::max(wanted, lowest() + 1));
  };
  // Goes down from the query's length and stops at the first group out of reach, as shorter ones
  // are further off still. The last group is scanned regardless, since it mixes lengths. Group 0
  // ends the loop explicitly because the unsigned counter would wrap.
  for (std::size_t group = std::min(length, kLengths - 1);; --group) {
    if (!reachable(group) && group < kLengths - 1) break;
    scan(group);
    if (group == 0) break;
  }
  for (std::size_t group = std::min(length, kLengths - 1) + 1;
       group < kLengths && (reachable(group) || group == kLengths - 1); ++group)
    scan(group);

  // The heap's comparison puts higher scores first when used for sorting; the order among equal
  // scores is not fixed.
  std::sort(top.begin(), top.end(), higher);
  return top;
}

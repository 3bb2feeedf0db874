#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One text per slot, as many slots as the file needs; a slot without content
// holds the empty text. Multi-line texts hold their lines joined by CR LF.
// Access slots with .at(), which throws std::out_of_range past the last one.
//
// The reader fills a table with the places of its texts in the text read
// (its source, the PoText of the Catalog that holds the table); a slot's own
// string is made the first time the slot is looked at, so that reading a
// file makes no string per entry. Looking at a slot may therefore change the
// table's insides: a table is not to be used from two threads at once.
//
// The table also remembers which slots may have been written since the
// reader filled it: every slot that non-const access was given to (at,
// operator[], back, a non-const iterator), and every slot at once after an
// assignment of the whole table. Saving compares only those with the text as
// read, so that an unedited save costs no more than a copy of the text.
// Const access marks nothing.
class CatalogTable {
 public:
  // How a slot's text is made from its place in the source.
  enum class Kind : std::uint8_t {
    kPlain,       // the bytes as they stand
    kPieces,      // a value: its quoted pieces less their quotes, joined by CR LF
    kReferences,  // the reference lines ("#:") among the lines, joined by CR LF
  };

  template <bool kConst>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<kConst, const std::string&, std::string&>;
    using pointer = std::conditional_t<kConst, const std::string*, std::string*>;
    using Table = std::conditional_t<kConst, const CatalogTable, CatalogTable>;

    Iterator() = default;
    Iterator(Table* table, std::size_t slot) : table_(table), slot_(slot) {}
    reference operator*() const { return table_->Text(slot_); }
    pointer operator->() const { return &table_->Text(slot_); }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iterator& operator++() { return ++slot_, *this; }
    Iterator operator++(int) { return Iterator(table_, slot_++); }
    Iterator& operator--() { return --slot_, *this; }
    Iterator operator--(int) { return Iterator(table_, slot_--); }
    Iterator& operator+=(difference_type n) { return slot_ += static_cast<std::size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return slot_ -= static_cast<std::size_t>(n), *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.slot_) - static_cast<difference_type>(b.slot_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.slot_ <=> b.slot_; }

   private:
    Table* table_ = nullptr;
    std::size_t slot_ = 0;
  };

  using value_type = std::string;
  using size_type = std::size_t;
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  CatalogTable() = default;
  CatalogTable(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) Append(text);
  }
  // A copy reads its slots from the same source as the original; the Catalog
  // that holds it gives it its own (see Catalog).
  CatalogTable(const CatalogTable&) = default;
  CatalogTable(CatalogTable&&) noexcept = default;
  // A table put in place of another may hold anything: every slot counts as
  // written. Slots not yet made from another source are made first.
  CatalogTable& operator=(const CatalogTable& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  CatalogTable& operator=(CatalogTable&& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  CatalogTable& operator=(std::initializer_list<std::string> texts) {
    slots_.clear();
    texts_.clear();
    has_places_ = false;
    for (const std::string& text : texts) Append(text);
    MarkAll();
    return *this;
  }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  const std::string& at(std::size_t slot) const {
    Check(slot);
    return Text(slot);
  }
  const std::string& operator[](std::size_t slot) const { return Text(slot); }
  const std::string& back() const { return Text(slots_.size() - 1); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, slots_.size()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Non-const access marks the slot (or, for iterators, every slot).
  std::string& at(std::size_t slot) {
    Check(slot);
    Mark(slot);
    return Text(slot);
  }
  std::string& operator[](std::size_t slot) {
    Mark(slot);
    return Text(slot);
  }
  std::string& back() {
    Mark(slots_.size() - 1);
    return Text(slots_.size() - 1);
  }
  iterator begin() {
    MarkAll();
    return iterator(this, 0);
  }
  iterator end() {
    MarkAll();
    return iterator(this, slots_.size());
  }

  // The text of `slot` without making a string of it where it stands as one
  // piece in the source. Valid until the table or the source changes.
  std::string_view View(std::size_t slot) const;

  // A new last slot. It counts as written unless the reader clears the marks.
  void push_back(std::string text) {
    Append(std::move(text));
    Mark(slots_.size() - 1);
  }
  template <typename... Args>
  std::string& emplace_back(Args&&... args) {
    Append(std::string(std::forward<Args>(args)...));
    Mark(slots_.size() - 1);
    return texts_.back();
  }
  // A new last slot whose text is made from the bytes [begin, end) of the
  // source, as `kind` says, when it is first looked at. For the reader. All
  // the places of a table are of one kind (its slots are all of one field):
  // a place of another kind than those before it throws std::logic_error.
  void AppendSpan(std::uint32_t begin, std::uint32_t end, Kind kind) {
    if (kind != kind_ || !has_places_) SetKind(kind);
    slots_.push_back({begin, end});
  }
  // For a text read in parts, whose tables are joined at once on several
  // threads: GrowForSpans makes room for `n` slots of `kind`, which SetSpans
  // then fills with the slots of `other` from slot `at` on. `other` must hold
  // only slots AppendSpan made with `kind`, over the same source, and the
  // calls of SetSpans must fill distinct slots.
  void GrowForSpans(std::size_t n, Kind kind) {
    if (kind != kind_ || !has_places_) SetKind(kind);
    slots_.resize(n);
  }
  void SetSpans(std::size_t at, const CatalogTable& other) {
    std::copy(other.slots_.begin(), other.slots_.end(), slots_.begin() + static_cast<long>(at));
  }
  void reserve(std::size_t n) { slots_.reserve(n); }
  void resize(std::size_t n) {
    while (slots_.size() > n) slots_.pop_back();
    while (slots_.size() < n) Append(std::string());
    MarkAll();
  }
  void clear() {
    slots_.clear();
    texts_.clear();
    has_places_ = false;
    ClearMarks();
  }

  // The text the slots' places refer to. The Catalog that holds the table
  // sets it to its PoText.
  void SetSource(const std::string* source) { source_ = source; }

  // Forgets every mark: the slots hold what the text says. Only the reader
  // calls it, once it filled the table.
  void ClearMarks() {
    all_marked_ = false;
    marked_.clear();
    marked_list_.clear();
  }

  // True when `slot` may have been written since the marks were cleared.
  bool Marked(std::size_t slot) const {
    return all_marked_ || (slot < marked_.size() && marked_[slot]);
  }

  // Calls `each(std::size_t slot)` for every marked slot below size(), each
  // once, in ascending order.
  template <typename Each>
  void ForEachMarked(Each each) const {
    if (all_marked_) {
      for (std::size_t s = 0; s < slots_.size(); ++s) each(s);
      return;
    }
    std::vector<std::uint32_t> marked = marked_list_;
    std::sort(marked.begin(), marked.end());
    for (const std::uint32_t s : marked)
      if (s < slots_.size()) each(static_cast<std::size_t>(s));
  }

  friend bool operator==(const CatalogTable& a, const CatalogTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t s = 0; s < a.size(); ++s)
      if (a.View(s) != b.View(s)) return false;
    return true;
  }

 private:
  // Eight bytes, as the reader fills a slot of four tables for every entry:
  // the place [begin, end) in the source while the slot has no string of its
  // own; once it has one, `end` is kMade and `begin` its index in texts_.
  struct Slot {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool Made() const { return end == kMade; }
  };
  // No place ends here: a text holds fewer bytes than that.
  static constexpr std::uint32_t kMade = UINT32_MAX;

  void Check(std::size_t slot) const {
    if (slot >= slots_.size())
      throw std::out_of_range("no table slot " + std::to_string(slot) + " of " +
                              std::to_string(slots_.size()));
  }
  void Append(std::string text) {
    texts_.push_back(std::move(text));
    slots_.push_back({static_cast<std::uint32_t>(texts_.size() - 1), kMade});
  }
  // The slot's string, made now if it has none.
  std::string& Text(std::size_t slot) const;
  std::string Make(const Slot& slot) const;
  void SetKind(Kind kind);
  void Assign(const CatalogTable& other);

  void Mark(std::size_t slot) {
    if (all_marked_) return;
    if (marked_.size() <= slot) marked_.resize(std::max(slots_.size(), slot + 1));
    if (marked_[slot]) return;
    marked_[slot] = true;
    marked_list_.push_back(static_cast<std::uint32_t>(slot));
  }
  void MarkAll() {
    all_marked_ = true;
    marked_.clear();
    marked_list_.clear();
  }

  const std::string* source_ = nullptr;
  // The kind of every place in slots_, and whether there is any.
  Kind kind_ = Kind::kPlain;
  bool has_places_ = false;
  // Made on first access; a deque, so that strings given out stay in place.
  mutable std::vector<Slot> slots_;
  mutable std::deque<std::string> texts_;
  bool all_marked_ = false;
  std::vector<bool> marked_;
  std::vector<std::uint32_t> marked_list_;
};

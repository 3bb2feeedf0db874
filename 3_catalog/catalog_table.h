#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// One text per slot, as many slots as the file needs; a slot without content
// holds the empty text. Multi-line texts hold their lines joined by CR LF.
// Access slots with .at(), which throws std::out_of_range past the last one.
//
// The table remembers which slots may have been written since the reader
// filled it: every slot that non-const access was given to (at, operator[],
// back, a non-const iterator), and every slot at once after an assignment of
// the whole table. Saving compares only those with the text as read, so that
// an unedited save costs no more than a copy of the text. Const access marks
// nothing.
class CatalogTable {
 public:
  using value_type = std::string;
  using size_type = std::size_t;
  using iterator = std::vector<std::string>::iterator;
  using const_iterator = std::vector<std::string>::const_iterator;

  CatalogTable() = default;
  CatalogTable(std::initializer_list<std::string> texts) : slots_(texts) {}
  CatalogTable(const CatalogTable&) = default;
  CatalogTable(CatalogTable&&) noexcept = default;
  // A table put in place of another may hold anything: every slot counts as
  // written.
  CatalogTable& operator=(const CatalogTable& other) {
    slots_ = other.slots_;
    MarkAll();
    return *this;
  }
  CatalogTable& operator=(CatalogTable&& other) noexcept {
    slots_ = std::move(other.slots_);
    MarkAll();
    return *this;
  }
  CatalogTable& operator=(std::initializer_list<std::string> texts) {
    slots_ = texts;
    MarkAll();
    return *this;
  }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  const std::string& at(std::size_t slot) const { return slots_.at(slot); }
  const std::string& operator[](std::size_t slot) const { return slots_[slot]; }
  const std::string& back() const { return slots_.back(); }
  const_iterator begin() const { return slots_.begin(); }
  const_iterator end() const { return slots_.end(); }
  const_iterator cbegin() const { return slots_.cbegin(); }
  const_iterator cend() const { return slots_.cend(); }

  // Non-const access marks the slot (or, for iterators, every slot).
  std::string& at(std::size_t slot) {
    std::string& text = slots_.at(slot);
    Mark(slot);
    return text;
  }
  std::string& operator[](std::size_t slot) {
    Mark(slot);
    return slots_[slot];
  }
  std::string& back() {
    Mark(slots_.size() - 1);
    return slots_.back();
  }
  iterator begin() {
    MarkAll();
    return slots_.begin();
  }
  iterator end() {
    MarkAll();
    return slots_.end();
  }

  // A new last slot. It counts as written unless the reader clears the marks.
  void push_back(std::string text) {
    slots_.push_back(std::move(text));
    Mark(slots_.size() - 1);
  }
  template <typename... Args>
  std::string& emplace_back(Args&&... args) {
    slots_.emplace_back(std::forward<Args>(args)...);
    Mark(slots_.size() - 1);
    return slots_.back();
  }
  void reserve(std::size_t n) { slots_.reserve(n); }
  void resize(std::size_t n) {
    slots_.resize(n);
    MarkAll();
  }
  void clear() {
    slots_.clear();
    ClearMarks();
  }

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
    return a.slots_ == b.slots_;
  }

 private:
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

  std::vector<std::string> slots_;
  bool all_marked_ = false;
  std::vector<bool> marked_;
  std::vector<std::uint32_t> marked_list_;
};

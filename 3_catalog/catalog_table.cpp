/*
 * Turns the places a table holds into strings on demand, and copies tables whose sources may
 * differ. Text makes a slot's string once and turns the slot into an index into texts_; View skips
 * that where the source bytes already are the text. Both depend on the source keeping its bytes
 * until the strings are made.
 */
#include "3_catalog/catalog_table.h"

#include <stdexcept>

#include "2_po_format/po_record.h"

std::string& CatalogTable::Text(std::size_t slot) const {
  Slot& s = slots_[slot];
  if (!s.Made()) {
    // Make reads the place out of the slot, so the slot may be overwritten only afterwards.
    texts_.push_back(Make(s));
    s = {static_cast<std::uint32_t>(texts_.size() - 1), kMade};
  }
  return texts_[s.begin];
}

void CatalogTable::SetKind(Kind kind) {
  if (has_places_ && kind != kind_) throw std::logic_error("a table's places are all of one kind");
  kind_ = kind;
  has_places_ = true;
}

std::string CatalogTable::Make(const Slot& slot) const {
  // A source changed by hand since reading no longer holds these places.
  if (source_ == nullptr || slot.end > source_->size() || slot.begin > slot.end)
    return std::string();
  const std::string_view text = *source_;
  const TextSpan span{slot.begin, slot.end};
  switch (kind_) {
    case Kind::kPlain:
      return std::string(span.Of(text));
    case Kind::kPieces:
      return JoinedPieces(text, span, "\r\n");
    case Kind::kReferences: {
      std::string joined;
      ForEachLine(text, span.begin, span.end, [&](const PoLine& line) {
        const std::string_view content = line.Content(text);
        const PoLineClass cls = ClassifyLine(content);
        if (cls.kind != PoLineKind::kReference || cls.obsolete) return;
        if (!joined.empty()) joined += "\r\n";
        joined += content;
      });
      return joined;
    }
  }
  return std::string();
}

std::string_view CatalogTable::View(std::size_t slot) const {
  const Slot& s = slots_[slot];
  if (s.Made()) return texts_[s.begin];
  if (source_ != nullptr && s.end <= source_->size() && s.begin <= s.end) {
    const std::string_view span = std::string_view(*source_).substr(s.begin, s.end - s.begin);
    // One line is its own text: no pieces or lines to join.
    if (kind_ == Kind::kPlain) return span;
    if (span.find('\n') == std::string_view::npos)
      return kind_ == Kind::kPieces ? PieceText(span) : span;
  }
  // Several lines have to be joined, and the result needs an owner that outlives this call, so it
  // is stored in the slot. A place outside the source ends up here too and gives the empty text.
  return Text(slot);
}

void CatalogTable::Assign(const CatalogTable& other) {
  // With one source the places mean the same in both tables, so unmade slots can be copied as they
  // are.
  if (other.source_ == source_) {
    slots_ = other.slots_;
    texts_ = other.texts_;
    kind_ = other.kind_;
    has_places_ = other.has_places_;
  } else {
    // Filled aside, so an exception on the way leaves this table unchanged.
    std::vector<Slot> slots;
    std::deque<std::string> texts;
    slots.reserve(other.size());
    for (std::size_t s = 0; s < other.size(); ++s) {
      texts.emplace_back(other.View(s));
      slots.push_back({static_cast<std::uint32_t>(texts.size() - 1), kMade});
    }
    slots_ = std::move(slots);
    texts_ = std::move(texts);
    // Every slot now has its own string, so the reader may later add places of another kind.
    has_places_ = false;
  }
  MarkAll();
}

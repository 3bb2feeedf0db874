#include "3_catalog/catalog_table.h"

#include "2_po_format/po_record.h"

std::string& CatalogTable::Text(std::size_t slot) const {
  Slot& s = slots_[slot];
  if (s.text < 0) {
    texts_.push_back(Make(s));
    s.text = static_cast<std::int32_t>(texts_.size() - 1);
  }
  return texts_[static_cast<std::size_t>(s.text)];
}

std::string CatalogTable::Make(const Slot& slot) const {
  // A source changed by hand since reading no longer holds these places.
  if (source_ == nullptr || slot.end > source_->size() || slot.begin > slot.end)
    return std::string();
  const std::string_view text = *source_;
  const TextSpan span{slot.begin, slot.end};
  switch (slot.kind) {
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
  if (s.text >= 0) return texts_[static_cast<std::size_t>(s.text)];
  if (source_ != nullptr && s.end <= source_->size() && s.begin <= s.end) {
    const std::string_view span = std::string_view(*source_).substr(s.begin, s.end - s.begin);
    // One line is its own text: no pieces or lines to join.
    if (s.kind == Kind::kPlain) return span;
    if (span.find('\n') == std::string_view::npos)
      return s.kind == Kind::kPieces ? PieceText(span) : span;
  }
  return Text(slot);
}

void CatalogTable::Assign(const CatalogTable& other) {
  if (other.source_ == source_) {
    slots_ = other.slots_;
    texts_ = other.texts_;
  } else {
    std::vector<Slot> slots;
    std::deque<std::string> texts;
    slots.reserve(other.size());
    for (std::size_t s = 0; s < other.size(); ++s) {
      texts.emplace_back(other.View(s));
      slots.push_back({0, 0, static_cast<std::int32_t>(texts.size() - 1), Kind::kPlain});
    }
    slots_ = std::move(slots);
    texts_ = std::move(texts);
  }
  MarkAll();
}

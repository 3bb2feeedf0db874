/*
 * Looks up entry records by slot and tells whether the layout still matches the catalog's text.
 */
#include "3_catalog/catalog.h"

#include <stdexcept>
#include <string>

bool Catalog::ReadFromPoText() const {
  // Sizes are compared first, so the linear checksum runs only when they agree.
  return layout_.read && layout_.text_size == PoText.size() &&
         layout_.text_fingerprint == TextChecksum(PoText);
}

const PoRecord& Catalog::Record(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= layout_.listed.size())
    throw std::out_of_range("no listed entry in slot " + std::to_string(slot));
  return layout_.RecordOf(static_cast<std::size_t>(slot));
}

bool Catalog::SavesSlot(std::int32_t slot) const {
  if (slot < 0) throw std::out_of_range("no catalog slot " + std::to_string(slot));
  // Comparing sizes alone keeps this constant time; an edit that leaves the length unchanged
  // passes.
  if (!layout_.read || static_cast<std::size_t>(slot) >= layout_.listed.size() ||
      layout_.text_size != PoText.size())
    return false;
  return layout_.RecordOf(static_cast<std::size_t>(slot)).Writable();
}

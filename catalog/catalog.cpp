/*
 * Tells how many slots of a catalog are listed and whether saving writes a given slot, the latter
 * from its layout.
 */
#include "catalog/catalog.h"

#include "catalog/po_scanner.h"
#include "platform/ascii_text.h"

std::int32_t Catalog::EntryCount() const {
  std::int32_t count = 0;
  while (count < kCatalogSlots && !AsciiText::TrimSpaces(MsgMods.at(count)).empty()) ++count;
  return count;
}

bool Catalog::SavesSlot(std::int32_t slot) const {
  if (slot < 0 || slot >= kCatalogSlots)
    throw std::out_of_range("no catalog slot " + std::to_string(slot));
  PoLayout scratch;
  const PoLayout& layout = LayoutOf(*this, scratch);
  // Emptiness is tested first because at() would throw on a layout without spans.
  return !layout.spans.empty() && layout.spans.at(static_cast<std::size_t>(slot)).writable;
}

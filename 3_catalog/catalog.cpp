#include "3_catalog/catalog.h"

#include <cstring>
#include <stdexcept>

std::uint64_t TextFingerprint(std::string_view text) {
  // Eight independent lanes of multiply and rotate keep the processor busy
  // enough to run at about the speed of a copy.
  constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ull;
  std::uint64_t lanes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 64; p += 64, n -= 64) {
    for (int l = 0; l < 8; ++l) {
      std::uint64_t word;
      std::memcpy(&word, p + 8 * l, 8);
      lanes[l] = ((lanes[l] ^ word) * kPrime);
      lanes[l] = (lanes[l] << 31) | (lanes[l] >> 33);
    }
  }
  std::uint64_t h = text.size() * kPrime;
  for (std::uint64_t lane : lanes) h = (h ^ lane) * kPrime;
  for (; n > 0; ++p, --n) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001b3ull;
  h ^= h >> 29;
  h *= kPrime;
  return h ^ (h >> 32);
}

bool Catalog::ReadFromPoText() const {
  return layout_.read && layout_.text_size == PoText.size() &&
         layout_.text_fingerprint == TextFingerprint(PoText);
}

const PoRecord& Catalog::Record(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= layout_.listed.size())
    throw std::out_of_range("no listed entry in slot " + std::to_string(slot));
  return layout_.RecordOf(static_cast<std::size_t>(slot));
}

bool Catalog::SavesSlot(std::int32_t slot) const {
  if (slot < 0) throw std::out_of_range("no catalog slot " + std::to_string(slot));
  if (!layout_.read || static_cast<std::size_t>(slot) >= layout_.listed.size() ||
      layout_.text_size != PoText.size())
    return false;
  return layout_.RecordOf(static_cast<std::size_t>(slot)).Writable();
}

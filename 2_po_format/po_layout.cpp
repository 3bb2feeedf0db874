#include "2_po_format/po_layout.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ull;

}  // namespace

std::uint64_t TextFingerprint(std::string_view text) {
  // Eight independent lanes of multiply and rotate keep the processor busy.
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

namespace {

// Two 64-bit lanes, one SSE2 register; a block's eight lanes are four of
// them, each kept in a register of its own. (GCC spilled a vector of eight
// lanes, or of four without AVX2, to the stack on every block.)
typedef std::uint64_t Lanes __attribute__((vector_size(16)));

// Adds whole blocks of 64 bytes: each word to its lane's sum, and the sum to
// the sum of sums, which tells the order of the words. Only additions, so
// that the loop keeps pace with a copy.
void AddBlocks(std::uint64_t* sums, std::uint64_t* sums_of_sums, const char* p,
               std::size_t blocks) {
  Lanes a0, a1, a2, a3, b0, b1, b2, b3;
  std::memcpy(&a0, sums, 16);
  std::memcpy(&a1, sums + 2, 16);
  std::memcpy(&a2, sums + 4, 16);
  std::memcpy(&a3, sums + 6, 16);
  std::memcpy(&b0, sums_of_sums, 16);
  std::memcpy(&b1, sums_of_sums + 2, 16);
  std::memcpy(&b2, sums_of_sums + 4, 16);
  std::memcpy(&b3, sums_of_sums + 6, 16);
  for (; blocks > 0; p += 64, --blocks) {
    Lanes w0, w1, w2, w3;
    std::memcpy(&w0, p, 16);
    std::memcpy(&w1, p + 16, 16);
    std::memcpy(&w2, p + 32, 16);
    std::memcpy(&w3, p + 48, 16);
    a0 += w0;
    a1 += w1;
    a2 += w2;
    a3 += w3;
    b0 += a0;
    b1 += a1;
    b2 += a2;
    b3 += a3;
  }
  std::memcpy(sums, &a0, 16);
  std::memcpy(sums + 2, &a1, 16);
  std::memcpy(sums + 4, &a2, 16);
  std::memcpy(sums + 6, &a3, 16);
  std::memcpy(sums_of_sums, &b0, 16);
  std::memcpy(sums_of_sums + 2, &b1, 16);
  std::memcpy(sums_of_sums + 4, &b2, 16);
  std::memcpy(sums_of_sums + 6, &b3, 16);
}

}  // namespace

void TextChecksummer::Add(std::string_view piece) {
  size_ += piece.size();
  if (pending_size_ > 0) {
    const std::size_t take = std::min(piece.size(), 64 - pending_size_);
    if (take == 0) return;
    std::memcpy(pending_ + pending_size_, piece.data(), take);
    pending_size_ += take;
    piece.remove_prefix(take);
    if (pending_size_ < 64) return;
    AddBlocks(sums_, sums_of_sums_, pending_, 1);
    pending_size_ = 0;
  }
  const std::size_t blocks = piece.size() / 64;
  if (blocks > 0) AddBlocks(sums_, sums_of_sums_, piece.data(), blocks);
  piece.remove_prefix(blocks * 64);
  if (!piece.empty()) std::memcpy(pending_, piece.data(), piece.size());
  pending_size_ = piece.size();
}

void TextChecksummer::Append(const TextChecksummer& later) {
  // Each block of `later` added its lane sums onto these ones.
  const std::uint64_t blocks = later.size_ / 64;
  for (int l = 0; l < 8; ++l) {
    sums_of_sums_[l] += later.sums_of_sums_[l] + blocks * sums_[l];
    sums_[l] += later.sums_[l];
  }
  size_ += later.size_;
  std::memcpy(pending_, later.pending_, later.pending_size_);
  pending_size_ = later.pending_size_;
}

std::uint64_t TextChecksummer::Finish() const {
  std::uint64_t h = size_ * kPrime;
  const auto mix = [&](std::uint64_t v) {
    h = (h ^ v) * kPrime;
    h ^= h >> 29;
  };
  for (int l = 0; l < 8; ++l) {
    mix(sums_[l]);
    mix(sums_of_sums_[l]);
  }
  for (std::size_t i = 0; i < pending_size_; ++i)
    h = (h ^ static_cast<unsigned char>(pending_[i])) * 0x100000001b3ull;
  h ^= h >> 29;
  h *= kPrime;
  return h ^ (h >> 32);
}

std::uint64_t TextChecksum(std::string_view text) {
  TextChecksummer checksum;
  checksum.Add(text);
  return checksum.Finish();
}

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

// Eight 64-bit lanes: one AVX-512 register where the processor has one, two
// AVX2 ones, or four SSE2 ones by default.
typedef std::uint64_t Lanes __attribute__((vector_size(64)));

// Adds whole blocks of 64 bytes: each word to its lane's sum, and the sum to
// the sum of sums, which tells the order of the words. Only additions, so
// that the loop keeps pace with a copy.
__attribute__((target_clones("avx512f", "avx2", "default"))) void AddBlocks(
    std::uint64_t* sums, std::uint64_t* sums_of_sums, const char* p, std::size_t blocks) {
  Lanes a, b;
  std::memcpy(&a, sums, 64);
  std::memcpy(&b, sums_of_sums, 64);
  for (; blocks > 0; p += 64, --blocks) {
    Lanes w;
    std::memcpy(&w, p, 64);
    a += w;
    b += a;
  }
  std::memcpy(sums, &a, 64);
  std::memcpy(sums_of_sums, &b, 64);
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

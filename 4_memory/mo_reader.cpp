/*
 * Turns the bytes of a compiled gettext catalog into UTF-8 messages. ReadMo makes two passes: the
 * first collects raw string pairs through MoBytes, which handles bounds and byte order, and takes
 * the charset and plural count from the entry whose original is empty; the second decodes the
 * pairs, which needs the charset. The raw pairs are views into the caller's bytes, so nothing is
 * copied before decoding.
 */
#include "4_memory/mo_reader.h"

#include <QString>
#include <cstdint>

#include "3_catalog/catalog_codec.h"
#include "3_catalog/header_charset.h"
#include "4_memory/memory_error.h"
#include "4_memory/memory_store.h"

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

class MoBytes {
 public:
  MoBytes(std::string_view bytes, const std::string& path) : bytes_(bytes), path_(path) {
    // Read checks no bounds itself, so the 28 header bytes must be known to exist before the magic
    // number is read.
    if (bytes.size() < 28) Fail("too short for a compiled catalog");
    const std::uint32_t little = Read(0, false);
    if (little == kMagic) {
      swapped_ = false;
    } else if (Read(0, true) == kMagic) {
      swapped_ = true;
    } else {
      Fail("not a compiled catalog");
    }
  }

  std::uint32_t Word(std::size_t at) const {
    // Subtracting from the size, rather than adding to `at`, keeps the test from wrapping around.
    if (at > bytes_.size() || bytes_.size() - at < 4) Fail("a table lies outside the file");
    return Read(at, swapped_);
  }

  // The string whose length and offset stand at `at` of a table.
  std::string_view String(std::size_t at) const {
    const std::uint32_t length = Word(at);
    const std::uint32_t offset = Word(at + 4);
    // `<=` leaves room for the closing NUL: in 100 bytes, a string at offset 90 may have length 9,
    // with its NUL at byte 99, but not 10.
    if (offset > bytes_.size() || bytes_.size() - offset <= length ||
        bytes_[offset + length] != '\0')
      Fail("a string lies outside the file");
    return bytes_.substr(offset, length);
  }

  [[noreturn]] void Fail(const std::string& cause) const { throw MemoryFormatError(path_, cause); }

 private:
  std::uint32_t Read(std::size_t at, bool swapped) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
    if (swapped)
      return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
             (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           std::uint32_t{p[0]};
  }

  std::string_view bytes_;
  // Held by reference, so the path must outlive this object.
  const std::string& path_;
  bool swapped_ = false;
};

int NPlurals(std::string_view header) {
  const std::size_t at = header.find("nplurals=");
  if (at == std::string_view::npos) return 0;
  int n = 0;
  for (std::size_t i = at + 9; i < header.size() && header[i] >= '0' && header[i] <= '9'; ++i) {
    n = n * 10 + (header[i] - '0');
    // Stopping here keeps a long run of digits from overflowing `n`; such a header counts as
    // giving no number.
    if (n > 100) return 0;
  }
  return n;
}

}  // namespace

MoCatalog ReadMo(std::string_view bytes, const std::string& path) {
  const MoBytes mo(bytes, path);
  // The upper 16 bits are the major revision: 0 and 1 pass, with any minor revision.
  if ((mo.Word(4) >> 16) > 1) mo.Fail("an unknown revision of the format");
  const std::uint32_t count = mo.Word(8);
  const std::uint32_t originals = mo.Word(12);
  const std::uint32_t translations = mo.Word(16);
  // Each string needs an 8-byte table entry, so this also bounds the reserve below by the file's
  // size.
  if (count > bytes.size() / 8) mo.Fail("more strings than the file can hold");

  MoCatalog catalog;
  std::vector<std::pair<std::string_view, std::string_view>> raw;
  raw.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view original = mo.String(std::size_t{originals} + 8 * std::size_t{i});
    const std::string_view translation = mo.String(std::size_t{translations} + 8 * std::size_t{i});
    if (original.empty()) {
      catalog.charset = CharsetField(translation);
      catalog.nplurals = NPlurals(translation);
      continue;
    }
    raw.emplace_back(original, translation);
  }

  std::optional<CatalogCodec> codec;
  const bool utf8 =
      catalog.charset.empty() ||
      QString::fromStdString(catalog.charset).compare("UTF-8", Qt::CaseInsensitive) == 0;
  if (!utf8) {
    codec = CatalogCodec::ForName(catalog.charset);
    if (!codec) mo.Fail("the charset " + catalog.charset + " cannot be converted");
  }
  auto decode = [&](std::string_view text) {
    if (utf8)
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    return codec->Decode(std::string(text)).toStdString();
  };

  catalog.messages.reserve(raw.size());
  for (const auto& [original, translation] : raw) {
    MoCatalog::Message message;
    std::string_view key = original;
    // A context stands before the first EOT byte: "menu\x04Open" gives context "menu" and msgid
    // "Open".
    if (const std::size_t eot = key.find('\x04'); eot != std::string_view::npos) {
      message.source.context = decode(key.substr(0, eot));
      key = key.substr(eot + 1);
    }
    const std::vector<std::string_view> ids = SplitForms(key);
    // SplitForms returns at least one piece, so ids[0] exists even when nothing follows the EOT.
    message.source.msgid = decode(ids[0]);
    if (ids.size() > 1) message.source.msgid_plural = decode(ids[1]);
    for (std::string_view form : SplitForms(translation)) message.forms.push_back(decode(form));
    catalog.messages.push_back(std::move(message));
  }
  return catalog;
}

#include "3_catalog/charset_syntax.h"

#include <QString>
#include <map>
#include <mutex>
#include <optional>

#include "2_po_format/double_byte.h"
#include "3_catalog/catalog_codec.h"

namespace {

// The bytes of the PO syntax: every printable ASCII character, tab, LF, CR.
std::string SyntaxBytes() {
  std::string bytes = "\t\n\r";
  for (char c = 0x20; c < 0x7f; ++c) bytes += c;
  return bytes;
}

// A byte that must never stand inside another character's bytes, and the
// control bytes of shift sequences (ESC, SO, SI) after which ASCII bytes may
// stand for something else.
bool Breaks(char byte) {
  return byte == '"' || byte == '\\' || byte == '\n' || byte == '\r' || byte == 0x1b ||
         byte == 0x0e || byte == 0x0f;
}

// Characters of many scripts, each encoded on its own where the charset holds
// it: Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Vietnamese, punctuation,
// kana, CJK, Hangul and the full-width forms.
const char16_t kSampleRanges[][2] = {
    {0x00a0, 0x024f}, {0x0370, 0x052f}, {0x0590, 0x06ff}, {0x0e00, 0x0e7f},
    {0x1e00, 0x1eff}, {0x2000, 0x206f}, {0x3000, 0x30ff}, {0x3100, 0x312f},
    {0x4e00, 0x4fff}, {0xac00, 0xacff}, {0xff00, 0xff5f},
};

bool Decide(const std::string& charset) {
  if (DoubleByteOf(charset) != DoubleByte::kNone) return true;
  const std::optional<CatalogCodec> codec = CatalogCodec::ForName(charset);
  if (!codec) return true;
  const std::string syntax = SyntaxBytes();
  const std::optional<std::string> written = codec->Encode(QString::fromLatin1(syntax));
  if (!written || *written != syntax) return false;
  for (const auto& range : kSampleRanges)
    for (char16_t c = range[0]; c <= range[1]; ++c) {
      const std::optional<std::string> bytes = codec->Encode(QString(QChar(c)));
      if (!bytes) continue;
      for (char byte : *bytes)
        if (Breaks(byte)) return false;
    }
  return true;
}

}  // namespace

bool KeepsPoSyntax(const std::string& charset) {
  static std::mutex mutex;
  static std::map<std::string, bool> decided;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = decided.find(charset);
  if (found != decided.end()) return found->second;
  return decided[charset] = Decide(charset);
}

#include "4_session/catalog_search.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "2_po_format/po_record.h"

namespace {

// Ends each field, so that a match never spans two of them.
constexpr char kFieldEnd = '\0';

// The needle as the texts are folded; empty when it can match nothing: a NUL
// would only ever match across fields.
std::string FoldedNeedle(const QString& needle) {
  std::string folded = needle.toCaseFolded().toStdString();
  if (folded.find(kFieldEnd) != std::string::npos) folded.clear();
  return folded;
}

bool Holds(std::string_view haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// A fingerprint of `text` that tells almost surely whether it changed, eight
// bytes a step: most translations are shorter than a line, where hashes made
// for long texts spend most of their time starting and ending. Each step is
// a bijection of the state, so texts of one length that differ in one word
// always differ in it.
std::uint64_t Print(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t h = (n + 1) * 0x9e3779b97f4a7c15ull;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = (h ^ word) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
  }
  return h;
}

// Of what the translator wrote for entry `slot`: its translation, or every
// form of a plural entry, each ended by a NUL.
std::string TranslationOf(const Catalog& catalog, std::size_t slot) {
  const auto s = static_cast<std::int32_t>(slot);
  if (!catalog.Plurals.IsPlural(s)) return std::string(catalog.MsgStrs.View(slot));
  std::string forms;
  for (int form = 0; form < catalog.Plurals.FormCount(s); ++form)
    (forms += catalog.Plurals.Form(s, form)) += kFieldEnd;
  return forms;
}

// True when entry `slot`'s translation holds what the text says: a plain one
// no one was given to write, or plural forms no one stored.
bool TranslationAsRead(const Catalog& catalog, std::size_t slot) {
  const auto s = static_cast<std::int32_t>(slot);
  return catalog.Plurals.IsPlural(s) ? !catalog.Plurals.Stored(s) : !catalog.MsgStrs.Marked(slot);
}

// Print of TranslationOf, without putting the forms together.
std::uint64_t TranslationPrint(const Catalog& catalog, std::size_t slot) {
  const auto s = static_cast<std::int32_t>(slot);
  if (!catalog.Plurals.IsPlural(s)) return Print(catalog.MsgStrs.View(slot));
  std::uint64_t print = 0x9e3779b97f4a7c15ull;
  for (int form = 0; form < catalog.Plurals.FormCount(s); ++form)
    print = (print ^ Print(catalog.Plurals.Form(s, form))) * 0x100000001b3ull + 1;
  return print;
}

// True when the codec reads each of these bytes as itself, alone and next to
// the others: the shift sequences of HZ and UTF-7 are among them.
bool ReadsAsciiAsIs(const CatalogCodec& codec) {
  std::string probe = "~{A~}+AGE-";
  for (int byte = 0; byte < 0x80; ++byte) probe += static_cast<char>(byte);
  const QString decoded = codec.Decode(probe);
  return decoded == QString::fromLatin1(probe.data(), static_cast<qsizetype>(probe.size()));
}

bool IsAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

CatalogSearch::CatalogSearch(const CatalogCodec& codec) { Reset(codec); }

void CatalogSearch::Reset(const CatalogCodec& codec) {
  codec_ = codec;
  ascii_as_is_ = ReadsAsciiAsIs(codec_);
  utf8_ = codec_.Name() == QLatin1String("UTF-8");
  folded_ = false;
  text_data_ = nullptr;
  text_size_ = 0;
  text_fingerprint_ = 0;
  buffer_ = std::string();
  starts_ = {};
  fixed_prints_ = {};
  folded_as_read_ = {};
  translation_prints_ = {};
  moved_.clear();
  moved_bytes_ = 0;
}

void CatalogSearch::FoldInto(std::string& out, std::string_view bytes) const {
  if (ascii_as_is_ && IsAscii(bytes)) {
    // Folding an ASCII letter is making it small, as for any other text.
    const std::size_t at = out.size();
    out.append(bytes);
    for (std::size_t i = at; i < out.size(); ++i)
      if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return;
  }
  if (utf8_) {
    // Decoded as the codec decodes UTF-8, without making a decoder for each
    // text, which costs more than decoding most of them.
    const QByteArray folded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                                  .toCaseFolded()
                                  .toUtf8();
    out.append(folded.constData(), static_cast<std::size_t>(folded.size()));
    return;
  }
  out += codec_.Decode(std::string(bytes)).toCaseFolded().toStdString();
}

void CatalogSearch::FoldSlot(const Catalog& catalog, std::size_t slot, std::string& out,
                             std::string& comments) const {
  const auto s = static_cast<std::int32_t>(slot);
  // Texts are searched as gettext joins their quoted pieces, so that a
  // phrase split across two pieces is found.
  if (const PluralEntry* plural = catalog.Plurals.Entry(s)) {
    FoldInto(out, WithoutLineBreaks(plural->msgid));
    out += kFieldEnd;
    FoldInto(out, WithoutLineBreaks(plural->msgid_plural));
  } else {
    FoldInto(out, WithoutLineBreaks(catalog.MsgIds.View(slot)));
  }
  out += kFieldEnd;
  FoldInto(out, catalog.MsgMods.View(slot));
  out += kFieldEnd;
  comments.clear();
  if (slot < catalog.Layout().listed.size())
    ForEachNote(catalog.PoText, catalog.Record(s).comments, [&](std::string_view line) {
      comments.append(line);
      comments += '\n';
    });
  FoldInto(out, comments);
  out += kFieldEnd;
  FoldInto(out, WithoutLineBreaks(TranslationOf(catalog, slot)));
  out += kFieldEnd;
}

std::uint64_t CatalogSearch::FixedPrint(const Catalog& catalog, std::size_t slot) {
  const auto s = static_cast<std::int32_t>(slot);
  std::uint64_t print = Print(catalog.MsgMods.View(slot));
  const auto mix = [&print](std::uint64_t more) { print = (print ^ more) * 0x100000001b3ull + 1; };
  if (const PluralEntry* plural = catalog.Plurals.Entry(s)) {
    mix(Print(plural->msgid));
    mix(Print(plural->msgid_plural));
  } else {
    mix(Print(catalog.MsgIds.View(slot)));
  }
  // The comment lines as written: the same bytes give the same lines.
  if (slot < catalog.Layout().listed.size())
    mix(Print(catalog.Record(s).comments.Of(catalog.PoText)));
  return print;
}

void CatalogSearch::FoldAll(const Catalog& catalog) {
  const std::size_t count = catalog.MsgIds.size();
  buffer_.clear();
  buffer_.reserve(catalog.PoText.size());
  starts_.assign(count + 1, 0);
  fixed_prints_.assign(count, 0);
  translation_prints_.assign(count, 0);
  folded_as_read_.assign(count, false);
  moved_.clear();
  moved_bytes_ = 0;
  std::string comments;
  for (std::size_t s = 0; s < count; ++s) {
    starts_[s] = buffer_.size();
    FoldSlot(catalog, s, buffer_, comments);
    fixed_prints_[s] = FixedPrint(catalog, s);
    translation_prints_[s] = TranslationPrint(catalog, s);
    folded_as_read_[s] = TranslationAsRead(catalog, s);
  }
  starts_[count] = buffer_.size();
  folded_ = true;
  NoteText(catalog);
}

void CatalogSearch::NoteText(const Catalog& catalog) {
  text_data_ = catalog.PoText.data();
  text_size_ = catalog.PoText.size();
  text_fingerprint_ = catalog.Layout().text_fingerprint;
}

void CatalogSearch::Refold(const Catalog& catalog, std::size_t slot) {
  std::string folded;
  std::string comments;
  FoldSlot(catalog, slot, folded, comments);
  const auto moved = moved_.find(static_cast<std::int32_t>(slot));
  if (moved != moved_.end()) {
    moved_bytes_ -= moved->second.size();
    moved_.erase(moved);
  }
  char* place = buffer_.data() + starts_[slot];
  const std::size_t room = starts_[slot + 1] - starts_[slot];
  if (folded.size() <= room) {
    std::memcpy(place, folded.data(), folded.size());
    std::memset(place + folded.size(), kFieldEnd, room - folded.size());
    return;
  }
  std::memset(place, kFieldEnd, room);
  moved_bytes_ += folded.size();
  moved_.emplace(static_cast<std::int32_t>(slot), std::move(folded));
}

void CatalogSearch::Compact() {
  std::string next;
  next.reserve(buffer_.size() + moved_bytes_);
  const std::size_t count = fixed_prints_.size();
  for (std::size_t s = 0; s < count; ++s) {
    const std::size_t begin = starts_[s];
    const std::size_t end = starts_[s + 1];
    starts_[s] = next.size();
    const auto moved = moved_.find(static_cast<std::int32_t>(s));
    if (moved != moved_.end())
      next += moved->second;
    else
      next.append(buffer_, begin, end - begin);
  }
  starts_[count] = next.size();
  buffer_ = std::move(next);
  moved_.clear();
  moved_bytes_ = 0;
}

bool CatalogSearch::FoldedFrom(const Catalog& catalog) const {
  return catalog.PoText.data() == text_data_ && catalog.PoText.size() == text_size_ &&
         catalog.Layout().text_fingerprint == text_fingerprint_;
}

void CatalogSearch::Refresh(const Catalog& catalog) {
  const std::size_t count = catalog.MsgIds.size();
  if (!folded_ || fixed_prints_.size() != count) {
    FoldAll(catalog);
    return;
  }
  // A text read anew, as after a save, mostly holds the same entries: only
  // those whose msgid, references or comment lines differ are folded again.
  const bool new_text = !FoldedFrom(catalog);
  for (std::size_t s = 0; s < count; ++s) {
    // A translation nothing was written to since reading holds what the text
    // says, and what it held when it was folded, if it was folded as read.
    const bool as_read = TranslationAsRead(catalog, s);
    if (!new_text && as_read && folded_as_read_[s]) continue;
    const std::uint64_t translation = TranslationPrint(catalog, s);
    const std::uint64_t fixed = new_text ? FixedPrint(catalog, s) : fixed_prints_[s];
    folded_as_read_[s] = as_read;
    if (translation == translation_prints_[s] && fixed == fixed_prints_[s]) continue;
    Refold(catalog, s);
    translation_prints_[s] = translation;
    fixed_prints_[s] = fixed;
  }
  if (new_text) NoteText(catalog);
  // Kept aside, slots are searched one by one; a Replace All over the whole
  // catalog would leave most of them there.
  if (moved_bytes_ > buffer_.size() / 4) Compact();
}

std::int32_t CatalogSearch::SlotAt(std::size_t offset) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<std::int32_t>(after - starts_.begin() - 1);
}

std::int32_t CatalogSearch::FirstIn(std::int32_t begin, std::int32_t end,
                                    std::string_view needle) const {
  if (begin >= end) return -1;
  const std::size_t from = starts_[static_cast<std::size_t>(begin)];
  const std::size_t to = starts_[static_cast<std::size_t>(end)];
  const void* at = ::memmem(buffer_.data() + from, to - from, needle.data(), needle.size());
  const std::int32_t in_buffer =
      at == nullptr
          ? -1
          : SlotAt(static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data()));
  const std::int32_t limit = in_buffer < 0 ? end : in_buffer;
  for (auto moved = moved_.lower_bound(begin); moved != moved_.end() && moved->first < limit;
       ++moved)
    if (Holds(moved->second, needle)) return moved->first;
  return in_buffer;
}

bool CatalogSearch::Matches(const Catalog& catalog, std::int32_t slot, const QString& needle) {
  if (slot < 0 || slot >= catalog.EntryCount())
    throw std::out_of_range("no listed entry in slot " + std::to_string(slot));
  const std::string folded_needle = FoldedNeedle(needle);
  if (folded_needle.empty()) return false;
  const auto s = static_cast<std::size_t>(slot);
  if (!folded_ || fixed_prints_.size() != catalog.MsgIds.size() || !FoldedFrom(catalog)) {
    Refresh(catalog);
  } else if (const std::uint64_t print = TranslationPrint(catalog, s);
             print != translation_prints_[s]) {
    Refold(catalog, s);
    translation_prints_[s] = print;
    folded_as_read_[s] = false;
  }
  return FirstIn(slot, slot + 1, folded_needle) == slot;
}

int CatalogSearch::FormMatching(const Catalog& catalog, std::int32_t slot,
                                const QString& needle) const {
  const PluralEntry* plural = catalog.Plurals.Entry(slot);
  const std::string folded_needle = FoldedNeedle(needle);
  if (plural == nullptr || folded_needle.empty()) return -1;
  const auto folded = [this](const std::string& bytes) {
    std::string out;
    FoldInto(out, bytes);
    return out;
  };
  for (int form = 0; form < catalog.Plurals.FormCount(slot); ++form)
    if (Holds(folded(catalog.Plurals.Form(slot, form)), folded_needle)) return form;
  if (!Holds(folded(plural->msgid), folded_needle) &&
      Holds(folded(plural->msgid_plural), folded_needle))
    return 1;
  return -1;
}

std::int32_t CatalogSearch::FindNext(const Catalog& catalog, const QString& needle,
                                     std::int32_t from) {
  const std::int32_t count = catalog.EntryCount();
  const std::string folded_needle = FoldedNeedle(needle);
  if (folded_needle.empty() || count == 0) return -1;
  if (from < 0 || from >= count) from = count - 1;
  Refresh(catalog);
  const std::int32_t after = FirstIn(from + 1, count, folded_needle);
  return after >= 0 ? after : FirstIn(0, from + 1, folded_needle);
}

#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"

// Finds listed entries by a piece of text, ignoring letter case, in the text
// the translator sees: the bytes decoded in the catalog's charset, the quoted
// pieces of msgids and translations joined as gettext joins them. A row
// matches when the text is in its msgid, its translation, its reference lines
// or its comment lines; a plural entry also by its msgid_plural and every form.
//
// The first search of a catalog folds the texts of every entry once, into
// one buffer in slot order; later searches fold again only the translations
// that changed since, so that a search costs about one pass over that buffer
// and one over the translations.
class CatalogSearch {
 public:
  // Decodes with `codec`.
  explicit CatalogSearch(const CatalogCodec& codec = CatalogCodec());

  // Forgets every text read so far, for a catalog that has just been opened,
  // and decodes with `codec` from now on.
  void Reset(const CatalogCodec& codec);

  // The first listed entry after `from` whose texts hold `needle`, going on
  // from slot 0 after the last one and ending with `from` itself; -1 when no
  // entry matches, when `needle` is empty or when nothing is listed. `from` may
  // be -1 (no entry shown), which starts at slot 0.
  std::int32_t FindNext(const Catalog& catalog, const QString& needle, std::int32_t from);

  // The form of plural entry `slot` to show for a match of `needle`: the
  // first form that holds it; else form 1 when only the msgid_plural does;
  // -1 when neither does or the entry is not plural.
  int FormMatching(const Catalog& catalog, std::int32_t slot, const QString& needle) const;

  // True when listed entry `slot` holds `needle`, ignoring case. Throws
  // std::out_of_range for a slot that is not listed.
  bool Matches(const Catalog& catalog, std::int32_t slot, const QString& needle);

 private:
  // Brings the folded texts up to date with `catalog`: all of them for
  // another text than the last one seen, else the changed translations.
  void Refresh(const Catalog& catalog);
  // True when the folded texts were made from the text `catalog` holds now.
  bool FoldedFrom(const Catalog& catalog) const;
  void FoldAll(const Catalog& catalog);
  void Refold(std::size_t slot, const std::string& translation);
  // Puts every translation kept aside back into the buffer.
  void Compact();
  // The first slot in [begin, end) whose texts hold `needle`, or -1.
  std::int32_t FirstIn(std::int32_t begin, std::int32_t end, std::string_view needle) const;
  std::int32_t SlotAt(std::size_t offset) const;

  // Appends `bytes` decoded, case-folded, in UTF-8.
  void FoldInto(std::string& out, std::string_view bytes) const;

  CatalogCodec codec_;
  // The codec reads every ASCII byte as that character, so that a text of
  // ASCII bytes alone folds without decoding.
  bool ascii_as_is_ = false;
  bool utf8_ = false;

  // The text the folded texts come from.
  bool folded_ = false;
  const char* text_data_ = nullptr;
  std::size_t text_size_ = 0;
  std::uint64_t text_fingerprint_ = 0;

  // Every slot's folded texts in slot order, each field ended by a NUL so
  // that no match spans two of them: the msgid (with the msgid_plural), the
  // reference lines, the comment lines, then the translation (every form).
  // Slot s takes [starts_[s], starts_[s + 1]); its translation begins at
  // translation_at_[s]. A translation that changed is written in its place
  // when it fits, the rest filled with NULs, or else into moved_, its place
  // then filled with NULs alone.
  std::string buffer_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> translation_at_;
  // Fingerprints of each translation's bytes as last folded: copies of the
  // bytes would double what a large catalog takes.
  std::vector<std::uint64_t> translation_prints_;
  std::map<std::int32_t, std::string> moved_;
  std::size_t moved_bytes_ = 0;
};

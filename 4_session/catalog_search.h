#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/catalog_codec.h"

// Finds listed entries by a piece of text, ignoring letter case, in the text
// the translator sees: the bytes decoded in the catalog's charset, the quoted
// pieces of msgids and translations joined as gettext joins them. A row
// matches when the text is in its msgid, its translation, its reference lines
// or its comment lines; a plural entry also by its msgid_plural and every form.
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

  // True when listed entry `slot` holds `needle`, ignoring case.
  bool Matches(const Catalog& catalog, std::int32_t slot, const QString& needle);

 private:
  struct Folded {
    bool read = false;
    // Fingerprints of the bytes the folded texts were made from: copies of
    // the bytes would double what a large catalog takes.
    std::uint64_t msgid = 0;
    std::uint64_t translation = 0;
    // Folded and kept in UTF-8, half of what UTF-16 takes of most texts.
    std::string fixed;  // msgid, references and comment lines
    std::string folded_translation;
  };
  const Folded& FoldedSlot(const Catalog& catalog, std::int32_t slot);
  // `bytes` decoded, case-folded, in UTF-8.
  std::string Fold(const std::string& bytes) const;

  CatalogCodec codec_;
  const char* text_data_ = nullptr;
  std::size_t text_size_ = 0;
  std::vector<Folded> slots_;
};

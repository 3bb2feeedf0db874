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
// one buffer in slot order; later searches fold again only the entries whose
// texts changed since (after a save, which reads the text anew, those whose
// comment lines did as well), so that a search costs about one pass over that
// buffer and one over the translations.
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
  // Brings the folded texts up to date with `catalog`: the slots whose
  // translation changed, and for a text read anew those whose other texts
  // did; all of them for another number of entries.
  void Refresh(const Catalog& catalog);
  // True when the folded texts were made from the text `catalog` holds now.
  bool FoldedFrom(const Catalog& catalog) const;
  void NoteText(const Catalog& catalog);
  void FoldAll(const Catalog& catalog);
  // Appends the folded texts of `slot`, each field ended by a NUL;
  // `comments` is room to gather the comment lines in.
  void FoldSlot(const Catalog& catalog, std::size_t slot, std::string& out,
                std::string& comments) const;
  // Folds `slot` again and puts it in its place, or aside when it no longer
  // fits there.
  void Refold(const Catalog& catalog, std::size_t slot);
  // Puts every slot kept aside back into the buffer.
  void Compact();
  // A fingerprint of the texts of `slot` but its translation, as written.
  static std::uint64_t FixedPrint(const Catalog& catalog, std::size_t slot);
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
  // Slot s takes [starts_[s], starts_[s + 1]). A slot folded again is written
  // in its place when it fits, the rest filled with NULs, or else into
  // moved_, its place then filled with NULs alone.
  std::string buffer_;
  std::vector<std::size_t> starts_;
  // Fingerprints of each slot's bytes as last folded, its translation apart
  // from the rest: copies of the bytes would double what a large catalog
  // takes.
  std::vector<std::uint64_t> fixed_prints_;
  std::vector<std::uint64_t> translation_prints_;
  // Whether each slot's translation was folded as the text says, before
  // anything was written to it: then it needs no fingerprint while nothing is.
  std::vector<bool> folded_as_read_;
  std::map<std::int32_t, std::string> moved_;
  std::size_t moved_bytes_ = 0;
};

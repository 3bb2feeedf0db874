#include "3_catalog/pot_mod.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "1_platform/text_file_service.h"
#include "2_po_format/binary_probe.h"
#include "2_po_format/fuzzy_flag.h"
#include "2_po_format/msg_mod.h"
#include "2_po_format/replacement.h"
#include "3_catalog/plural_writer.h"
#include "3_catalog/po_scanner.h"

namespace PotMod {

namespace {

// The translations the translator changed, each as the replacement of its
// entry's old value.
void AddChangedTranslations(const Catalog& catalog, std::vector<Replacement>& replacements) {
  const std::string_view text = catalog.PoText;
  const PoLayout& layout = catalog.Layout();
  const DoubleByte charset = DoubleByteOf(layout.charset);
  // A slot no one was given write access to holds what was read.
  catalog.MsgStrs.ForEachMarked([&](std::size_t s) {
    if (s >= layout.listed.size()) return;
    const PoRecord& record = layout.RecordOf(s);
    const std::string& msgstr = catalog.MsgStrs[s];
    if (!record.Writable() || record.plural || PiecesAre(text, record.msgstr, msgstr)) return;
    if (!IsWellFormed(charset, msgstr))
      throw UnquotableTranslation(catalog.PoPath, static_cast<std::int32_t>(s));
    Replacement r{record.msgstr_keyword_end, record.msgstr.end, " "};
    MsgMod::AppendQuoted(r.bytes, msgstr, record.crlf ? "\r\n" : "\n", charset);
    replacements.push_back(std::move(r));
  });
}

// The flag lines of the written entries whose fuzzy flag was turned over.
void AddFuzzyFlags(const Catalog& catalog, std::vector<Replacement>& replacements) {
  const std::string_view text = catalog.PoText;
  const PoLayout& layout = catalog.Layout();
  const std::size_t toggled = std::min(layout.listed.size(), catalog.FuzzyToggled.size());
  for (std::size_t s = 0; s < toggled; ++s) {
    if (!catalog.FuzzyToggled[s] || !catalog.SavesSlot(static_cast<std::int32_t>(s))) continue;
    const PoRecord& record = layout.RecordOf(s);
    for (TextEdit& edit : FuzzyFlagEdits(text, record, !record.fuzzy))
      replacements.push_back({edit.begin, edit.end, std::move(edit.text)});
  }
}

// `text` with `replacements` applied, as ApplyReplacements gives it, and the
// TextChecksum of `text` taken on the way: each piece is checked just before
// it is copied, while the cache still holds it, so the text is read once.
std::string ApplyAndChecksum(std::string_view text, const std::vector<Replacement>& replacements,
                             std::uint64_t& fingerprint) {
  std::string out;
  out.reserve(text.size() + ReplacementBytes(text, replacements));
  TextChecksummer print;
  const auto copy = [&](std::size_t begin, std::size_t end) {
    constexpr std::size_t kChunk = 16 * 1024;
    for (std::size_t at = begin; at < end; at += kChunk) {
      const std::string_view chunk = text.substr(at, std::min(kChunk, end - at));
      print.Add(chunk);
      out.append(chunk);
    }
  };
  std::size_t copied = 0;
  for (const Replacement& r : replacements) {
    copy(copied, r.begin);
    print.Add(text.substr(r.begin, r.end - r.begin));
    out += r.bytes;
    copied = r.end;
  }
  copy(copied, text.size());
  fingerprint = print.Finish();
  return out;
}

}  // namespace

void ReadPo(std::string text, Catalog& catalog, const std::string& path) {
  ClearTables(catalog);
  catalog.layout_ = PoLayout();
  catalog.FuzzyToggled.clear();
  catalog.HeaderEdit.reset();
  catalog.Plurals = PluralForms();
  PoLayout layout;
  try {
    layout = ScanPo(text, catalog, path);
  } catch (...) {
    ClearTables(catalog);
    throw;
  }
  layout.text_size = text.size();
  layout.read = true;
  catalog.PoText = std::move(text);
  catalog.layout_ = std::move(layout);
  catalog.Plurals.Read(catalog.PoText, catalog.layout_, DoubleByteOf(catalog.layout_.charset));
  for (CatalogTable* table : {&catalog.MsgMods, &catalog.MsgIds, &catalog.MsgStrs,
                              &catalog.MsgComments, &catalog.HeaderLines})
    table->ClearMarks();
}

void LoadPo(const std::string& path, Catalog& catalog) {
  FileSystemObject fso;
  SequentialFile file = fso.opentextfile(path);
  const std::int64_t size = fso.filesize(path);
  // A binary file is refused on its first MiB, before the rest is read.
  const auto probe = std::min<std::int64_t>(size, kBinaryProbeBytes);
  // The whole file goes into one buffer made for it: a second one, or
  // growing the first, cost as much again as reading a large catalog.
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  file.ReadAppend(text, probe);
  if (HoldsNulOutsideQuotes(text)) throw NotACatalog(path);
  if (size > probe) file.ReadAppend(text, size - probe);
  file.Close();
  ReadPo(std::move(text), catalog, path);
}

std::string ComposePo(const Catalog& catalog) {
  const PoLayout& layout = catalog.Layout();
  if (!layout.read || layout.text_size != catalog.PoText.size()) {
    if (!layout.read && catalog.PoText.empty()) throw NothingToSave(catalog.PoPath);
    throw CatalogOutOfStep(catalog.PoPath);
  }
  // Each kind of change adds its replacements; they are applied in the order
  // of their place in the text.
  std::vector<Replacement> replacements;
  try {
    AddChangedTranslations(catalog, replacements);
  } catch (const UnquotableTranslation&) {
    // Tables out of step with the text say so first, as they always did.
    if (!catalog.ReadFromPoText()) throw CatalogOutOfStep(catalog.PoPath);
    throw;
  }
  AddFuzzyFlags(catalog, replacements);
  AddPluralChanges(catalog.Plurals, replacements);
  if (catalog.HeaderEdit) replacements.push_back(*catalog.HeaderEdit);
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
  // Whether the text is still the one read is known only once it has been
  // copied; a text changed by hand gives nothing.
  std::uint64_t fingerprint = 0;
  std::string composed = ApplyAndChecksum(catalog.PoText, replacements, fingerprint);
  if (fingerprint != layout.text_fingerprint) throw CatalogOutOfStep(catalog.PoPath);
  return composed;
}

void SavePo(const std::string& path, const Catalog& catalog) {
  WriteText(path, ComposePo(catalog));
}

void WriteText(const std::string& path, const std::string& text) {
  FileSystemObject fso;
  WritableFile file = fso.createtextfile(path);
  file.write(text);
  file.Close();
}

}  // namespace PotMod

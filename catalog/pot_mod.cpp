/*
 * Loads a PO text into the catalog tables and writes it back with only the translations and
 * toggled fuzzy flags replaced. Loading keeps the whole text beside the spans that scanning found
 * in it. Composing walks those spans in text order and copies what lies between the edits byte for
 * byte, so the spans must describe exactly the text that is kept.
 */
#include "catalog/pot_mod.h"

#include "catalog/fuzzy_flag.h"
#include "catalog/po_scanner.h"
#include "check/msg_mod.h"
#include "platform/text_file_service.h"

namespace PotMod {

void LoadPo(const std::string& path, Catalog& catalog) {
  FileSystemObject fso;
  TextStream file = fso.opentextfile(path, FileSystemObject::kForReading, false);
  std::string text = file.read(fso.filesize(path));
  file.Close();

  ClearTables(catalog);
  catalog.Layout = PoLayout();
  catalog.FuzzyToggled.reset();
  try {
    catalog.Layout = ScanPo(text, catalog);
  } catch (const NoReferenceLine& e) {
    throw FileError(path, e.what());
  } catch (const std::out_of_range&) {
    throw std::out_of_range(path + ": more than " + std::to_string(kCatalogSlots) +
                            " lines before the first reference line");
  }
  catalog.PoText = std::move(text);
  catalog.Layout.source = catalog.PoText;
}

std::string ComposePo(const Catalog& catalog) {
  const std::string& text = catalog.PoText;
  if (text.find("#:") == std::string::npos)
    throw FileError(catalog.PoPath, "nothing to save: no catalog has been read");
  PoLayout scratch;
  const PoLayout& layout = LayoutOf(catalog, scratch);

  // Flag lines lie before their entry's msgid, values after its msgstr
  // keyword, so the edits come out in text order slot by slot.
  const std::vector<EntryRange> ranges =
      catalog.FuzzyToggled.any() ? EntryRanges(text) : std::vector<EntryRange>();
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 64);
  // Text before this offset is already copied or replaced. With copied at 10, keyword_end 40 and
  // replace_end 60, bytes 10 to 39 are copied, the new value is written, and copying resumes at
  // 60.
  std::size_t copied = 0;
  for (std::size_t s = 0; s < layout.spans.size(); ++s) {
    const SlotSpan& span = layout.spans[s];
    // Leaving copied as it is lets a later append carry this entry through unchanged.
    if (!span.writable) continue;
    if (catalog.FuzzyToggled[s] && s < ranges.size()) {
      const std::string_view entry(text.data() + ranges[s].begin, ranges[s].end - ranges[s].begin);
      for (const TextEdit& edit : FuzzyFlagEdits(text, ranges[s], !ReadEntryLines(entry).fuzzy)) {
        out.append(text, copied, edit.begin - copied);
        out += edit.text;
        copied = edit.end;
      }
    }
    out.append(text, copied, span.keyword_end - copied);
    out += ' ';
    MsgMod::AppendQuoted(out, catalog.MsgStrs.at(s));
    out += "\r\n";
    copied = span.replace_end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

void SavePo(const std::string& path, const Catalog& catalog) {
  // Composing comes before the file is created, so a throw there leaves the file on disk as it
  // was.
  const std::string text = ComposePo(catalog);
  FileSystemObject fso;
  TextStream file = fso.createtextfile(path, true, false);
  file.write(text);
  file.Close();
}

}  // namespace PotMod

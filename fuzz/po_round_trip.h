#pragma once

// The promises that loading and saving make about any text whatever, checked
// on one input. The fuzz target aborts on the first broken promise; the
// regression tests replay the inputs that once broke one. Keeping both on one
// checker means a replayed crash is judged exactly as the fuzzer judged it.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "catalog/po_scanner.h"
#include "catalog/pot_mod.h"
#include "check/msg_mod.h"
#include "platform/file_error.h"

namespace po_fuzz {

// Catalogs are too big for the stack and too slow to allocate per input, so
// one set is made once and reused; every check clears what it uses.
struct Workspace {
  std::unique_ptr<Catalog> first = std::make_unique<Catalog>();
  std::unique_ptr<Catalog> second = std::make_unique<Catalog>();
};

inline std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull) {
  std::uint64_t h = seed;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

inline std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// A translation for `slot` cut from the input itself, so that mutating the
// input also mutates what gets typed, followed by one of the endings that the
// quoting has to get right (a dangling backslash, a bare quote, each kind of
// line break).
inline std::string TypedTranslation(std::string_view bytes, std::uint64_t input_hash,
                                    std::size_t slot) {
  static constexpr std::string_view kEndings[] = {
      "", "\\", "\"", "\r", "\n", "\r\n", "\\\"", "\\\\", "\\\r\n", "\"\\", "\\\\\\", "\n\r",
  };
  const std::uint64_t h = Mix(input_hash + slot * 0x9e3779b97f4a7c15ull);
  const std::size_t start = bytes.empty() ? 0 : h % bytes.size();
  const std::size_t length = (h >> 24) % 48;
  std::string text(bytes.substr(start, length));
  text += kEndings[(h >> 40) % std::size(kEndings)];
  return text;
}

// A short printable form of a byte string for failure messages.
inline std::string Shown(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes.substr(0, 160)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  out += bytes.size() > 160 ? "\"..." : "\"";
  return out;
}

inline void Reset(Catalog& c) {
  ClearTables(c);
  c.PoText.clear();
  c.PoPath.clear();
  c.Layout = PoLayout();
}

enum class ReadOutcome { kRead, kNoReferenceLine, kHeaderTooLong };

inline const char* Name(ReadOutcome o) {
  switch (o) {
    case ReadOutcome::kRead:
      return "read";
    case ReadOutcome::kNoReferenceLine:
      return "no reference line";
    case ReadOutcome::kHeaderTooLong:
      return "header too long";
  }
  return "?";
}

// What loading `text` leaves in `c`, without a file: the same steps LoadPo
// takes after reading the bytes.
inline ReadOutcome ReadText(std::string_view text, Catalog& c) {
  Reset(c);
  try {
    c.Layout = ScanPo(text, c);
  } catch (const NoReferenceLine&) {
    return ReadOutcome::kNoReferenceLine;
  } catch (const std::out_of_range&) {
    return ReadOutcome::kHeaderTooLong;
  }
  c.PoText.assign(text);
  c.Layout.source = c.PoText;
  return ReadOutcome::kRead;
}

inline bool SameSpans(const PoLayout& a, const PoLayout& b) {
  if (a.spans.size() != b.spans.size()) return false;
  for (std::size_t s = 0; s < a.spans.size(); ++s) {
    const SlotSpan &x = a.spans[s], &y = b.spans[s];
    if (x.writable != y.writable) return false;
    if (x.writable && (x.keyword_end != y.keyword_end || x.replace_end != y.replace_end))
      return false;
  }
  return true;
}

inline bool Writable(const Catalog& c, std::size_t slot) {
  return slot < c.Layout.spans.size() && c.Layout.spans[slot].writable;
}

inline std::string SlotFailure(const char* what, std::size_t slot, std::string_view before,
                               std::string_view after) {
  return std::string(what) + " at slot " + std::to_string(slot) + ": " + Shown(before) +
         " became " + Shown(after);
}

// Compares the entries `again` read from a saved text with those of `saved`,
// the catalog that was saved: the same listed entries with the same reference
// lines, msgids and comments; translations that saving wrote read back as the
// quoting promises and stay writable; all others read back unchanged.
inline std::string CompareReread(const Catalog& saved, const Catalog& again, const char* when) {
  const std::string prefix = std::string(when) + ": ";
  const std::int32_t count = saved.EntryCount();
  if (again.EntryCount() != count)
    return prefix + "entry count " + std::to_string(count) + " became " +
           std::to_string(again.EntryCount());
  for (std::size_t s = 0; s < kCatalogSlots; ++s)
    if (saved.HeaderLines[s] != again.HeaderLines[s])
      return prefix +
             SlotFailure("header line changed", s, saved.HeaderLines[s], again.HeaderLines[s]);
  for (std::size_t s = 0; s < static_cast<std::size_t>(count); ++s) {
    if (saved.MsgMods[s] != again.MsgMods[s])
      return prefix + SlotFailure("references changed", s, saved.MsgMods[s], again.MsgMods[s]);
    if (saved.MsgIds[s] != again.MsgIds[s])
      return prefix + SlotFailure("msgid changed", s, saved.MsgIds[s], again.MsgIds[s]);
    if (saved.MsgComments[s] != again.MsgComments[s])
      return prefix + SlotFailure("comment changed", s, saved.MsgComments[s], again.MsgComments[s]);
    if (Writable(saved, s)) {
      if (!Writable(again, s)) return prefix + "slot " + std::to_string(s) + " is no longer saved";
      if (MsgMod::QuoteLines(saved.MsgStrs[s]) != MsgMod::QuoteLines(again.MsgStrs[s]))
        return prefix + SlotFailure("written translation read back differently", s,
                                    saved.MsgStrs[s], again.MsgStrs[s]);
    } else {
      if (Writable(again, s)) return prefix + "slot " + std::to_string(s) + " became saved";
      if (saved.MsgStrs[s] != again.MsgStrs[s])
        return prefix +
               SlotFailure("kept translation changed", s, saved.MsgStrs[s], again.MsgStrs[s]);
    }
  }
  return "";
}

// Composes `c`, reads the result into `again` and compares; then composes
// `again`, which must give the same text once more.
inline std::string ComposeAndReread(const Catalog& c, Catalog& again, const char* when,
                                    std::string* composed_out = nullptr) {
  const std::string prefix = std::string(when) + ": ";
  const std::string composed = PotMod::ComposePo(c);
  const ReadOutcome outcome = ReadText(composed, again);
  if (outcome != ReadOutcome::kRead)
    return prefix + "the composed text cannot be read: " + Name(outcome);
  std::string failure = CompareReread(c, again, when);
  if (!failure.empty()) return failure;
  if (PotMod::ComposePo(again) != composed)
    return prefix + "composing the reread catalog gives another text";
  if (composed_out) *composed_out = composed;
  return "";
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Loading the bytes from a real file must leave the catalog exactly as the
// in-memory reading did, and fail the same way when that failed.
inline std::string CompareWithFileLoad(std::string_view bytes, const Catalog& direct,
                                       ReadOutcome outcome, Catalog& loaded,
                                       const std::string& file_prefix) {
  const std::string path = file_prefix + "in.po";
  WriteFileBytes(path, bytes);
  Reset(loaded);
  ReadOutcome got = ReadOutcome::kRead;
  try {
    PotMod::LoadPo(path, loaded);
  } catch (const FileError&) {
    got = ReadOutcome::kNoReferenceLine;
  } catch (const std::out_of_range&) {
    got = ReadOutcome::kHeaderTooLong;
  }
  std::remove(path.c_str());
  if (got != outcome)
    return std::string("LoadPo: ") + Name(got) + " where reading the bytes gave " + Name(outcome);
  const CatalogTable Catalog::*tables[] = {&Catalog::MsgMods, &Catalog::MsgIds, &Catalog::MsgStrs,
                                           &Catalog::MsgComments, &Catalog::HeaderLines};
  for (const CatalogTable Catalog::*table : tables)
    for (std::size_t s = 0; s < kCatalogSlots; ++s)
      if ((direct.*table)[s] != (loaded.*table)[s])
        return SlotFailure("LoadPo read a table differently", s, (direct.*table)[s],
                           (loaded.*table)[s]);
  if (outcome != ReadOutcome::kRead) return "";
  if (loaded.PoText != bytes) return "LoadPo: PoText is not the file's bytes";
  if (loaded.Layout.source != loaded.PoText) return "LoadPo: the layout does not describe PoText";
  if (!SameSpans(loaded.Layout, direct.Layout)) return "LoadPo: another layout";
  return "";
}

// Checks every promise on `bytes`; returns what broke, or "" when all held.
// With `file_prefix`, loading and saving also go through real files, whose
// paths are the prefix followed by "in.po" and "out.po"; each is removed
// after use.
inline std::string CheckRoundTrip(std::string_view bytes, Workspace& ws,
                                  const std::string* file_prefix = nullptr) {
  Catalog& c = *ws.first;
  Catalog& again = *ws.second;
  const ReadOutcome outcome = ReadText(bytes, c);
  if (file_prefix) {
    std::string failure = CompareWithFileLoad(bytes, c, outcome, again, *file_prefix);
    if (!failure.empty()) return failure;
  }
  if (outcome != ReadOutcome::kRead) {
    // Nothing was read, so there is nothing to save either.
    c.PoText.assign(bytes);
    c.Layout = PoLayout();
    try {
      (void)PotMod::ComposePo(c);
      return std::string("composing a text that cannot be read succeeded (") + Name(outcome) + ")";
    } catch (const FileError&) {
      return "";
    }
  }

  const std::int32_t count = c.EntryCount();
  if (c.Layout.spans.size() != kCatalogSlots)
    return "the layout has " + std::to_string(c.Layout.spans.size()) + " spans";
  bool any_writable = false;
  std::size_t previous_end = 0;  // the writer copies the text between spans in order
  for (std::size_t s = 0; s < kCatalogSlots; ++s) {
    if (!Writable(c, s)) continue;
    any_writable = true;
    if (s >= static_cast<std::size_t>(count))
      return "slot " + std::to_string(s) + " is saved but not listed (" + std::to_string(count) +
             " entries)";
    const SlotSpan& span = c.Layout.spans[s];
    if (span.keyword_end < previous_end || span.keyword_end > span.replace_end ||
        span.replace_end > bytes.size())
      return "slot " + std::to_string(s) + " has a span out of order or outside the text";
    previous_end = span.replace_end;
  }
  // Each SavesSlot call compares the whole text with the layout's copy of it,
  // so asking every slot would dominate the run; the edges are where an
  // off-by-one would show.
  for (std::int32_t s : {0, 1, count - 1, count, kCatalogSlots - 1})
    if (s >= 0 && s < kCatalogSlots && c.SavesSlot(s) != Writable(c, static_cast<std::size_t>(s)))
      return "SavesSlot(" + std::to_string(s) + ") disagrees with the layout";

  // Saving without edits.
  std::string failure;
  try {
    if (!any_writable && PotMod::ComposePo(c) != bytes)
      return "without a writable entry, composing changed the text";
    failure = ComposeAndReread(c, again, "unedited");
    if (!failure.empty()) return failure;

    // Saving after typing a translation into every writable entry.
    const std::uint64_t hash = Fnv1a(bytes);
    for (std::size_t s = 0; s < kCatalogSlots; ++s)
      if (Writable(c, s)) c.MsgStrs[s] = TypedTranslation(bytes, hash, s);
    std::string composed;
    failure = ComposeAndReread(c, again, "edited", &composed);
    if (!failure.empty()) return failure;
    if (file_prefix) {
      const std::string path = *file_prefix + "out.po";
      PotMod::SavePo(path, c);
      const std::string written = ReadFileBytes(path);
      std::remove(path.c_str());
      if (written != composed) return "SavePo wrote other bytes than ComposePo returns";
    }
    // The layout is only a cache of scanning PoText: without it, or with one
    // left over from another text, composing must scan afresh and agree.
    if (hash & 1) {
      c.Layout.spans.clear();
    } else {
      c.Layout.source += '\n';
    }
    if (PotMod::ComposePo(c) != composed)
      return "composing without the cached layout gives another text";
  } catch (const std::exception& e) {
    return std::string("composing a read catalog threw: ") + e.what();
  }
  return "";
}

}  // namespace po_fuzz

// Drives the catalog reader and writer from the command line, so that a script
// can hand the files they produce to gettext, polib and Babel.
//
//   po_resave IN OUT EDITS   read IN, put the translations in EDITS into their
//                            slots, save the catalog as OUT
//   po_resave --writable IN  print, one a line, the slots whose translation a
//                            save writes
//   po_resave --entries IN   print the number of listed entries
//   po_resave --plural IN    print, one a line, each plural entry as "<slot>
//                            <forms shown> <forms in the file> <1 when a save
//                            writes it, else 0>"
//   po_resave --dump IN      print, one a line, each listed entry as its
//                            msgctxt (or "-" for none), msgid, msgid_plural,
//                            the number of its translations and each of them,
//                            1 or 0 for fuzzy and why saving keeps it (""
//                            when it writes it); each text as "<length>:"
//                            and its bytes, as gettext joins their pieces,
//                            escapes as written, so that any byte a catalog
//                            holds (texinfo's \x1f) stands as it is; then a
//                            line "obsolete <count>"
//
// EDITS is a sequence of records "<slot> <length>\n<length bytes>\n", or
// "<slot>/<form> <length>\n<length bytes>\n" for a form of a plural entry,
// or "<slot>~\n" to turn the entry's fuzzy flag over. The
// bytes are taken as they stand, so a translation may hold quotes,
// backslashes, CR, LF or any byte of a legacy charset; an empty file means a
// save without edits.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "3_catalog/catalog.h"
#include "3_catalog/pot_mod.h"

namespace {

struct Edit {
  std::int32_t slot = 0;
  int form = -1;              // a plural form, or -1 for the msgstr
  bool toggle_fuzzy = false;  // turns the fuzzy flag over instead
  std::string text;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the edits");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(path + ": cannot read the edits");
  return bytes;
}

// Reads the decimal number at `pos` and the single delimiter after it, one of
// `delimiters`, which it stores in `found` when given.
std::int64_t ReadNumber(std::string_view bytes, std::size_t& pos, std::string_view delimiters,
                        const std::string& path, char* found = nullptr) {
  const std::size_t start = pos;
  std::int64_t value = 0;
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
    value = value * 10 + (bytes[pos] - '0');
    if (value > (std::int64_t{1} << 40))
      throw std::runtime_error(path + ": number too large at byte " + std::to_string(start));
    ++pos;
  }
  if (pos == start || pos >= bytes.size() || delimiters.find(bytes[pos]) == std::string_view::npos)
    throw std::runtime_error(path + ": malformed record header at byte " + std::to_string(start));
  if (found != nullptr) *found = bytes[pos];
  ++pos;
  return value;
}

std::vector<Edit> ParseEdits(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  std::vector<Edit> edits;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char after_slot = ' ';
    const std::int64_t slot = ReadNumber(bytes, pos, " /~", path, &after_slot);
    if (slot < 0 || slot > INT32_MAX)
      throw std::runtime_error(path + ": no catalog slot " + std::to_string(slot));
    if (after_slot == '~') {
      if (pos >= bytes.size() || bytes[pos] != '\n')
        throw std::runtime_error(path + ": malformed fuzzy record at byte " + std::to_string(pos));
      ++pos;
      edits.push_back({static_cast<std::int32_t>(slot), -1, true, {}});
      continue;
    }
    const std::int64_t form = after_slot == '/' ? ReadNumber(bytes, pos, " ", path) : -1;
    const std::int64_t length = ReadNumber(bytes, pos, "\n", path);
    // The trailing LF keeps records apart and catches a wrong length early.
    if (static_cast<std::uint64_t>(length) + 1 > bytes.size() - pos ||
        bytes[pos + static_cast<std::size_t>(length)] != '\n')
      throw std::runtime_error(path + ": record for slot " + std::to_string(slot) +
                               " does not hold " + std::to_string(length) + " bytes");
    edits.push_back({static_cast<std::int32_t>(slot),
                     static_cast<int>(std::min<std::int64_t>(form, 1000)), false,
                     bytes.substr(pos, static_cast<std::size_t>(length))});
    pos += static_cast<std::size_t>(length) + 1;
  }
  return edits;
}

int Usage() {
  std::cerr << "usage: po_resave IN OUT EDITS\n"
               "       po_resave --writable IN\n"
               "       po_resave --entries IN\n"
               "       po_resave --plural IN\n"
               "       po_resave --dump IN\n";
  return 2;
}

int Run(const std::vector<std::string>& args) {
  // The catalog holds several thousand strings; keep it off the stack.
  auto catalog = std::make_unique<Catalog>();
  if (args.size() == 2 && args[0] == "--writable") {
    PotMod::LoadPo(args[1], *catalog);
    for (std::int32_t slot = 0; slot < catalog->EntryCount(); ++slot)
      if (catalog->SavesSlot(slot)) std::cout << slot << '\n';
    return 0;
  }
  if (args.size() == 2 && args[0] == "--entries") {
    PotMod::LoadPo(args[1], *catalog);
    std::cout << catalog->EntryCount() << '\n';
    return 0;
  }
  if (args.size() == 2 && args[0] == "--dump") {
    PotMod::LoadPo(args[1], *catalog);
    const std::string& text = catalog->PoText;
    const PoLayout& layout = catalog->Layout();
    auto field = [](std::string_view bytes) { std::cout << bytes.size() << ':' << bytes; };
    for (std::int32_t slot = 0; slot < catalog->EntryCount(); ++slot) {
      const PoRecord& r = catalog->Record(slot);
      if (r.has_msgctxt)
        field(JoinedPieces(text, r.msgctxt, ""));
      else
        std::cout << '-';
      field(JoinedPieces(text, r.msgid, ""));
      field(JoinedPieces(text, r.msgid_plural, ""));
      std::cout << std::max<int>(r.form_count, 1) << ':';
      if (r.form_count == 0) field(JoinedPieces(text, r.msgstr, ""));
      for (std::uint16_t f = 0; f < r.form_count; ++f)
        field(JoinedPieces(text, layout.FormsOf(r)[f].value, ""));
      std::string why;
      if (!catalog->SavesSlot(slot)) {
        const PluralEntry* plural = catalog->Plurals.Entry(slot);
        why = plural ? plural->kept_because : KeptBecause(r.kept);
      }
      std::cout << (r.fuzzy ? 1 : 0);
      field(why);
      std::cout << '\n';
    }
    std::cout << "obsolete " << catalog->ObsoleteCount() << '\n';
    return 0;
  }
  if (args.size() == 2 && args[0] == "--plural") {
    PotMod::LoadPo(args[1], *catalog);
    for (std::int32_t slot = 0; slot < catalog->Plurals.size(); ++slot)
      if (const PluralEntry* entry = catalog->Plurals.Entry(slot))
        std::cout << slot << ' ' << catalog->Plurals.FormCount(slot) << ' ' << entry->read.size()
                  << ' ' << catalog->SavesSlot(slot) << '\n';
    return 0;
  }
  if (args.size() != 3 || args[0].starts_with("--")) return Usage();

  const std::vector<Edit> edits = ParseEdits(args[2]);
  PotMod::LoadPo(args[0], *catalog);
  catalog->PoPath = args[0];
  for (const Edit& edit : edits) {
    if (edit.toggle_fuzzy) {
      if (edit.slot >= catalog->EntryCount())
        throw std::runtime_error("no catalog slot " + std::to_string(edit.slot));
      catalog->FuzzyToggled.resize(static_cast<std::size_t>(catalog->EntryCount()));
      catalog->FuzzyToggled[static_cast<std::size_t>(edit.slot)] =
          !catalog->FuzzyToggled[static_cast<std::size_t>(edit.slot)];
    } else if (edit.form >= 0)
      catalog->Plurals.Store(edit.slot, edit.form, edit.text);
    else
      catalog->MsgStrs.at(edit.slot) = edit.text;
  }
  PotMod::SavePo(args[1], *catalog);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const int rc = Run(args);
    std::cout.flush();
    return std::cout ? rc : 1;
  } catch (const std::exception& e) {
    std::cerr << "po_resave: " << e.what() << '\n';
    return 1;
  }
}

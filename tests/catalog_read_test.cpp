#include "4_session/catalog_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "4_session/editing_session.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kCatalog =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
    "#: a.c:1\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n";

std::vector<std::string> RealCatalogs() {
  std::vector<std::string> paths;
  for (const auto& file : fs::directory_iterator(TRANSLATE_REAL_CATALOGS))
    if (file.path().extension() == ".po") paths.push_back(file.path().string());
  return paths;
}

// What the session then holds: everything a window or a save reads of it.
void ExpectSameCatalog(const EditingSession& read_ahead, const EditingSession& read_here) {
  const Catalog& a = read_ahead.catalog();
  const Catalog& b = read_here.catalog();
  EXPECT_EQ(a.PoPath, b.PoPath);
  EXPECT_EQ(a.PoText, b.PoText);
  EXPECT_EQ(a.MsgMods, b.MsgMods);
  EXPECT_EQ(a.MsgIds, b.MsgIds);
  EXPECT_EQ(a.MsgStrs, b.MsgStrs);
  EXPECT_EQ(read_ahead.EntryCount(), read_here.EntryCount());
  EXPECT_EQ(read_ahead.codec().Name(), read_here.codec().Name());
  EXPECT_EQ(read_ahead.ObsoleteCount(), read_here.ObsoleteCount());
  EXPECT_FALSE(read_ahead.HasUnsavedTranslations());
  EXPECT_FALSE(read_ahead.ChangedOnDisk());
  // The states read beside the window are those of the catalog in force.
  const EntryStates fresh(a);
  const EntryStates& states = read_ahead.work().States();
  ASSERT_EQ(states.size(), fresh.size());
  for (std::int32_t slot = 0; slot < fresh.size(); ++slot)
    ASSERT_EQ(states.At(slot), fresh.At(slot)) << "slot " << slot;
  EXPECT_EQ(states.Counts().translated, fresh.Counts().translated);
  EXPECT_EQ(states.Counts().fuzzy, fresh.Counts().fuzzy);
  EXPECT_EQ(states.Counts().untranslated, fresh.Counts().untranslated);
  EXPECT_EQ(states.Counts().kept, fresh.Counts().kept);
}

// A catalog read ahead on its own thread and put in force by Open is the
// catalog Open reads itself, on every real catalog; it saves unedited byte for
// byte, and its stamp notices a later change on disk.
TEST(CatalogReadTest, WhatIsReadAheadIsWhatOpenReads) {
  TempDir dir;
  for (const std::string& real : RealCatalogs()) {
    SCOPED_TRACE(real);
    const std::string path = dir.File(fs::path(real).filename().string());
    WriteBytes(path, ReadBytes(real));
    CatalogRead read(path);
    EditingSession read_ahead("UTF-8"), read_here("UTF-8");
    read_ahead.Open(path, &read);
    read_here.Open(path);
    ExpectSameCatalog(read_ahead, read_here);
    EXPECT_FALSE(read.Take()) << "handed over once";

    read_ahead.Save([] { return false; });
    EXPECT_EQ(ReadBytes(path), ReadBytes(real));
    WriteBytes(path, ReadBytes(real) + "\n");
    EXPECT_TRUE(read_ahead.ChangedOnDisk());
  }
}

// Whenever the read ahead gives nothing, or was of another file, Open reads
// and fails as it does without one: the same exception, the catalog in force
// kept, PoPath aimed at a missing file.
TEST(CatalogReadTest, OpenFailsAsWithoutOneWhenNothingWasReadAhead) {
  TempDir dir;
  const std::string good = dir.File("good.po");
  WriteBytes(good, kCatalog);
  const std::string header_alone = dir.File("header.po");
  WriteBytes(header_alone, "msgid \"\"\nmsgstr \"y\"\n");
  const std::string binary = dir.File("binary.po");
  WriteBytes(binary, std::string("\x7f"
                                 "ELF\0\0\0",
                                 7));
  const std::string missing = dir.File("missing.po");
  const std::string folder = dir.File("folder.po");
  fs::create_directory(folder);
  struct Case {
    const char* what;
    std::string read, opened;
    bool not_found;  // CatalogNotFound rather than another failure
  };
  const Case cases[] = {
      {"no entry besides the header", header_alone, header_alone, false},
      {"not a catalog", binary, binary, false},
      {"a missing file", missing, missing, true},
      {"a folder", folder, folder, true},
      {"a read of another file, which is missing", good, missing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditingSession session("UTF-8");
    session.Open(good);
    CatalogRead read(c.read);
    if (!c.not_found)
      EXPECT_ANY_THROW(session.Open(c.opened, &read));
    else
      EXPECT_THROW(session.Open(c.opened, &read), CatalogNotFound);
    EXPECT_EQ(session.EntryCount(), 1);
    EXPECT_EQ(session.catalog().PoPath, c.opened == missing ? missing : good);
  }
  // A read of no file reads nothing; Open then reads the file itself.
  CatalogRead nothing{std::string()};
  EXPECT_FALSE(nothing.Take());
  EditingSession session("UTF-8");
  session.Open(good, &nothing);
  EXPECT_EQ(session.EntryCount(), 1);
}

}  // namespace

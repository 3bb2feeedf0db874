/*
 * Checks reading, writing and deleting of files through FileSystemObject against real files in a
 * TempDir. Files are prepared with WriteBytes and checked with ReadBytes, which bypass the classes
 * under test, so an error in reading cannot hide one in writing. The reading tests mix readline,
 * read and ReadAppend on one SequentialFile, because all three share a single position. The
 * writing tests turn on Close: until it is called, the old file must stay as it was. Refusals are
 * expected as FileError.
 */
#include "1_platform/text_file_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/test_support.h"

namespace {

// Stops on AtEndOfStream alone, so an empty file gives an empty vector and not one empty line.
std::vector<std::string> ReadAllLines(const std::string& path) {
  FileSystemObject fso;
  SequentialFile in = fso.opentextfile(path);
  std::vector<std::string> lines;
  while (!in.AtEndOfStream()) lines.push_back(in.readline());
  in.Close();
  return lines;
}

TEST(SequentialFileTest, ReadlineSplitsAtLfAndDropsTheCrBeforeIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "a\nb\n" gives two lines and "\n\r\n\n"
  // three empty ones. A CR goes before an LF or at the very end of the file, but stays inside a
  // line. The NUL case gives its lengths, since a string built from the bare literal would stop at
  // the NUL.
  const std::vector<Case> cases = {
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"lone cr stays inside", "a\rb\nc", {"a\rb", "c"}},
      {"cr at the very end", "a\r", {"a"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"empty file", "", {}},
      {"nul bytes", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteBytes(dir.File("f"), c.bytes);
    EXPECT_EQ(ReadAllLines(dir.File("f")), c.lines) << c.name;
  }
}

TEST(SequentialFileTest, LongLinesComeWhole) {
  TempDir dir;
  const std::string long_line(300000, 'x');
  WriteBytes(dir.File("f"), long_line + "\r\nend");
  EXPECT_EQ(ReadAllLines(dir.File("f")), (std::vector<std::string>{long_line, "end"}));
}

TEST(SequentialFileTest, ReadlinePastTheEndThrowsNamingTheFile) {
  TempDir dir;
  WriteBytes(dir.File("f"), "only\n");
  FileSystemObject fso;
  SequentialFile in = fso.opentextfile(dir.File("f"));
  EXPECT_EQ(in.readline(), "only");
  try {
    // The only line is taken, and its LF does not leave an empty second line to return.
    in.readline();
    FAIL() << "expected FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir.File("f"));
    EXPECT_NE(std::string(e.what()).find(dir.File("f")), std::string::npos);
  }
}

TEST(SequentialFileTest, ReadReturnsTheBytesLeftAfterEarlierLines) {
  TempDir dir;
  WriteBytes(dir.File("f"), "one\r\ntwo\r\nthree");
  FileSystemObject fso;
  SequentialFile in = fso.opentextfile(dir.File("f"));
  EXPECT_EQ(in.readline(), "one");
  // Unlike readline, read changes nothing: after "one" and its line end are taken, four bytes are
  // "two\r", and the LF starts the next read. Asking for 100 returns just the six bytes left.
  EXPECT_EQ(in.read(4), "two\r");
  EXPECT_EQ(in.read(100), "\nthree");
  EXPECT_TRUE(in.AtEndOfStream());
}

// Appending reads what read would, after what the buffer holds already.
TEST(SequentialFileTest, ReadAppendAddsTheBytesLeftToTheBuffer) {
  TempDir dir;
  WriteBytes(dir.File("f"), "one\r\ntwo");
  FileSystemObject fso;
  SequentialFile in = fso.opentextfile(dir.File("f"));
  std::string text = "kept:";
  in.ReadAppend(text, 3);
  EXPECT_EQ(text, "kept:one");
  // Asking for no bytes is allowed and must neither change the buffer nor move the position.
  in.ReadAppend(text, 0);
  EXPECT_EQ(text, "kept:one");
  in.ReadAppend(text, 100);
  EXPECT_EQ(text, "kept:one\r\ntwo");
  EXPECT_TRUE(in.AtEndOfStream());
  in.Close();
  // After Close a read throws, and the next check shows that the caller's buffer keeps its text.
  EXPECT_THROW(in.ReadAppend(text, 1), FileError);
  EXPECT_EQ(text, "kept:one\r\ntwo");
}

// A large read is divided among threads: its bytes must still come in order,
// after what was read before, and a file shorter than asked ends the text.
TEST(SequentialFileTest, ALargeReadGivesTheFileInOrder) {
  TempDir dir;
  std::string bytes(13 * 1024 * 1024 + 77, '\0');
  // Each byte comes from its index, so that blocks put together in the wrong order show up in the
  // comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteBytes(dir.File("f"), bytes);
  FileSystemObject fso;
  // The file has 13 MiB and 77 bytes. After the first 1000 bytes, asking for 12 MiB ends inside
  // the file, while asking for 40 MiB runs past its end and must give just what is left.
  for (const std::int64_t ask : {std::int64_t{12} * 1024 * 1024, std::int64_t{40} * 1024 * 1024}) {
    SequentialFile in = fso.opentextfile(dir.File("f"));
    std::string text = in.read(1000);
    in.ReadAppend(text, ask);
    const std::size_t want = std::min<std::size_t>(bytes.size(), 1000 + ask);
    ASSERT_EQ(text.size(), want);
    // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of both strings. In
    // the second round want equals the file size, so substr below gives an empty string and the
    // read must too.
    EXPECT_TRUE(text == bytes.substr(0, want));
    // Reading goes on where the large read ended.
    EXPECT_EQ(in.read(5), bytes.substr(want, 5));
  }
}

TEST(FileSystemObjectTest, OpeningAMissingFileOrAFolderThrows) {
  TempDir dir;
  FileSystemObject fso;
  EXPECT_THROW(fso.opentextfile(dir.File("missing")), FileError);
  EXPECT_THROW(fso.opentextfile(dir.path().string()), FileError);
  // A pipe with no writer would block a plain open for ever.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_THROW(fso.opentextfile(dir.File("pipe")), FileError);
  // /dev/null exists and can be opened, so the refusal has to come from its not being a regular
  // file.
  EXPECT_THROW(fso.opentextfile("/dev/null"), FileError);
  EXPECT_FALSE(fso.fileexists(dir.File("missing")));
  EXPECT_FALSE(fso.fileexists(dir.path().string()));
  EXPECT_THROW(fso.filesize(dir.File("missing")), FileError);
}

TEST(FileSystemObjectTest, WritesReachTheDiskOnlyWhenClosed) {
  TempDir dir;
  const std::string path = dir.File("f.po");
  WriteBytes(path, "old");
  FileSystemObject fso;
  {
    WritableFile out = fso.createtextfile(path);
    out.write("new");
    out.writeline(" text");
    EXPECT_EQ(ReadBytes(path), "old");
    out.Close();
  }
  EXPECT_EQ(ReadBytes(path), "new text\r\n");
  // "new" is 3 bytes, " text" is 5 and the CRLF added by writeline is 2.
  EXPECT_EQ(fso.filesize(path), 10);
  {
    WritableFile abandoned = fso.createtextfile(path);
    // Going out of scope without Close must drop the text and leave the finished file alone.
    abandoned.write("half");
  }
  EXPECT_EQ(ReadBytes(path), "new text\r\n");
  // Nothing of either write is left behind beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(FileSystemObjectTest, ReadOnlyIsDecidedByThePermissionBitsEvenForRoot) {
  TempDir dir;
  const std::string path = dir.File("locked.po");
  WriteBytes(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  FileSystemObject fso;
  // Root may write to a file with mode 0444, so trying to open it would not tell; the bits must
  // decide.
  EXPECT_TRUE(fso.isreadonly(path));
  EXPECT_THROW(fso.createtextfile(path), FileError);
  EXPECT_THROW(fso.deletefile(path), FileError);
  EXPECT_EQ(ReadBytes(path), "keep");
  // With 0200 the owner may write but not read, and that does not count as read-only.
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  EXPECT_FALSE(fso.isreadonly(path));
}

TEST(FileSystemObjectTest, ReplacingAFileKeepsItsPermissionBits) {
  TempDir dir;
  const std::string path = dir.File("f.po");
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  FileSystemObject fso;
  WritableFile out = fso.createtextfile(path);
  out.write("new");
  out.Close();
  EXPECT_EQ(ReadBytes(path), "new");
  // A new file put in place of the old one would get default bits unless they were carried over.
  EXPECT_EQ(PermissionBits(path), 0640u);
}

TEST(FileSystemObjectTest, WritingThroughASymbolicLinkKeepsTheLink) {
  TempDir dir;
  const std::string target = dir.File("real.po");
  const std::string link = dir.File("link.po");
  WriteBytes(target, "old");
  std::filesystem::create_symlink(target, link);
  FileSystemObject fso;
  WritableFile out = fso.createtextfile(link);
  out.write("new");
  out.Close();
  // Replacing the link itself would turn link.po into a plain file and leave "old" in real.po.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new");
}

TEST(FileSystemObjectTest, CreateRefusesWhatItCannotDoSafely) {
  TempDir dir;
  FileSystemObject fso;
  WriteBytes(dir.File("exists"), "x");
  EXPECT_THROW(fso.createtextfile(dir.path().string()), FileError);
  EXPECT_THROW(fso.createtextfile(dir.File("no/such/folder/f")), FileError);
  EXPECT_THROW(fso.createtextfile("/dev/null"), FileError);
  EXPECT_EQ(ReadBytes(dir.File("exists")), "x");
}

TEST(FileSystemObjectTest, DeleteRemovesAFileAndRefusesAMissingOne) {
  TempDir dir;
  FileSystemObject fso;
  WriteBytes(dir.File("f"), "x");
  fso.deletefile(dir.File("f"));
  EXPECT_FALSE(fso.fileexists(dir.File("f")));
  // The first delete has removed the file, so a second one must throw and not pass silently.
  EXPECT_THROW(fso.deletefile(dir.File("f")), FileError);
  EXPECT_THROW(fso.deletefile(dir.path().string()), FileError);
}

TEST(FileSystemObjectTest, PathsWithSpacesAndNonAsciiCharactersWork) {
  TempDir dir;
  const std::string path = dir.File("ملف ترجمة é.po");
  FileSystemObject fso;
  WritableFile out = fso.createtextfile(path);
  out.writeline("x");
  out.Close();
  EXPECT_TRUE(fso.fileexists(path));
  EXPECT_EQ(ReadAllLines(path), std::vector<std::string>{"x"});
}

}  // namespace

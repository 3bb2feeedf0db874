#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A file read once from its start, byte by byte: one byte is one character
// and nothing is decoded. Made by FileSystemObject::opentextfile and owned by
// whoever opened it; the file is closed when the object goes. Every failure
// throws FileError naming the file.
class SequentialFile {
 public:
  SequentialFile(SequentialFile&&) noexcept = default;
  SequentialFile& operator=(SequentialFile&&) noexcept = default;
  ~SequentialFile();

  // The next line without its line end: a line ends at LF, and a CR right
  // before that LF (or before the end of the file) is dropped too. A lone CR
  // elsewhere stays in the line. Throws when nothing is left to read.
  std::string readline();
  // True when nothing is left to read.
  bool AtEndOfStream();
  // The next `count` bytes, fewer only when the file ends first.
  std::string read(std::int64_t count);
  // Appends the next `count` bytes to `text`, fewer only when the file ends
  // first, so that a whole file can be read into one buffer reserved for it.
  void ReadAppend(std::string& text, std::int64_t count);
  // Closes the file; reading afterwards throws. Closing twice does nothing.
  void Close();

 private:
  friend class FileSystemObject;
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  SequentialFile(std::string path, std::FILE* file);
  std::FILE* Open() const;

  std::string path_;
  std::unique_ptr<std::FILE, CloseFile> file_;
};

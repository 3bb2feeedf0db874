/*
 * Implements file checks, deletion and text streams on top of Qt's file classes, turning failures
 * into FileError. A stream is opened by FileSystemObject either for reading or for writing, and
 * its Impl records which, so calls of the other kind throw. Reading pulls blocks into a shared
 * buffer that readline, AtEndOfStream and read all consume through one cursor. Writing goes to a
 * QSaveFile, so the target changes only when Close() commits; a writer destroyed without Close()
 * leaves no new file.
 */
#include "platform/text_file_service.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

QString ToQtPath(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string Cause(const QFileDevice& file) { return file.errorString().toStdString(); }

// A file counts as read-only when none of these bits is set; one of them is enough to make it
// writable.
constexpr QFileDevice::Permissions kAnyWriteBit =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// Reading in large blocks keeps a line-by-line read of a big file cheap.
constexpr qint64 kReadBlock = 1 << 16;

}  // namespace

struct TextStream::Impl {
  std::string path;
  bool writing = false;
  bool closed = false;
  QFile reader;
  QSaveFile writer;
  // Bytes before `cursor` are already handed out and stay here until the next Fill() drops them.
  std::string buffer;  // bytes read from `reader` but not yet handed out
  std::size_t cursor = 0;
  bool exhausted = false;  // `reader` has nothing more to give

  void Require(bool for_writing) const {
    if (closed) throw FileError(path, "the stream is closed");
    if (writing != for_writing)
      throw FileError(path, for_writing ? "the stream is not open for writing"
                                        : "the stream is not open for reading");
  }

  // Appends up to one block from the file to the buffer; false at the end.
  bool Fill() {
    if (exhausted) return false;
    // Dropping consumed bytes keeps the buffer from growing with the file, but it moves the rest
    // to offset 0, so callers must recompute any index or pointer they hold.
    if (cursor > 0) {
      buffer.erase(0, cursor);
      cursor = 0;
    }
    const std::size_t old_size = buffer.size();
    buffer.resize(old_size + kReadBlock);
    const qint64 got = reader.read(buffer.data() + old_size, kReadBlock);
    if (got < 0) {
      buffer.resize(old_size);
      throw FileError(path, "cannot read: " + Cause(reader));
    }
    buffer.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) exhausted = true;
    return got > 0;
  }
};

TextStream::TextStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextStream::TextStream(TextStream&&) noexcept = default;
TextStream& TextStream::operator=(TextStream&&) noexcept = default;
TextStream::~TextStream() {
  if (impl_ && impl_->writing && !impl_->closed) impl_->writer.cancelWriting();
}

std::string TextStream::readline() {
  impl_->Require(false);
  Impl& s = *impl_;
  // Marks where the search for LF resumes, so a line spanning several blocks is not rescanned from
  // its start after each Fill().
  std::size_t searched = s.cursor;
  for (;;) {
    const char* base = s.buffer.data();
    const void* lf = std::memchr(base + searched, '\n', s.buffer.size() - searched);
    if (lf != nullptr) {
      const std::size_t end = static_cast<const char*>(lf) - base;
      std::size_t content_end = end;
      // Strips one CR before the LF: for "ab\r\n" at cursor 0, end is 3, the line is "ab" and the
      // cursor moves to 4. The comparison with the cursor keeps an empty line from looking at the
      // previous line's bytes.
      if (content_end > s.cursor && base[content_end - 1] == '\r') --content_end;
      std::string line(base + s.cursor, content_end - s.cursor);
      s.cursor = end + 1;
      return line;
    }
    // Kept as a distance from the cursor because Fill() may shift the buffer.
    const std::size_t scanned = s.buffer.size() - s.cursor;
    if (!s.Fill()) break;
    searched = s.cursor + scanned;
  }
  // Only a last line without LF gets past this point. A file ending in LF has no extra empty line
  // after it, so callers check AtEndOfStream() first.
  if (s.cursor >= s.buffer.size()) throw FileError(s.path, "read past the end of the file");
  std::size_t content_end = s.buffer.size();
  if (s.buffer[content_end - 1] == '\r') --content_end;
  std::string line = s.buffer.substr(s.cursor, content_end - s.cursor);
  s.cursor = s.buffer.size();
  return line;
}

bool TextStream::AtEndOfStream() {
  impl_->Require(false);
  // May read a block ahead; those bytes stay buffered for the next read.
  if (impl_->cursor < impl_->buffer.size()) return false;
  return !impl_->Fill();
}

std::string TextStream::read(std::int64_t count) {
  impl_->Require(false);
  Impl& s = *impl_;
  if (count <= 0) return std::string();
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t buffered = std::min(wanted, s.buffer.size() - s.cursor);
  std::string text = s.buffer.substr(s.cursor, buffered);
  s.cursor += buffered;
  std::size_t have = buffered;
  // Reached with bytes still wanted only once the buffer is drained, so reading straight from the
  // file keeps the order. A short read is retried until `count` bytes are in or the file ends, so
  // the result can be shorter than asked.
  while (have < wanted && !s.exhausted) {
    text.resize(wanted);
    const qint64 got = s.reader.read(text.data() + have, static_cast<qint64>(wanted - have));
    if (got < 0) throw FileError(s.path, "cannot read: " + Cause(s.reader));
    if (got == 0) s.exhausted = true;
    have += static_cast<std::size_t>(got);
  }
  text.resize(have);
  return text;
}

void TextStream::write(const std::string& text) {
  impl_->Require(true);
  if (text.empty()) return;
  // A partial write counts as a failure too.
  if (impl_->writer.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size()))
    throw FileError(impl_->path, "cannot write: " + Cause(impl_->writer));
}

void TextStream::writeline(const std::string& text) {
  write(text);
  write("\r\n");
}

void TextStream::Close() {
  if (!impl_ || impl_->closed) return;
  // Set before the commit, so a second Close() does nothing even when the first one threw.
  impl_->closed = true;
  if (!impl_->writing) {
    impl_->reader.close();
    return;
  }
  // Commit puts the finished file in place of the target; errors can surface as late as here, so a
  // caller that skips Close() loses the text.
  if (!impl_->writer.commit())
    throw FileError(impl_->path, "cannot write: " + Cause(impl_->writer));
}

bool FileSystemObject::fileexists(const std::string& path) const {
  return QFileInfo(ToQtPath(path)).isFile();
}

bool FileSystemObject::isreadonly(const std::string& path) const {
  const QFileInfo info(ToQtPath(path));
  return info.isFile() && (info.permissions() & kAnyWriteBit) == 0;
}

TextStream FileSystemObject::createtextfile(const std::string& path, bool overwrite,
                                            bool unicode) const {
  if (unicode) throw FileError(path, "Unicode text files are not supported");
  const QFileInfo info(ToQtPath(path));
  if (info.exists() && !info.isFile()) throw FileError(path, "not a file");
  // Checked before anything is opened, so a refused call leaves the existing file untouched.
  if (info.exists() && !overwrite) throw FileError(path, "the file already exists");
  if (isreadonly(path)) throw FileError(path, "the file is read-only");
  auto impl = std::make_unique<TextStream::Impl>();
  impl->path = path;
  impl->writing = true;
  impl->writer.setFileName(ToQtPath(path));
  if (!impl->writer.open(QIODevice::WriteOnly))
    throw FileError(path, "cannot create: " + Cause(impl->writer));
  return TextStream(std::move(impl));
}

TextStream FileSystemObject::opentextfile(const std::string& path, int iomode, bool create) const {
  if (iomode != kForReading || create)
    throw FileError(path, "only reading an existing file is supported");
  if (QFileInfo(ToQtPath(path)).isDir()) throw FileError(path, "not a file");
  auto impl = std::make_unique<TextStream::Impl>();
  impl->path = path;
  impl->reader.setFileName(ToQtPath(path));
  // Unbuffered because Impl keeps its own block buffer; a second one in Qt would only copy the
  // bytes twice.
  if (!impl->reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw FileError(path, "cannot open: " + Cause(impl->reader));
  return TextStream(std::move(impl));
}

void FileSystemObject::deletefile(const std::string& path) const {
  const QFileInfo info(ToQtPath(path));
  // exists() follows links, so a dangling link is let through here and reported as "not a file"
  // below.
  if (!info.exists() && !info.isSymLink()) throw FileError(path, "no such file");
  if (!info.isFile()) throw FileError(path, "not a file");
  if (isreadonly(path)) throw FileError(path, "the file is read-only");
  QFile file(ToQtPath(path));
  if (!file.remove()) throw FileError(path, "cannot delete: " + Cause(file));
}

std::int64_t FileSystemObject::filesize(const std::string& path) const {
  const QFileInfo info(ToQtPath(path));
  if (!info.isFile()) throw FileError(path, info.exists() ? "not a file" : "no such file");
  // The size is in bytes, so CR and LF count too.
  return info.size();
}

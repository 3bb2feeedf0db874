#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// How a settings value reads as text and goes back to bytes. The settings file
// has no charset of its own: a translator's name may have been written as
// UTF-8 by one program and in the language's code page by another, so each
// value is read on its own and an unedited value keeps its very bytes.

// A value as it was read: its bytes, the text shown for them, and the charset
// that text was decoded from.
struct SettingValue {
  std::string bytes;
  QString text;
  QByteArray charset;
};

class SettingCodec {
 public:
  // The charset for values that are not UTF-8: the one `charset_setting` (the
  // file's own "Charset" value) names, when it is known here, reads ASCII as
  // ASCII and is not UTF-8 itself; otherwise CP1256, which maps every byte.
  explicit SettingCodec(const std::string& charset_setting);

  // The codec for the settings file at `path`, from its own "Charset" line.
  // An unreadable file, or one without that line, gives CP1256.
  static SettingCodec ForFile(const std::string& path);

  // The charset non-UTF-8 values are read with, as the converters name it.
  const QByteArray& Charset() const { return charset_; }

  // `bytes` as text: as UTF-8 when they are valid UTF-8; otherwise in
  // Charset(), or, should some bytes not be valid there, in CP1256. Never
  // fails and never shows a byte as a replacement character.
  SettingValue Decode(const std::string& bytes) const;

  // The bytes to write for `text` where `shown` was read. Unedited (the same
  // text), the value keeps its original bytes; edited, it is written in the
  // charset it was read with, or as UTF-8 when that charset cannot store it
  // or its bytes would read back as another text.
  std::string Encode(const SettingValue& shown, const QString& text) const;

 private:
  QByteArray charset_;
};

// `text` as one line of the settings file: each line break (CR LF, CR or LF)
// becomes one space. A value holding a line break would be written as two
// lines, the second read as a line of its own or as another key.
QString SingleLineValue(const QString& text);

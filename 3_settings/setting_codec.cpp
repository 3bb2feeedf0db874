#include "3_settings/setting_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

#include "3_settings/config_file_mod.h"

namespace {

constexpr char kFallbackCharset[] = "windows-1256";

QByteArrayView View(const std::string& bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// `bytes` decoded in `charset`, or nothing when some of them are not valid there.
std::optional<QString> DecodeIn(const QByteArray& charset, const std::string& bytes) {
  QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
  QString text = decoder(View(bytes));
  if (!decoder.isValid() || decoder.hasError()) return std::nullopt;
  return text;
}

// The converters' name for `name` when it can stand for the values of a file of
// "Key=value" lines: known, ASCII-compatible, and not UTF-8, which every value
// is tried as first anyway.
QByteArray LineCharset(const std::string& name) {
  if (name.empty()) return QByteArray();
  QStringDecoder decoder(name.c_str(), QStringConverter::Flag::Stateless);
  QStringEncoder encoder(name.c_str(), QStringConverter::Flag::Stateless);
  if (!decoder.isValid() || !encoder.isValid()) return QByteArray();
  const QByteArray canonical(decoder.name());
  if (canonical.compare("UTF-8", Qt::CaseInsensitive) == 0) return QByteArray();
  const QByteArray ascii("Right To Left=True 0123456789#");
  if (decoder(ascii) != QString::fromLatin1(ascii) || decoder.hasError()) return QByteArray();
  return canonical;
}

}  // namespace

SettingCodec::SettingCodec(const std::string& charset_setting)
    : charset_(LineCharset(charset_setting)) {
  if (charset_.isEmpty()) charset_ = kFallbackCharset;
}

SettingCodec SettingCodec::ForFile(const std::string& path) {
  return SettingCodec(ConfigFileMod::GetConfig("Charset", path));
}

SettingValue SettingCodec::Decode(const std::string& bytes) const {
  for (const QByteArray& charset : {QByteArray("UTF-8"), charset_}) {
    if (std::optional<QString> text = DecodeIn(charset, bytes))
      return SettingValue{bytes, *std::move(text), charset};
  }
  QStringDecoder fallback(kFallbackCharset, QStringConverter::Flag::Stateless);
  return SettingValue{bytes, fallback(View(bytes)), QByteArray(kFallbackCharset)};
}

std::string SettingCodec::Encode(const SettingValue& shown, const QString& text) const {
  if (text == shown.text) return shown.bytes;
  QStringEncoder encoder(shown.charset.constData(), QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder(text);
  if (encoder.isValid() && !encoder.hasError()) {
    std::string candidate(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Some encoders put "?" for what they cannot store without saying so, and
    // bytes of a code page may happen to be valid UTF-8: only bytes that read
    // back as this very text are kept.
    if (Decode(candidate).text == text) return candidate;
  }
  return text.toStdString();
}

QString SingleLineValue(const QString& text) {
  QString line = text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QChar('\r'), QChar(' '));
  line.replace(QChar('\n'), QChar(' '));
  return line;
}

#include "3_catalog/catalog_codec.h"

#include <iconv.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>

#include "3_catalog/charset_syntax.h"
#include "3_catalog/header_charset.h"

namespace {

// An iconv descriptor that is closed when it goes out of scope.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in` whole. A sequence the conversion cannot take is replaced by
  // `replacement` (one input byte skipped) or, when `replacement` is null,
  // ends the conversion with false. Returns false too for a truncated input.
  bool Convert(const std::string& in, std::string& out, const char* replacement) {
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    bool whole = true;
    while (in_left > 0) {
      if (Step(&in_ptr, &in_left, out) || errno == E2BIG) continue;
      if (errno != EILSEQ && errno != EINVAL) return false;
      whole = false;
      if (!replacement) return false;
      out += replacement;
      // A truncated sequence can only stand at the end.
      if (errno == EINVAL) return false;
      ++in_ptr;
      --in_left;
    }
    // Ends a stateful charset's last shift sequence.
    while (!Step(nullptr, nullptr, out))
      if (errno != E2BIG) return false;
    return whole;
  }

 private:
  // One call of iconv, its output appended to `out`; false with errno set
  // when it stopped early.
  bool Step(char** in_ptr, std::size_t* in_left, std::string& out) {
    char buffer[4096];
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(cd_, in_ptr, in_left, &out_ptr, &out_left);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    errno = error;
    return result != static_cast<std::size_t>(-1);
  }

  iconv_t cd_;
};

bool QtConverts(const std::string& name) {
  return QStringDecoder(name.c_str()).isValid() && QStringEncoder(name.c_str()).isValid();
}

// True when Qt's converter for `name` reads and writes every ASCII character
// as itself. Some of ICU's converters read a byte of ASCII as another
// character (its CP949 reads 5C as the won sign); the C library's converter
// of the same name may not.
bool QtKeepsAscii(const std::string& name) {
  std::string ascii = "\t\n\r";
  for (char c = 0x20; c < 0x7f; ++c) ascii += c;
  QStringEncoder encoder(name.c_str(), QStringConverter::Flag::Stateless);
  QStringDecoder decoder(name.c_str(), QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder(QString::fromLatin1(ascii));
  const QString text = decoder(QByteArrayView(ascii.data(), static_cast<qsizetype>(ascii.size())));
  return bytes == QByteArray::fromStdString(ascii) && text == QString::fromLatin1(ascii);
}

bool IconvConverts(const std::string& name) {
  return Iconv("UTF-8", name.c_str()).valid() && Iconv(name.c_str(), "UTF-8").valid();
}

}  // namespace

CatalogCodec::CatalogCodec()
    : engine_(Engine::kQt), name_("ISO-8859-1"), display_name_(QStringLiteral("ISO-8859-1")) {}

CatalogCodec::CatalogCodec(Engine engine, std::string name, QString display_name)
    : engine_(engine), name_(std::move(name)), display_name_(std::move(display_name)) {}

std::optional<CatalogCodec> CatalogCodec::ForName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const bool qt = QtConverts(name);
  if (qt && !QtKeepsAscii(name) && IconvConverts(name))
    return CatalogCodec(Engine::kIconv, name, QString::fromStdString(name));
  if (qt) {
    // Some converters have no name of their own to show.
    const char* own = QStringDecoder(name.c_str()).name();
    const QString shown = own && *own ? QString::fromLatin1(own) : QString::fromStdString(name);
    return CatalogCodec(Engine::kQt, name, shown);
  }
  if (IconvConverts(name)) return CatalogCodec(Engine::kIconv, name, QString::fromStdString(name));
  return std::nullopt;
}

CatalogCodec CatalogCodec::ForCatalog(const Catalog& catalog, const std::string& fallback) {
  for (const std::string& name : {DeclaredCharset(catalog), fallback}) {
    // Decoded in such a charset, the catalog's ASCII would show as garbage and
    // a typed text would be written in bytes that break the file.
    if (!KeepsPoSyntax(name)) continue;
    if (std::optional<CatalogCodec> codec = ForName(name)) return *codec;
  }
  return CatalogCodec();
}

QString CatalogCodec::Decode(const std::string& bytes, bool* clean) const {
  if (engine_ == Engine::kIconv) {
    std::string utf8;
    Iconv converter("UTF-8", name_.c_str());
    const bool whole = converter.Convert(bytes, utf8, "\xEF\xBF\xBD");
    if (clean) *clean = whole;
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  }
  QStringDecoder decoder(name_.c_str(), QStringConverter::Flag::Stateless);
  QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // A sequence cut short at the end is dropped silently; it is marked like
  // any other bytes that did not decode, so that no edit overwrites it unseen.
  if (decoder.hasError() && !text.contains(QChar::ReplacementCharacter))
    text += QChar::ReplacementCharacter;
  if (clean) *clean = !decoder.hasError();
  return text;
}

std::optional<std::string> CatalogCodec::EncodeOnce(const QString& text) const {
  if (engine_ == Engine::kIconv) {
    const QByteArray utf8 = text.toUtf8();
    std::string bytes;
    Iconv converter(name_.c_str(), "UTF-8");
    if (!converter.Convert(utf8.toStdString(), bytes, nullptr)) return std::nullopt;
    return bytes;
  }
  QStringEncoder encoder(name_.c_str(), QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder(text);
  if (encoder.hasError()) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> CatalogCodec::Encode(const QString& text) const {
  // Some encoders put "?" for what they cannot store without saying so; only
  // bytes that read back as the very text are taken.
  std::optional<std::string> bytes = EncodeOnce(text);
  bool clean = true;
  if (!bytes || Decode(*bytes, &clean) != text || !clean) return std::nullopt;
  return bytes;
}

/*
 * Picks a charset that converts both ways and uses it to decode catalog bytes and encode edited
 * text, refusing text that would not survive the trip. Each call builds its own converter from the
 * stored name.
 */
#include "ui/catalog_codec.h"

#include "catalog/header_charset.h"

namespace {

bool Convertible(const std::string& name) {
  return !name.empty() && QStringDecoder(name.c_str()).isValid() &&
         QStringEncoder(name.c_str()).isValid();
}

}  // namespace

CatalogCodec::CatalogCodec() : name_(QStringLiteral("ISO-8859-1")) {}

CatalogCodec CatalogCodec::ForCatalog(const Catalog& catalog, const std::string& fallback) {
  // The declared charset is tried before the fallback, and the converter's own spelling of the
  // name is kept.
  for (const std::string& name : {DeclaredCharset(catalog), fallback})
    if (Convertible(name))
      return CatalogCodec(QString::fromLatin1(QStringDecoder(name.c_str()).name()));
  return CatalogCodec();
}

QString CatalogCodec::Decode(const std::string& bytes, bool* clean) const {
  // Stateless makes a character cut off at the end of `bytes` an error, not something held back
  // for a next call.
  QStringDecoder decoder(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
  const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (clean) *clean = !decoder.hasError();
  return text;
}

std::optional<std::string> CatalogCodec::Encode(const QString& text) const {
  QStringEncoder encoder(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder(text);
  // Some encoders put "?" for what they cannot store without saying so; only
  // bytes that read back as the very text are taken.
  if (encoder.hasError()) return std::nullopt;
  // Text that came out as "?" reads back as "?", differs from `text` and is refused.
  QStringDecoder decoder(name_.toLatin1().constData(), QStringConverter::Flag::Stateless);
  if (decoder(bytes) != text || decoder.hasError()) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

#pragma once

#include <QString>
#include <optional>
#include <string>

#include "3_catalog/catalog.h"

// Turns the catalog's bytes into text for the windows and back, in the
// catalog's own charset. The catalog itself only ever holds bytes. Charsets
// that Qt converts are converted by Qt; the others that the C library's iconv
// knows (JOHAB, VISCII, ...) by iconv.
class CatalogCodec {
 public:
  // Latin-1, which maps every byte to a character and back.
  CatalogCodec();

  // The charset the catalog's header declares when it can be converted here
  // and keeps the PO syntax (KeepsPoSyntax); otherwise `fallback` (the
  // translator's Charset setting) when it can and does; otherwise Latin-1.
  static CatalogCodec ForCatalog(const Catalog& catalog, const std::string& fallback);

  // The codec for the charset `name`, or nothing when neither Qt nor iconv
  // converts it. Qt's converter is taken unless it reads an ASCII character
  // as another one and iconv's does not.
  static std::optional<CatalogCodec> ForName(const std::string& name);

  // The charset's name: the converter's own name where it has one, otherwise
  // the name as declared.
  QString Name() const { return display_name_; }

  // `bytes` as text. Bytes that are not valid in the charset are shown as
  // replacement characters, and `clean`, when given, is then set to false.
  QString Decode(const std::string& bytes, bool* clean = nullptr) const;

  // `text` as bytes of the charset, or nothing when it holds a character the
  // charset cannot store: only bytes that read back as the very text are
  // given.
  std::optional<std::string> Encode(const QString& text) const;

 private:
  enum class Engine { kQt, kIconv };
  CatalogCodec(Engine engine, std::string name, QString display_name);

  std::optional<std::string> EncodeOnce(const QString& text) const;

  Engine engine_;
  // The name the converter is opened with, as it was declared.
  std::string name_;
  QString display_name_;
};

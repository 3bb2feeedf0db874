#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <string>

#include "catalog/catalog.h"

// Turns the catalog's bytes into text for the windows and back, in the
// catalog's own charset. The catalog itself only ever holds bytes.
class CatalogCodec {
 public:
  // Latin-1, which maps every byte to a character and back.
  CatalogCodec();

  // The charset the catalog's header declares when it can be converted here;
  // otherwise `fallback` (the translator's Charset setting) when it can;
  // otherwise Latin-1.
  static CatalogCodec ForCatalog(const Catalog& catalog, const std::string& fallback);

  // The charset's name, as the converters call it.
  QString Name() const { return name_; }

  // `bytes` as text. `clean`, when given, is set to false when some bytes are
  // not valid in the charset and were shown as replacement characters.
  QString Decode(const std::string& bytes, bool* clean = nullptr) const;

  // `text` as bytes of the charset, or nothing when it holds a character the
  // charset cannot store.
  std::optional<std::string> Encode(const QString& text) const;

 private:
  explicit CatalogCodec(const QString& name) : name_(name) {}
  QString name_;
};

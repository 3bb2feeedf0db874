/*
 * Writes a memory store out as a TMX file and reads such a file back into a store. Export streams
 * one <tu> per unit while the store walks its units, and puts what TMX has no element for into
 * "x-" properties; import looks up the same property names, so the two functions must change
 * together. Import gathers its units in a list and passes them to the store only once the whole
 * document has parsed. Both replace or add nothing when they throw a MemoryFormatError of their
 * own, and both count what they leave out.
 */
#include "4_memory/tmx.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>

#include "3_catalog/catalog_language.h"
#include "4_memory/memory_error.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// True when XML 1.0 can hold every character of `text`.
bool XmlCanHold(const std::string& text) {
  // Tested by whole code points, not UTF-16 units: U+1F600, which a QString keeps as two
  // surrogates, arrives here as one value and passes the surrogate test below.
  for (const char32_t c : Q(text).toStdU32String()) {
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) return false;
    if (c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

// The words are part of the file format: ImportTmx compares "x-origin" with "yours" and "system".
const char* KindName(MemoryOrigin::Kind kind) {
  switch (kind) {
    case MemoryOrigin::Kind::kYours:
      return "yours";
    case MemoryOrigin::Kind::kImported:
      return "imported";
    case MemoryOrigin::Kind::kSystem:
      break;
  }
  return "system";
}

// "pt_BR" gives "pt-BR". Without an '@', find returns npos and substr keeps the whole name.
std::string TmxLanguage(const std::string& locale) {
  std::string tag = locale.substr(0, locale.find('@'));
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TmxReport ExportTmx(MemoryStore& store, const std::string& path) {
  // QSaveFile writes to a temporary file, so the file at `path` stays as it is until commit()
  // below.
  QSaveFile file(Q(path));
  if (!file.open(QIODevice::WriteOnly))
    throw MemoryFormatError(path, file.errorString().toStdString());
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("tmx");
  xml.writeAttribute("version", "1.4");
  xml.writeStartElement("header");
  xml.writeAttribute("creationtool", "Translate");
  xml.writeAttribute("creationtoolversion", "0.1");
  xml.writeAttribute("segtype", "block");
  xml.writeAttribute("o-tmf", "gettext");
  xml.writeAttribute("adminlang", "en");
  xml.writeAttribute("srclang", "en");
  xml.writeAttribute("datatype", "plaintext");
  xml.writeEndElement();
  xml.writeStartElement("body");
  TmxReport report;
  store.ForEach([&](const MemoryUnit& unit) {
    bool holdable = XmlCanHold(unit.source.context) && XmlCanHold(unit.source.msgid) &&
                    XmlCanHold(unit.source.msgid_plural) && XmlCanHold(unit.origin.file) &&
                    XmlCanHold(unit.origin.domain);
    for (const std::string& form : unit.forms) holdable = holdable && XmlCanHold(form);
    // A unit without forms must stop here, since forms[0] is read below for the <seg>.
    if (!holdable || unit.forms.empty()) {
      ++report.skipped;
      return;
    }
    xml.writeStartElement("tu");
    // An empty value is left out; import gets the same empty string back, because looking up a
    // missing key in its map gives one.
    auto prop = [&](const char* type, const std::string& value) {
      if (value.empty()) return;
      xml.writeStartElement("prop");
      xml.writeAttribute("type", type);
      xml.writeCharacters(Q(value));
      xml.writeEndElement();
    };
    prop("x-context", unit.source.context);
    prop("x-msgid-plural", unit.source.msgid_plural);
    // Every form past the first, empty ones too, so that the count holds.
    for (std::size_t i = 1; i < unit.forms.size(); ++i) {
      // The first form goes into the <seg>, so three forms give "x-form-1" and "x-form-2" here.
      xml.writeStartElement("prop");
      xml.writeAttribute("type", Q("x-form-" + std::to_string(i)));
      xml.writeCharacters(Q(unit.forms[i]));
      xml.writeEndElement();
    }
    prop("x-origin", KindName(unit.origin.kind));
    prop("x-domain", unit.origin.domain);
    prop("x-file", unit.origin.file);
    prop("x-date", unit.origin.date);
    auto tuv = [&](const std::string& language, const std::string& text) {
      xml.writeStartElement("tuv");
      xml.writeAttribute("xml:lang", Q(language));
      xml.writeTextElement("seg", Q(text));
      xml.writeEndElement();
    };
    tuv("en", unit.source.msgid);
    tuv(TmxLanguage(unit.language), unit.forms[0]);
    xml.writeEndElement();
    ++report.units;
  });
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
  // After a write error commit() is not reached, and the destructor of `file` drops the temporary
  // file, leaving an earlier export in place.
  if (xml.hasError() || !file.commit())
    throw MemoryFormatError(path, file.errorString().toStdString());
  return report;
}

TmxReport ImportTmx(MemoryStore& store, const std::string& path) {
  QFile file(Q(path));
  if (!file.open(QIODevice::ReadOnly))
    throw MemoryFormatError(path, file.errorString().toStdString());
  QXmlStreamReader xml(&file);
  std::vector<MemoryUnit> units;
  TmxReport report;
  // Stands when the header names no source language, or "*all*". The document is read in one pass,
  // so the header has to come before the body to count.
  std::string source_language = "en";
  bool tmx = false;

  // Only the root element is read: reading on past its end is an error.
  if (xml.readNextStartElement() && xml.name() == QLatin1String("tmx")) {
    tmx = true;
    while (xml.readNextStartElement()) {
      if (xml.name() == QLatin1String("header")) {
        const QString srclang = xml.attributes().value("srclang").toString();
        if (!srclang.isEmpty() && srclang != QLatin1String("*all*"))
          source_language = srclang.toStdString();
        // The header may have children; without this the next readNextStartElement would step into
        // them instead of on to the body.
        xml.skipCurrentElement();
        continue;
      }
      if (xml.name() != QLatin1String("body")) {
        xml.skipCurrentElement();
        continue;
      }
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("tu")) {
          xml.skipCurrentElement();
          continue;
        }
        std::map<std::string, std::string> props;
        std::string msgid;
        bool has_source = false;
        // Kept until the <tu> ends, so that its properties and <tuv>s may come in whatever order.
        std::vector<std::pair<std::string, std::string>> targets;
        while (xml.readNextStartElement()) {
          if (xml.name() == QLatin1String("prop")) {
            const std::string type = xml.attributes().value("type").toString().toStdString();
            // A child element inside a <prop> is a reader error here, which ends the import. Of
            // two properties with the same type the later one holds.
            props[type] = xml.readElementText().toStdString();
          } else if (xml.name() == QLatin1String("tuv")) {
            QString lang = xml.attributes().value("xml:lang").toString();
            if (lang.isEmpty()) lang = xml.attributes().value("lang").toString();
            std::string seg;
            while (xml.readNextStartElement()) {
              // Inline markup is dropped but its text kept: "a <hi>b</hi> c" reads as "a b c".
              if (xml.name() == QLatin1String("seg"))
                seg = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
              else
                xml.skipCurrentElement();
            }
            // Case is ignored, so "EN" is the source when the header says "en".
            if (lang.compare(Q(source_language), Qt::CaseInsensitive) == 0) {
              msgid = seg;
              has_source = true;
            } else {
              targets.emplace_back(lang.toStdString(), seg);
            }
          } else {
            xml.skipCurrentElement();
          }
        }
        // Counts once for the whole <tu>, while the skips in the loop below count once per target.
        if (!has_source || targets.empty() || msgid.empty()) {
          ++report.skipped;
          continue;
        }
        for (const auto& [lang, seg] : targets) {
          const std::string language = NormalizedLocaleName(lang);
          // With a plural source an empty first form is let through, as export writes empty forms
          // too.
          if (language.empty() || (seg.empty() && props["x-msgid-plural"].empty())) {
            ++report.skipped;
            continue;
          }
          MemoryUnit unit;
          unit.language = language;
          unit.source = {props["x-context"], msgid, props["x-msgid-plural"]};
          unit.forms.push_back(seg);
          // Stops at the first missing number: with "x-form-1" and "x-form-3" only the former is
          // taken.
          for (int i = 1; props.count("x-form-" + std::to_string(i)); ++i) {
            unit.forms.push_back(props["x-form-" + std::to_string(i)]);
          }
          if (!unit.source.msgid_plural.empty() && unit.forms.size() < 2) {
            ++report.skipped;
            continue;
          }
          // The reference stays valid while the lookups below insert missing keys, since a
          // std::map does not move its elements.
          const std::string& origin = props["x-origin"];
          if (origin == "yours" || origin == "system") {
            unit.origin.kind =
                origin == "yours" ? MemoryOrigin::Kind::kYours : MemoryOrigin::Kind::kSystem;
            unit.origin.domain = props["x-domain"];
            unit.origin.file = props["x-file"];
            unit.origin.date = props["x-date"];
          } else {
            unit.origin = {MemoryOrigin::Kind::kImported, BaseName(path), path, std::string()};
          }
          units.push_back(std::move(unit));
        }
      }
    }
  }
  // readNextStartElement returns false both at the end of an element and on an error, so the loops
  // above end quietly either way and only this test tells them apart. It comes before the test of
  // `tmx`, so that malformed XML is reported with its line.
  if (xml.hasError())
    throw MemoryFormatError(
        path, "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString());
  if (!tmx) throw MemoryFormatError(path, "not a TMX file");
  store.Upsert(units);
  report.units = static_cast<std::int64_t>(units.size());
  return report;
}

/*
 * Builds inputs for the memory tests: PO header text, binary catalogs made by running msgfmt on a
 * temporary PO file, and single-form units marked as the translator's own or as a system
 * catalog's.
 */
#include "tests/memory/memory_fixtures.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

std::string PoHeader(const std::string& charset, const std::string& plural_forms) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset +
         "\\n\"\n\"Plural-Forms: " + plural_forms + "\\n\"\n\n";
}

void CompileMo(const std::string& po, const std::string& path, bool big_endian) {
  // The PO text lies beside the target and is removed only at the end, so a failed ASSERT, which
  // returns early, leaves it in place.
  WriteBytes(path + ".po", po);
  QProcess msgfmt;
  QStringList args{"-o", QString::fromStdString(path), QString::fromStdString(path + ".po")};
  if (big_endian) args.prepend("--endianness=big");
  msgfmt.start("msgfmt", args);
  ASSERT_TRUE(msgfmt.waitForFinished(30000));
  ASSERT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
  std::remove((path + ".po").c_str());
}

MemoryUnit YoursUnit(const std::string& language, const std::string& msgid,
                     const std::string& translation, const std::string& file,
                     const std::string& date) {
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept; "/w/a-fr.po" gives "a-fr.po".
  const std::size_t slash = file.find_last_of('/');
  return {language,
          {"", msgid, ""},
          {translation},
          {MemoryOrigin::Kind::kYours, file.substr(slash + 1), file, date}};
}

MemoryUnit SystemUnit(const std::string& language, const std::string& msgid,
                      const std::string& translation, const std::string& domain) {
  return {language,
          {"", msgid, ""},
          {translation},
          {MemoryOrigin::Kind::kSystem, domain,
           "/usr/share/locale/" + language + "/LC_MESSAGES/" + domain + ".mo", ""}};
}

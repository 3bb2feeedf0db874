#include "4_session/template_update.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "3_catalog/pot_mod.h"
#include "4_session/merge_fields.h"

namespace {

// How many obsolete entries `text` holds: their msgid lines.
std::int32_t ObsoleteCount(std::string_view text) {
  std::int32_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("#~")) continue;
    line.remove_prefix(2);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.starts_with("msgid") && line.size() > 5 &&
        (line[5] == ' ' || line[5] == '\t' || line[5] == '"'))
      ++count;
  }
  return count;
}

}  // namespace

UpdateCounts UpdateFromTemplate(EditingSession& session, const std::string& template_path,
                                int time_limit_ms) {
  const Catalog& catalog = session.catalog();
  const std::string text = PotMod::ComposePo(catalog);
  const bool utf8 =
      session.codec().Name().compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
  if (time_limit_ms < 0)
    time_limit_ms = MergeTimeLimitMs(
        text.size(),
        static_cast<std::size_t>(std::max<qint64>(
            0, QFileInfo(QFile::decodeName(QByteArray::fromStdString(template_path))).size())));
  const MergeRun run = RunMsgmerge(text, catalog.PoPath, template_path,
                                   HasUnwrappedValues(text, utf8), time_limit_ms);
  const std::string line_end = FileLineEnd(text);
  UpdateCounts counts;
  counts.added = std::max(0, run.missing);
  counts.fuzzy = std::max(0, run.fuzzied);
  std::string merged;
  try {
    // The catalog's own reading describes the text when nothing is unsaved.
    PoLayout scanned;
    const PoLayout* old_layout = &catalog.Layout();
    if (text != catalog.PoText || !catalog.ReadFromPoText()) {
      scanned = ReadLayout(text, catalog.PoPath);
      old_layout = &scanned;
    }
    KeptMerge kept =
        KeepUnchanged(text, MergeFieldsOf(text, *old_layout), run.text,
                      MergeFieldsOf(run.text, ReadLayout(run.text, catalog.PoPath)), line_end);
    counts.obsolete = kept.newly_obsolete;
    merged = std::move(kept.text);
  } catch (const FileError&) {
    // A text the reader cannot divide (no entry at all, too large) is taken
    // as msgmerge wrote it; reading it into the catalog says what is wrong.
    merged = WithLineEnds(run.text, line_end);
    counts.obsolete = std::max(0, ObsoleteCount(merged) - ObsoleteCount(text));
  }
  session.Adopt(std::move(merged));
  return counts;
}

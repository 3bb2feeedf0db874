/*
 * Answers a view's questions about a row by reading the session at that moment, keeping only the
 * row count, one decoded reference text and the result of a charset test. Reset sets all three for
 * the current catalog, and the other methods rely on them until the next Reset or Clear. Painting
 * goes through data() and decoded strings, while measuring can use the undecoded bytes and the
 * line count.
 */
#include "5_ui/entry_list_model.h"

#include <QStringList>
#include <algorithm>
#include <string_view>

#include "4_session/editing_session.h"
#include "5_ui/replace_all.h"
#include "5_ui/shown_text.h"
#include "5_ui/state_icons.h"

namespace {

// Counts CR LF separators plus one, so "a.c:1\r\nb.c:2" gives 2. Text that is empty or spaces only
// gives 0, which is what makes a row fall back to its source line.
std::int32_t LineCount(std::string_view text) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return 0;
  std::int32_t lines = 1;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

}  // namespace

EntryListModel::EntryListModel(const EditingSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {}

void EntryListModel::Reset() {
  beginResetModel();
  // The cache is keyed by the address of the bytes, which another catalog's text could come to
  // occupy, so it must not outlive the listing.
  decoded_ = DecodedReferences();
  // The smaller count keeps each listed row a valid index into both the catalog's entries and
  // their states.
  rows_ = std::min(session_.EntryCount(), session_.work().States().size());
  std::string ascii = "\r\n";
  for (char c = ' '; c < 0x7f; ++c) ascii += c;
  // Decodes CR, LF and the bytes 0x20 to 0x7e in one go; a single character that comes out
  // different turns the byte view off for the whole catalog.
  ascii_ = session_.codec().Decode(ascii) == QLatin1String(ascii.data(), ascii.size());
  endResetModel();
}

void EntryListModel::Clear() {
  beginResetModel();
  decoded_ = DecodedReferences();
  // With no rows, ReferenceBytes refuses each row, so ascii_ can keep its old value.
  rows_ = 0;
  endResetModel();
}

void EntryListModel::StateChanged(std::int32_t slot) {
  if (slot < 0 || slot >= rows_) return;
  const QModelIndex row = index(slot);
  // Naming the roles tells views that the row's text, and so its size, is unchanged.
  emit dataChanged(row, row, {Qt::DecorationRole, Qt::ToolTipRole, kStateNameRole});
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : rows_;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const std::int32_t slot = index.row();
  switch (role) {
    case Qt::DisplayRole: {
      QString references = References(slot);
      return references.isEmpty() ? SourceLine(slot) : references;
    }
    case Qt::DecorationRole:
      return StateIcon(session_.work().States().At(slot));
    case Qt::ToolTipRole:
      return ToolTip(slot);
    case Qt::AccessibleTextRole: {
      const QString references = References(slot);
      return references.isEmpty() ? SourceLine(slot) : references + '\n' + SourceLine(slot);
    }
    case kSlotRole:
      return slot;
    case kStateNameRole:
      return QString::fromLatin1(StateName(session_.work().States().At(slot)));
    case kSourceLineRole:
      return SourceLine(slot);
    case kReferenceLinesRole:
      return LineCount(session_.catalog().MsgMods.at(static_cast<std::size_t>(slot)));
    case kReferenceBytesRole: {
      const std::optional<std::string_view> bytes = ReferenceBytes(slot);
      if (!bytes) return {};
      // Wraps the catalog's own memory, so the array must not be kept past a change to the
      // catalog.
      return QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
    default:
      return {};
  }
}

std::optional<std::string_view> EntryListModel::ReferenceBytes(int row) const {
  if (!ascii_ || row < 0 || row >= rows_) return std::nullopt;
  // A view of the catalog's text where it holds the lines as they are, so
  // that measuring a row makes no string.
  return session_.catalog().MsgMods.View(static_cast<std::size_t>(row));
}

QString EntryListModel::References(std::int32_t slot) const {
  const std::string& references = session_.catalog().MsgMods.at(static_cast<std::size_t>(slot));
  const QString charset = session_.codec().Name();
  // Compares address and size instead of the bytes, so a hit costs the same however long the
  // references are.
  if (decoded_.slot == slot && decoded_.bytes == references.data() &&
      decoded_.size == references.size() && decoded_.charset == charset)
    return decoded_.text;
  // The key is stored with an empty text first, so blank references are remembered too and aren't
  // decoded.
  decoded_ = {slot, references.data(), references.size(), charset, {}};
  if (LineCount(references) > 0)
    decoded_.text = ReplaceAll(session_.ModuleText(slot), u"\r\n", u"\n");
  return decoded_.text;
}

QString EntryListModel::SourceLine(std::int32_t slot) const {
  const QString quoted =
      QChar(0x201C) + ShownRowText(session_.FirstSourceLine(slot)) + QChar(0x201D);
  if (!session_.HasContext(slot)) return quoted;
  // Only the first line of the context is used, which keeps a context of several lines from making
  // the row taller.
  return '[' + ShownRowText(session_.ContextOf(slot)).section('\n', 0, 0) + "] " + quoted;
}

QString EntryListModel::ToolTip(std::int32_t slot) const {
  const EntryState state = session_.work().States().At(slot);
  const WorkLoop::Notes notes = session_.work().NotesOf(slot);
  QStringList tip{tr("State: %1").arg(StateCaption(state))};
  if (!notes.context.isEmpty()) tip << tr("Context: %1").arg(notes.context);
  tip << notes.comments;
  return tip.join('\n');
}

#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class EditingSession;

// The list of a catalog's entries over the editing session, one row per
// listed entry in file order, row r being slot r. Nothing is copied out of
// the session: a row's texts, mark and tooltip are read when a view asks for
// them, so that listing costs the same for ten entries as for a million.
//
// Roles:
// - Qt::DisplayRole: the entry's reference lines joined by LF; for an entry
//   without any, its source line (kSourceLineRole), which the row then shows
//   instead.
// - Qt::DecorationRole: the mark of the entry's state (StateIcon).
// - Qt::ToolTipRole: the state, the msgctxt and the comment lines.
// - Qt::AccessibleTextRole: the reference lines and the source line.
// - kSlotRole (Qt::UserRole): the slot, an int.
// - kStateNameRole (Qt::UserRole + 1): StateName of the entry's state.
// - kSourceLineRole: the msgctxt, when there is one, in square brackets and
//   the first line of the msgid that holds anything, in quotes, to tell
//   entries of the same references or without any apart.
// - kReferenceLinesRole: the number of reference lines, 0 when none.
// - kReferenceBytesRole: the reference lines' bytes as the catalog holds
//   them (lines joined by CR LF), not copied, for measuring a row without
//   decoding it; valid until the catalog changes. Given only when the
//   catalog's charset reads printable ASCII bytes as ASCII; an invalid
//   QVariant otherwise.
class EntryListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    kSlotRole = Qt::UserRole,
    kStateNameRole = Qt::UserRole + 1,
    kSourceLineRole = Qt::UserRole + 2,
    kReferenceLinesRole = Qt::UserRole + 3,
    kReferenceBytesRole = Qt::UserRole + 4,
  };

  // Lists nothing until Reset(). Both must outlive the model.
  EntryListModel(const EditingSession& session, QObject* parent);

  // Lists the entries of the session's catalog anew (none when it has none),
  // after an Open or when the window clears.
  void Reset();
  // Empties the list.
  void Clear();
  // Tells the views that the state of the entry at `slot` may have changed
  // (its translation was stored or its fuzzy flag turned): its mark, state
  // name and tooltip. Nothing else is laid out again.
  void StateChanged(std::int32_t slot);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // What kReferenceBytesRole gives, without a QVariant or a copy, for a view
  // that measures every row of a large list: the reference lines of the entry
  // at `row` as the catalog holds them, joined by CR LF; nullopt when the
  // charset does not read ASCII as ASCII or `row` is not listed. Valid until
  // the catalog changes.
  std::optional<std::string_view> ReferenceBytes(int row) const;

 private:
  QString References(std::int32_t slot) const;
  QString SourceLine(std::int32_t slot) const;
  QString ToolTip(std::int32_t slot) const;

  const EditingSession& session_;
  std::int32_t rows_ = 0;
  // The references last decoded, for the slot, bytes and charset they were
  // decoded from: a view asks for a row's text several times each time it
  // paints the row, and one entry may hold millions of reference lines.
  struct DecodedReferences {
    std::int32_t slot = -1;
    const char* bytes = nullptr;
    std::size_t size = 0;
    QString charset;
    QString text;
  };
  mutable DecodedReferences decoded_;
  // Whether the charset reads the printable ASCII bytes, CR and LF as ASCII.
  bool ascii_ = false;
};

/*
 * Presents the row store as a four-column Qt table model: cells and headers are GBK text decoded
 * for display, and each write to the store is wrapped in the model's notifications. shownRows_ is
 * the row count the view knows of. It changes only between beginInsertRows and endInsertRows, so
 * rowCount and data never show rows the view has not been told of.
 */
#include "numbers/number_list_model.h"

#include <QFile>
#include <filesystem>

#include "app/gbk_codec.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

struct ColumnLook {
  std::string_view header;
  Qt::Alignment alignment;
};

// Indexed by column number, so each column's header and alignment are kept in one place.
const ColumnLook kColumns[kColumnCount] = {
    {texts::kHeaderSerial, Qt::AlignLeft | Qt::AlignVCenter},
    {texts::kHeaderNumber, Qt::AlignCenter},
    {texts::kHeaderStatus, Qt::AlignCenter},
    {texts::kHeaderMark, Qt::AlignCenter},
};

std::filesystem::path NativePath(const QString& path) {
#ifdef Q_OS_WIN
  // On Windows the path is passed on as UTF-16, as the system takes it.
  return std::filesystem::path(path.toStdWString());
#else
  // The same bytes the system gave the dialog or the drop, not a re-encoding.
  const QByteArray local = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(local.constData(), static_cast<std::size_t>(local.size())));
#endif
}

}  // namespace

NumberListModel::NumberListModel(QObject* parent) : QAbstractTableModel(parent) {}

int NumberListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : shownRows_;
}

int NumberListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shownRows_) return {};
  switch (role) {
    case Qt::DisplayRole:
      // At most kShownBytes of the cell are decoded, so a huge cell costs no more to paint than a
      // short one.
      return GbkToQString(store_.CellTextUpTo(index.row(), index.column(), kShownBytes));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(kColumns[index.column()].alignment);
    default:
      return {};
  }
}

QVariant NumberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
      return GbkToQString(kColumns[section].header);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(kColumns[section].alignment);
    default:
      return {};
  }
}

Qt::ItemFlags NumberListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int NumberListModel::AppendRow() {
  // The new row's index is the current count, and it is announced before the store grows. For
  // example, with 5 rows shown, row 5 is inserted and shownRows_ becomes 6.
  beginInsertRows(QModelIndex(), shownRows_, shownRows_);
  const int row = store_.AppendRow();
  shownRows_ = store_.RowCount();
  endInsertRows();
  return row;
}

void NumberListModel::SetCellText(int row, int column, std::string_view text) {
  // Cells out of range are ignored without a word; only the changed cell is reported, and only for
  // its display role.
  if (row < 0 || row >= store_.RowCount() || column < 0 || column >= kColumnCount) return;
  store_.SetCellText(row, column, text);
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

Text NumberListModel::CellText(int row, int column) const { return store_.CellText(row, column); }

int NumberListModel::RowCount() const { return store_.RowCount(); }

int NumberListModel::ImportNumberFile(const QString& path) {
  if (path.isEmpty()) return 0;
  // The store is filled first and then announced as one block. For example, with 3 rows shown and
  // 4 added, rows 3 to 6 are announced and shownRows_ becomes 7.
  const int added = dialer::ImportNumberFile(store_, NativePath(path), Utf16ToGbk);
  // Adding nothing sends no notification, since an empty insert range must not be announced.
  if (added == 0) return 0;
  beginInsertRows(QModelIndex(), shownRows_, store_.RowCount() - 1);
  shownRows_ = store_.RowCount();
  endInsertRows();
  return added;
}

}  // namespace dialer

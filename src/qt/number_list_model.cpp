/*
 * A read-only table model over the program's rows. The view sees only shownRows_ rows, which grows
 * only when RowsAppended reports new rows, and each cell is the store's GBK text cut to the
 * design's byte limit and then decoded for display. Alignment and headers come from the design's
 * column table, and CellChanged tells the view to repaint a single cell.
 */
#include "qt/number_list_model.h"

#include "core/program/window_design.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

QVariant Alignment(int column) {
  const Qt::Alignment alignment =
      MainWindowDesign().columns[static_cast<std::size_t>(column)].alignment ==
              ColumnAlignment::Center
          ? Qt::AlignCenter
          : Qt::AlignLeft | Qt::AlignVCenter;
  return QVariant::fromValue(alignment);
}

}  // namespace

NumberListModel::NumberListModel(const RowStore& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), shownRows_(rows.RowCount()) {}

int NumberListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int NumberListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const {
  // Rows the store has but the view has not been told of read as empty.
  if (!index.isValid() || index.row() >= shownRows_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return GbkToQString(
          rows_.CellTextUpTo(index.row(), index.column(), MainWindowDesign().shownCellBytes));
    case Qt::TextAlignmentRole:
      return Alignment(index.column());
    default:
      return {};
  }
}

QVariant NumberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
      return GbkToQString(MainWindowDesign().columns[static_cast<std::size_t>(section)].header);
    case Qt::TextAlignmentRole:
      return Alignment(section);
    default:
      return {};
  }
}

Qt::ItemFlags NumberListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void NumberListModel::RowsAppended() {
  const int rows = rows_.RowCount();
  // Never shrinks: a count at or below what is shown leaves the model unchanged.
  if (rows <= shownRows_) return;
  // With 10 rows shown and 25 stored, one notice covers rows 10 to 24.
  beginInsertRows(QModelIndex(), shownRows_, rows - 1);
  shownRows_ = rows;
  endInsertRows();
}

void NumberListModel::CellChanged(int row, int column) {
  // Out-of-range cells are ignored, rows not yet shown included.
  if (row < 0 || row >= shownRows_ || column < 0 || column >= kColumnCount) return;
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace dialer

#include "qt/number_list_model.h"

#include "core/text/fixed_texts.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

struct ColumnLook {
  std::string_view header;
  Qt::Alignment alignment;
};

const ColumnLook kColumns[kColumnCount] = {
    {texts::kHeaderSerial, Qt::AlignLeft | Qt::AlignVCenter},
    {texts::kHeaderNumber, Qt::AlignCenter},
    {texts::kHeaderStatus, Qt::AlignCenter},
    {texts::kHeaderMark, Qt::AlignCenter},
};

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
  if (!index.isValid() || index.row() >= shownRows_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return GbkToQString(rows_.CellTextUpTo(index.row(), index.column(), kShownBytes));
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

void NumberListModel::RowsAppended() {
  const int rows = rows_.RowCount();
  if (rows <= shownRows_) return;
  beginInsertRows(QModelIndex(), shownRows_, rows - 1);
  shownRows_ = rows;
  endInsertRows();
}

void NumberListModel::CellChanged(int row, int column) {
  if (row < 0 || row >= shownRows_ || column < 0 || column >= kColumnCount) return;
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace dialer

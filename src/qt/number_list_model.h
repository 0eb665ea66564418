// 超级列表框1's rows as a table model over the program's rows, which it only
// reads. The program tells of every change (RowsAppended, CellChanged) and the
// model passes it on to the view; an import arrives as one notice.
#pragma once

#include <QAbstractTableModel>

#include "core/numbers/row_store.h"

namespace dialer {

class NumberListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  NumberListModel(const RowStore& rows, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The rows have grown: the view hears of every new row at once.
  void RowsAppended();
  void CellChanged(int row, int column);

 private:
  const RowStore& rows_;
  // What the view has been told of; the rows run ahead of it until the
  // program's notice comes.
  int shownRows_ = 0;
};

}  // namespace dialer

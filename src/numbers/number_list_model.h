// 超级列表框1's rows as a table model over the row store. Every write to the
// list goes through here so that the view hears of it; an import adds all of
// its rows in one notification.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include "core/numbers/number_list.h"
#include "core/numbers/row_store.h"

namespace dialer {

class NumberListModel final : public QAbstractTableModel, public NumberList {
  Q_OBJECT

 public:
  explicit NumberListModel(QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int AppendRow() override;
  void SetCellText(int row, int column, std::string_view text) override;
  Text CellText(int row, int column) const override;
  int RowCount() const override;

  // Appends one row per line of the file, serials from 1; nothing when the
  // file cannot be read. Returns the rows added.
  int ImportNumberFile(const QString& path);

  const RowStore& Store() const { return store_; }

  // The most of a cell the list shows: far more than its widest column can
  // hold, and little enough that a cell of millions of bytes is painted as
  // quickly as any other. Copy and dial take the whole text.
  static constexpr std::size_t kShownBytes = 512;

 private:
  RowStore store_;
  // What the view has been told of; the store runs ahead of it while an import
  // is being announced.
  int shownRows_ = 0;
};

}  // namespace dialer

/*
 * Builds the phone list window on the first Open from its design table and fills its read-only
 * table from rows of GBK cells. Both pointers are QPointers, so once the parent destroys the
 * window they read null, Show does nothing, and the next Open builds the window again.
 */
#include "qt/phone_list_window.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "core/program/window_design.h"
#include "qt/gbk_codec.h"

namespace dialer {

void PhoneListWindow::Open(QWidget* parent) {
  if (window_ == nullptr) {
    const PhoneListDesign& design = PhoneListWindowDesign();
    // Qt::Window makes it a top-level window of its own, while the parent still owns it and
    // deletes it.
    window_ = new QWidget(parent, Qt::Window);
    window_->setObjectName(QString::fromUtf8(design.name));
    window_->setWindowTitle(GbkToQString(design.caption));
    window_->resize(design.outerWidth, design.outerHeight);
    table_ = new QTableWidget(0, static_cast<int>(design.columns.size()), window_);
    table_->setObjectName(QString::fromUtf8(design.name));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    QStringList captions;
    for (const PhoneListDesign::Column& column : design.columns)
      captions << GbkToQString(column.caption);
    table_->setHorizontalHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(design.columns.size()); ++i)
      table_->setColumnWidth(i, design.columns[static_cast<std::size_t>(i)].width);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void PhoneListWindow::Show(const std::vector<TextList>& rows) {
  if (table_ == nullptr) return;
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const TextList& cells = rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < table_->columnCount(); ++column) {
      const QString text = column < static_cast<int>(cells.size())
                               ? GbkToQString(cells[static_cast<std::size_t>(column)])
                               : QString();
      // Existing items are reused and rewritten only when their text differs. A row with fewer
      // cells than columns shows empty text in the rest: two cells in a three-column table leave
      // the third blank.
      QTableWidgetItem* item = table_->item(row, column);
      if (item == nullptr) {
        table_->setItem(row, column, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
}

}  // namespace dialer

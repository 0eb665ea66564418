// The number list at the window: the list view 超级列表框1 over the row store,
// import through 按钮3's dialog and by dropping files, and the popup menu.
#pragma once

#include <QObject>

namespace dialer {

class MainWindow;
class NumberList;

class NumberListController : public QObject {
  Q_OBJECT

 public:
  explicit NumberListController(MainWindow& window);
  ~NumberListController() override;

  // The created handler's first step: the window becomes the drop target.
  void RegisterDropTarget();

  NumberList& List();
  // The selected row, -1 when none.
  int SelectedRow() const;

 private:
  MainWindow& window_;
};

}  // namespace dialer

// The program's one window: every control of the design at its place and the
// keys the window takes first. It decides nothing; start-up connects its
// controls to the program and the front end writes into them.
#pragma once

#include <QWidget>
#include <vector>

#include "core/program/window_design.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace dialer {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow();

  // Centres the window on the primary screen and gives it its outer size.
  void PlaceOnScreen();

  // The control of that role, as the design's table built it.
  QWidget* Control(ControlRole role) const;
  // The popup's action that gives the command.
  QAction* MenuAction(MenuCommand command) const;

  // The controls by their role; each one's objectName is its design name.
  QLineEdit* addressEdit = nullptr;          // 编辑框_IP: the PC's address
  QLineEdit* numberEdit = nullptr;           // 编辑框_号码: the number to test
  QPushButton* testDialButton = nullptr;     // 按钮1
  QPushButton* addressListButton = nullptr;  // 按钮2
  QPushButton* importButton = nullptr;       // 按钮3: import through the dialog
  QTableView* numberList = nullptr;          // 超级列表框1
  QLabel* statusLabel = nullptr;             // 标签3: the phone's state
  QPushButton* startButton = nullptr;        // 按钮4: start the batch
  QPushButton* stopButton = nullptr;         // 按钮5
  QTimer* timer = nullptr;                   // 时钟1
  QMenu* menu = nullptr;                     // 菜单 (hidden; shown only as the list's popup)
  // The popup's items in the design's order.
  std::vector<QAction*> menuActions;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  bool HandleWindowKey(QKeyEvent* event);
  void FitToFrame();

  std::vector<QWidget*> controls_;  // in the design's order
  bool fittedToFrame_ = false;
};

}  // namespace dialer

// The program's one window: every control of the design at its place and the
// keys the window takes first. It decides nothing; start-up connects its
// controls to the program and the front end writes into them.
#pragma once

#include <QWidget>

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

  // The controls by their role; each one's objectName is its design name.
  QLineEdit* addressEdit = nullptr;          // 编辑框_IP: the PC's address
  QLabel* addressLabel = nullptr;            // 标签1
  QLineEdit* numberEdit = nullptr;           // 编辑框_号码: the number to test
  QPushButton* testDialButton = nullptr;     // 按钮1
  QPushButton* addressListButton = nullptr;  // 按钮2
  QLabel* numberLabel = nullptr;             // 标签2
  QPushButton* importButton = nullptr;       // 按钮3: import through the dialog
  QTableView* numberList = nullptr;          // 超级列表框1
  QLabel* statusLabel = nullptr;             // 标签3: the phone's state
  QPushButton* startButton = nullptr;        // 按钮4: start the batch
  QTimer* timer = nullptr;                   // 时钟1
  QLabel* creditLabel = nullptr;             // 标签4
  QPushButton* stopButton = nullptr;         // 按钮5
  QMenu* menu = nullptr;                     // 菜单 (hidden; shown only as the list's popup)
  QAction* markAction = nullptr;             // 标记
  QAction* copyAction = nullptr;             // 复制

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  bool HandleWindowKey(QKeyEvent* event);
  void FitToFrame();

  bool fittedToFrame_ = false;
};

// Design names, also used as objectName of each control.
namespace names {
inline constexpr const char* kAddressEdit = "编辑框_IP";
inline constexpr const char* kAddressLabel = "标签1";
inline constexpr const char* kNumberEdit = "编辑框_号码";
inline constexpr const char* kTestDialButton = "按钮1";
inline constexpr const char* kAddressListButton = "按钮2";
inline constexpr const char* kNumberLabel = "标签2";
inline constexpr const char* kImportButton = "按钮3";
inline constexpr const char* kNumberList = "超级列表框1";
inline constexpr const char* kStatusLabel = "标签3";
inline constexpr const char* kStartButton = "按钮4";
inline constexpr const char* kTimer = "时钟1";
inline constexpr const char* kCreditLabel = "标签4";
inline constexpr const char* kStopButton = "按钮5";
inline constexpr const char* kServer = "服务器1";
inline constexpr const char* kMenu = "菜单";
inline constexpr const char* kMark = "标记";
inline constexpr const char* kCopy = "复制";
}  // namespace names

}  // namespace dialer

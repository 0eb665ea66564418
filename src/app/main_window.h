// The program's one window: every control of the design at its place, the keys
// the window takes first, and the subsystems wired to their events.
#pragma once

#include <QWidget>
#include <functional>

#include "app/message_sink.h"
#include "app/program_state.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QTimer;

namespace dialer {

class PhoneLinkController;
class NumberListController;
class AddressHelp;
class BatchDialerController;

// What the window needs from outside; tests replace the parts they drive.
struct MainWindowServices {
  MessageSink* messages = nullptr;
  // The phone link port. The program always uses 12345; tests pass a free one.
  quint16 port = 12345;
  // The file-open dialog: returns the chosen file, or an empty string when
  // cancelled. Empty function: the real dialog.
  std::function<QString(QWidget* parent, const QString& initialFile)> openFileDialog;
  // The PC's own IPv4 addresses. Empty function: the real lookup.
  std::function<TextList()> localAddresses;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(ProgramState& state, MainWindowServices services);
  ~MainWindow() override;

  // The created handler: registers the drop target, fills 编辑框_IP.
  void RunCreatedHandler();
  // Centres the window on the primary screen and gives it its outer size.
  void PlaceOnScreen();

  ProgramState& State() { return state_; }
  MessageSink& Messages() { return *services_.messages; }
  const MainWindowServices& Services() const { return services_; }

  PhoneLinkController& Link() { return *link_; }
  NumberListController& Numbers() { return *numbers_; }
  BatchDialerController& Dialer() { return *dialer_; }

  // The controls, under their design names (also their objectName).
  QLineEdit* ipEdit = nullptr;      // 编辑框_IP
  QLabel* label1 = nullptr;         // 标签1
  QLineEdit* numberEdit = nullptr;  // 编辑框_号码
  QPushButton* button1 = nullptr;   // 按钮1  test dial
  QPushButton* button2 = nullptr;   // 按钮2  address list
  QLabel* label2 = nullptr;         // 标签2
  QPushButton* button3 = nullptr;   // 按钮3  import through the dialog
  QTableView* listView = nullptr;   // 超级列表框1
  QLabel* label3 = nullptr;         // 标签3  phone status
  QPushButton* button4 = nullptr;   // 按钮4  start the batch
  QTimer* timer = nullptr;          // 时钟1
  QLabel* label4 = nullptr;         // 标签4  credit line
  QPushButton* button5 = nullptr;   // 按钮5  stop
  QMenu* menu = nullptr;            // 菜单 (hidden; shown only as the list's popup)
  QAction* markAction = nullptr;    // 标记
  QAction* copyAction = nullptr;    // 复制

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  bool HandleWindowKey(QKeyEvent* event);
  void FitToFrame();

  ProgramState& state_;
  MainWindowServices services_;
  bool fittedToFrame_ = false;
  // Children of the window (so a fatal error silences them with it), deleted
  // in a fixed order by the destructor.
  PhoneLinkController* link_ = nullptr;
  NumberListController* numbers_ = nullptr;
  AddressHelp* addresses_ = nullptr;
  BatchDialerController* dialer_ = nullptr;
};

// Design names, also used as objectName of each control.
namespace names {
inline constexpr const char* kIpEdit = "编辑框_IP";
inline constexpr const char* kLabel1 = "标签1";
inline constexpr const char* kNumberEdit = "编辑框_号码";
inline constexpr const char* kButton1 = "按钮1";
inline constexpr const char* kButton2 = "按钮2";
inline constexpr const char* kLabel2 = "标签2";
inline constexpr const char* kButton3 = "按钮3";
inline constexpr const char* kList = "超级列表框1";
inline constexpr const char* kLabel3 = "标签3";
inline constexpr const char* kButton4 = "按钮4";
inline constexpr const char* kTimer = "时钟1";
inline constexpr const char* kLabel4 = "标签4";
inline constexpr const char* kButton5 = "按钮5";
inline constexpr const char* kServer = "服务器1";
inline constexpr const char* kMenu = "菜单";
inline constexpr const char* kMark = "标记";
inline constexpr const char* kCopy = "复制";
}  // namespace names

}  // namespace dialer

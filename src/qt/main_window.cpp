/*
 * Builds the one main window from the design tables. MakeControl creates each widget,
 * CreateControls keeps them in design order, wires the role pointers, buddies and tab chain, and
 * CreateMenu builds the hidden popup. The constructor makes the window an event filter on its own
 * children, so bare Esc closes it from any control. Sizing happens in two steps: the outer design
 * size first serves as the client size, then FitToFrame waits until the window manager reports
 * frame margins and PlaceOnScreen shrinks the client area so that frame plus client equals the
 * design's outer size.
 */
#include "qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "qt/app_icon.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

// The parent is set at creation, so the window owns and deletes every control; design.kind picks
// the widget class.
QWidget* MakeControl(QWidget* parent, const ControlDesign& design) {
  QWidget* control = nullptr;
  switch (design.kind) {
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(GbkToQString(design.caption), parent);
      // Drops land on the window, which imports files; the box takes none itself.
      edit->setAcceptDrops(false);
      control = edit;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(GbkToMultiline(design.caption), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setWordWrap(false);
      label->setTextFormat(Qt::PlainText);
      control = label;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(GbkToMultiline(design.caption), parent);
      // Enter presses no button, focused or not.
      button->setAutoDefault(false);
      button->setDefault(false);
      control = button;
      break;
    }
    case ControlKind::List: {
      auto* view = new QTableView(parent);
      view->setTabKeyNavigation(false);  // Tab leaves the list like any control
      control = view;
      break;
    }
  }
  // Design names are read as UTF-8, while captions go through the GBK codec.
  control->setObjectName(QString::fromUtf8(design.name));
  control->setGeometry(design.rect.left, design.rect.top, design.rect.width, design.rect.height);
  return control;
}

}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(GbkToQString(MainWindowDesign().caption));
  setWindowIcon(AppIcon());
  // Until the frame is known this outer size is used as the client size; FitToFrame corrects it
  // after the window is shown.
  setFixedSize(MainWindowDesign().outerWidth, MainWindowDesign().outerHeight);
  CreateControls();
  CreateMenu();

  // The window sees every key first (Esc closes it from any control). Popups
  // such as the list's menu are windows of their own and keep their keys.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->window() == this) child->installEventFilter(this);
  Control(MainWindowDesign().firstFocus)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::CreateControls() {
  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const ControlDesign& design : MainWindowDesign().controls) {
    QWidget* control = MakeControl(this, design);
    controls_.push_back(control);
    // Controls with a tabOrder of 0 or less stay out of the tab chain; the focus order follows
    // Qt's default for them.
    if (design.tabOrder > 0) tabOrder.emplace_back(design.tabOrder, control);
  }
  // Sorted by tabOrder, then each neighbour is linked to the next; orders 3, 1, 2 give the chain 1
  // → 2 → 3.
  std::sort(tabOrder.begin(), tabOrder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Written as i + 1 < size, so an empty list runs no iteration instead of wrapping size - 1
  // around.
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
    setTabOrder(tabOrder[i].second, tabOrder[i + 1].second);

  // qobject_cast gives null when the design puts a control of another kind at that role.
  addressEdit = qobject_cast<QLineEdit*>(Control(ControlRole::AddressEdit));
  numberEdit = qobject_cast<QLineEdit*>(Control(ControlRole::NumberEdit));
  testDialButton = qobject_cast<QPushButton*>(Control(ControlRole::TestDialButton));
  addressListButton = qobject_cast<QPushButton*>(Control(ControlRole::AddressListButton));
  importButton = qobject_cast<QPushButton*>(Control(ControlRole::ImportButton));
  numberList = qobject_cast<QTableView*>(Control(ControlRole::NumberList));
  statusLabel = qobject_cast<QLabel*>(Control(ControlRole::StatusLabel));
  startButton = qobject_cast<QPushButton*>(Control(ControlRole::StartButton));
  stopButton = qobject_cast<QPushButton*>(Control(ControlRole::StopButton));

  // Each pairing names a label and the control its mnemonic sends focus to; both are looked up by
  // role, so the labels table must name a Label control.
  for (const ControlLabel& label : MainWindowDesign().labels)
    qobject_cast<QLabel*>(Control(label.label))->setBuddy(Control(label.control));
  numberList->setAccessibleName(GbkToQString(MainWindowDesign().listName));

  timer = new QTimer(this);
  timer->setObjectName(QString::fromUtf8(MainWindowDesign().timerName));
}

void MainWindow::CreateMenu() {
  // 菜单 never shows on the window; its items make the list's popup.
  menu = new QMenu(GbkToQString(MainWindowDesign().menuCaption), this);
  menu->setObjectName(QString::fromUtf8(MainWindowDesign().menuName));
  for (const MenuItemDesign& item : MainWindowDesign().menuItems) {
    QAction* action = menu->addAction(GbkToQString(item.caption));
    action->setObjectName(QString::fromUtf8(item.name));
    menuActions.push_back(action);
  }
}

QWidget* MainWindow::Control(ControlRole role) const {
  // Relies on controls_ holding one widget per design entry in design order, which is why it works
  // only after CreateControls.
  return controls_[static_cast<std::size_t>(ControlIndex(role))];
}

QAction* MainWindow::MenuAction(MenuCommand command) const {
  // menuActions runs parallel to menuItems by index; null when no item has the command.
  const auto items = MainWindowDesign().menuItems;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].command == command) return menuActions[i];
  return nullptr;
}

void MainWindow::PlaceOnScreen() {
  // The design gives the outer size; the client area is what the frame leaves.
  QMargins frame;
  if (QWindow* handle = windowHandle()) frame = handle->frameMargins();
  const int width = MainWindowDesign().outerWidth;
  const int height = MainWindowDesign().outerHeight;
  // Example: an outer size of 600×400 with frame margins of 1, 30, 1 and 1 gives a 598×369 client
  // area.
  setFixedSize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centres by the outer size on the full screen geometry: a 1920×1080 screen at 0,0 gives x =
    // (1920 − 600) / 2 = 660 and y = 340.
    move(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
  }
}

void MainWindow::FitToFrame() {
  // The window manager frames the window only after it is shown, and tells
  // the frame's size later still; fit the client area once it is known.
  if (fittedToFrame_ || windowHandle() == nullptr) return;
  // Null margins mean the frame is not known yet; the next move event tries again.
  if (windowHandle()->frameMargins().isNull()) return;
  fittedToFrame_ = true;
  // The window is resized and moved only when the frame plus client differ from the design's outer
  // size.
  if (frameGeometry().size() !=
      QSize(MainWindowDesign().outerWidth, MainWindowDesign().outerHeight))
    PlaceOnScreen();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Deferred through the event loop, so the frame may already be reported by the time FitToFrame
  // runs.
  QTimer::singleShot(0, this, [this] { FitToFrame(); });
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitToFrame();
}

bool MainWindow::HandleWindowKey(QKeyEvent* event) {
  // Only Esc without modifiers closes the window; Shift+Esc and the like pass on.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Sees child key presses before the child does; returning true swallows Esc so no control
  // handles it.
  if (event->type() == QEvent::KeyPress && HandleWindowKey(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Covers presses while the window itself has focus, which the child filter does not see.
  if (!HandleWindowKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace dialer

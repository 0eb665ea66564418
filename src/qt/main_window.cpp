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

#include "core/text/fixed_texts.h"
#include "qt/app_icon.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

constexpr int kOuterWidth = 392;
constexpr int kOuterHeight = 442;

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QPushButton* MakeButton(QWidget* parent, const char* name, std::string_view caption, int left,
                        int top, int width, int height) {
  auto* button =
      Place(new QPushButton(GbkToMultiline(caption), parent), name, left, top, width, height);
  // Enter presses no button, focused or not.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, std::string_view caption, int left, int top,
                  int width, int height) {
  auto* label = Place(new QLabel(GbkToMultiline(caption), parent), name, left, top, width, height);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* edit = Place(new QLineEdit(parent), name, left, top, width, height);
  // Drops land on the window, which imports files; the box takes none itself.
  edit->setAcceptDrops(false);
  return edit;
}

}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(GbkToQString(texts::kWindowCaption));
  setWindowIcon(AppIcon());
  setFixedSize(kOuterWidth, kOuterHeight);
  CreateControls();

  // The window sees every key first (Esc closes it from any control). Popups
  // such as the list's menu are windows of their own and keep their keys.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->window() == this) child->installEventFilter(this);
  addressEdit->setFocus(Qt::OtherFocusReason);
}

void MainWindow::CreateControls() {
  // Creation order of the design, which is also the tab order.
  addressEdit = MakeEdit(this, names::kAddressEdit, 116, 7, 124, 24);
  addressLabel = MakeLabel(this, names::kAddressLabel, texts::kLabel1Caption, 4, 7, 104, 24);
  numberEdit = MakeEdit(this, names::kNumberEdit, 117, 48, 124, 24);
  testDialButton =
      MakeButton(this, names::kTestDialButton, texts::kButton1Caption, 260, 48, 104, 24);
  addressListButton =
      MakeButton(this, names::kAddressListButton, texts::kButton2Caption, 260, 7, 104, 24);
  numberLabel = MakeLabel(this, names::kNumberLabel, texts::kLabel2Caption, 32, 45, 56, 24);
  importButton = MakeButton(this, names::kImportButton, texts::kButton3Caption, 32, 89, 280, 24);
  numberList = Place(new QTableView(this), names::kNumberList, 16, 130, 280, 224);
  numberList->setTabKeyNavigation(false);  // Tab leaves the list like any control
  statusLabel = MakeLabel(this, names::kStatusLabel, texts::kStatusUnknown, 104, 372, 128, 24);
  startButton = MakeButton(this, names::kStartButton, texts::kButton4Caption, 320, 128, 24, 224);
  timer = new QTimer(this);
  timer->setObjectName(QString::fromUtf8(names::kTimer));
  creditLabel = MakeLabel(this, names::kCreditLabel, texts::kLabel4Caption, 248, 392, 128, 24);
  stopButton = MakeButton(this, names::kStopButton, texts::kButton5Caption, 328, 88, 48, 32);

  // 菜单 never shows on the window; its two items make the list's popup.
  menu = new QMenu(GbkToQString(texts::kMenuCaption), this);
  menu->setObjectName(QString::fromUtf8(names::kMenu));
  markAction = menu->addAction(GbkToQString(texts::kMenuMarkCaption));
  markAction->setObjectName(QString::fromUtf8(names::kMark));
  copyAction = menu->addAction(GbkToQString(texts::kMenuCopyCaption));
  copyAction->setObjectName(QString::fromUtf8(names::kCopy));

  QWidget* order[] = {addressEdit,  numberEdit, testDialButton, addressListButton,
                      importButton, numberList, startButton,    stopButton};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::PlaceOnScreen() {
  // The design gives the outer size; the client area is what the frame leaves.
  QMargins frame;
  if (QWindow* handle = windowHandle()) frame = handle->frameMargins();
  setFixedSize(kOuterWidth - frame.left() - frame.right(),
               kOuterHeight - frame.top() - frame.bottom());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - kOuterWidth) / 2,
         area.top() + (area.height() - kOuterHeight) / 2);
  }
}

void MainWindow::FitToFrame() {
  // The window manager frames the window only after it is shown, and tells
  // the frame's size later still; fit the client area once it is known.
  if (fittedToFrame_ || windowHandle() == nullptr) return;
  if (windowHandle()->frameMargins().isNull()) return;
  fittedToFrame_ = true;
  if (frameGeometry().size() != QSize(kOuterWidth, kOuterHeight)) PlaceOnScreen();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QTimer::singleShot(0, this, [this] { FitToFrame(); });
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitToFrame();
}

bool MainWindow::HandleWindowKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleWindowKey(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleWindowKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace dialer

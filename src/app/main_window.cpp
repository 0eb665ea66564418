#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include "app/app_icon.h"
#include "app/gbk_codec.h"
#include "dialing/batch_dialer_controller.h"
#include "link/phone_link_controller.h"
#include "net/address_help.h"
#include "numbers/number_list_controller.h"
#include "core/text/fixed_texts.h"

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

MainWindow::MainWindow(ProgramState& state, MainWindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state),
      services_(std::move(services)) {
  setWindowTitle(GbkToQString(texts::kWindowCaption));
  setWindowIcon(AppIcon());
  setFixedSize(kOuterWidth, kOuterHeight);
  CreateControls();

  link_ = new PhoneLinkController(*this);
  numbers_ = new NumberListController(*this);
  addresses_ = new AddressHelp(*this);
  dialer_ = new BatchDialerController(*this);

  // The window sees every key first (Esc closes it from any control). Popups
  // such as the list's menu are windows of their own and keep their keys.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->window() == this) child->installEventFilter(this);
  ipEdit->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() {
  // The dialer and the link go first: the timer stops and connections close
  // without raising ClientLeft.
  delete dialer_;
  delete addresses_;
  delete numbers_;
  delete link_;
}

void MainWindow::CreateControls() {
  // Creation order of the design, which is also the tab order.
  ipEdit = MakeEdit(this, names::kIpEdit, 116, 7, 124, 24);
  label1 = MakeLabel(this, names::kLabel1, texts::kLabel1Caption, 4, 7, 104, 24);
  numberEdit = MakeEdit(this, names::kNumberEdit, 117, 48, 124, 24);
  button1 = MakeButton(this, names::kButton1, texts::kButton1Caption, 260, 48, 104, 24);
  button2 = MakeButton(this, names::kButton2, texts::kButton2Caption, 260, 7, 104, 24);
  label2 = MakeLabel(this, names::kLabel2, texts::kLabel2Caption, 32, 45, 56, 24);
  button3 = MakeButton(this, names::kButton3, texts::kButton3Caption, 32, 89, 280, 24);
  listView = Place(new QTableView(this), names::kList, 16, 130, 280, 224);
  listView->setTabKeyNavigation(false);  // Tab leaves the list like any control
  label3 = MakeLabel(this, names::kLabel3, texts::kStatusUnknown, 104, 372, 128, 24);
  button4 = MakeButton(this, names::kButton4, texts::kButton4Caption, 320, 128, 24, 224);
  timer = new QTimer(this);
  timer->setObjectName(QString::fromUtf8(names::kTimer));
  label4 = MakeLabel(this, names::kLabel4, texts::kLabel4Caption, 248, 392, 128, 24);
  button5 = MakeButton(this, names::kButton5, texts::kButton5Caption, 328, 88, 48, 32);

  // 菜单 never shows on the window; its two items make the list's popup.
  menu = new QMenu(GbkToQString(texts::kMenuCaption), this);
  menu->setObjectName(QString::fromUtf8(names::kMenu));
  markAction = menu->addAction(GbkToQString(texts::kMenuMarkCaption));
  markAction->setObjectName(QString::fromUtf8(names::kMark));
  copyAction = menu->addAction(GbkToQString(texts::kMenuCopyCaption));
  copyAction->setObjectName(QString::fromUtf8(names::kCopy));

  QWidget* order[] = {ipEdit, numberEdit, button1, button2, button3, listView, button4, button5};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void MainWindow::RunCreatedHandler() {
  numbers_->RegisterDropTarget();
  addresses_->FillIpEdit();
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

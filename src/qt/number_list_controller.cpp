#include "qt/number_list_controller.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/numbers/number_list.h"
#include "core/program/dialer_program.h"
#include "core/program/window_design.h"
#include "qt/gbk_codec.h"
#include "qt/main_window.h"
#include "qt/number_list_model.h"
#include "qt/save_file_dialog.h"

namespace dialer {
namespace {

// Like a list view that does not show its selection always: the selected row
// is highlighted only while the list has the keyboard focus. The style paints
// the row's panel itself, so the highlight colour is what has to go.
void ShowSelection(QAbstractItemView* view, bool shown) {
  QPalette palette = view->palette();
  const QPalette standard = QApplication::palette(view);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(
        group, QPalette::Highlight,
        shown ? standard.color(group, QPalette::Highlight) : palette.color(group, QPalette::Base));
    palette.setColor(group, QPalette::HighlightedText,
                     shown ? standard.color(group, QPalette::HighlightedText)
                           : palette.color(group, QPalette::Text));
  }
  view->setPalette(palette);
}

// No title of ours: the dialog's own shows. Neither Qt's dialog nor the
// system one it may use has a read-only check box to hide (the ReadOnly option
// is about renaming and deleting inside the dialog).
QString RunOpenFileDialog(QWidget* parent, const QString& initialFile) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QStringList filters;
  for (const FileFilter& filter : MainWindowDesign().openFilters) filters << NameFilter(filter);
  dialog.setNameFilters(filters);
  if (!initialFile.isEmpty()) dialog.selectFile(initialFile);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

bool LocalFilesOnly(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return false;
  const QList<QUrl> urls = mime->urls();
  return !urls.isEmpty() &&
         std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Accepts the drop in a kind the source allows: the one it proposes, else any.
void AcceptDrop(QDropEvent* event) {
  if (event->possibleActions() & event->proposedAction()) {
    event->acceptProposedAction();
    return;
  }
  for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      event->accept();
      return;
    }
  }
  event->ignore();
}

}  // namespace

NumberListController::NumberListController(MainWindow& window, NumberListModel& model,
                                           DialerProgram& program, OpenFileDialog openFileDialog)
    : QObject(&window),
      window_(window),
      program_(program),
      openFileDialog_(std::move(openFileDialog)) {
  SetUpView(model);
  connect(window_.importButton, &QPushButton::clicked, this,
          &NumberListController::ImportThroughDialog);
}

void NumberListController::SetUpView(NumberListModel& model) {
  QTableView* view = window_.numberList;
  view->setModel(&model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSortingEnabled(false);
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setDragDropMode(QAbstractItemView::NoDragDrop);
  // Files dropped on the list go to the window, like everywhere else.
  view->setAcceptDrops(false);
  view->viewport()->setAcceptDrops(false);

  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  view->setPalette(palette);
  ShowSelection(view, view->hasFocus());

  // With millions of rows, fixed row heights keep the view from asking every
  // row for its size.
  QHeaderView* rows = view->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(view->fontMetrics().height() + 4);

  // Header presses do nothing: with whole-row selection the view selects no
  // column, and sorting is off.
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  for (std::size_t column = 0; column < MainWindowDesign().columns.size(); ++column)
    view->setColumnWidth(static_cast<int>(column), MainWindowDesign().columns[column].width);

  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
}

void NumberListController::RegisterDropTarget() {
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

int NumberListController::SelectedRow() const {
  const QItemSelection selection = window_.numberList->selectionModel()->selection();
  return selection.isEmpty() ? -1 : selection.first().top();
}

void NumberListController::OnNumberFileChosen(const QString& path) {
  if (!path.isEmpty()) program_.Handle(events::NumberFileChosen{NativePath(path)});
}

void NumberListController::ImportThroughDialog() {
  const QString lastChosen = QtPath(program_.LastChosenFile());
  const QString chosen = openFileDialog_ ? openFileDialog_(&window_, lastChosen)
                                         : RunOpenFileDialog(&window_, lastChosen);
  if (!chosen.isEmpty()) OnNumberFileChosen(chosen);
}

bool NumberListController::HandleDrag(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!LocalFilesOnly(drop->mimeData())) {
    drop->ignore();
    return true;
  }
  AcceptDrop(drop);
  if (event->type() == QEvent::Drop) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : drop->mimeData()->urls()) paths.push_back(NativePath(url.toLocalFile()));
    program_.Handle(events::FilesDropped{std::move(paths)});
  }
  return true;
}

bool NumberListController::HandleListKey(const QKeyEvent& key) {
  // The number row's digits and the keypad's alike; the view's own search by
  // typing never sees them.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key.text().size() != 1)
    return false;
  const QChar typed = key.text().front();
  if (typed.unicode() > 0x7F) return false;
  const char c = static_cast<char>(typed.unicode());
  if (LabelOfListKey(c) < 0) return false;
  program_.Handle(events::ListKey{c, SelectedRow()});
  return true;
}

bool NumberListController::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &window_) {
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
      return HandleDrag(event);
  } else if (watched == window_.numberList->viewport()) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        // A quick second press at the same spot comes as a double click.
        if (type != QEvent::MouseButtonRelease) HandleRightPress(*mouse);
        // The right button is all ours: the view's own press handling clears
        // the selection only on the release, which the popup usually takes.
        event->accept();
        return true;
      }
    }
  } else if (watched == window_.numberList) {
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
      ShowSelection(window_.numberList, type == QEvent::FocusIn);
    if (type == QEvent::KeyPress && HandleListKey(*static_cast<QKeyEvent*>(event))) return true;
  }
  return QObject::eventFilter(watched, event);
}

void NumberListController::HandleRightPress(const QMouseEvent& press) {
  const QPoint at = press.position().toPoint();
  ShowPopup(press.globalPosition().toPoint(), window_.numberList->indexAt(at).isValid());
  SelectRowAt(at);
}

// What a press does to the list once the menu has closed: the row under it
// becomes the selected and current row, empty space leaves neither.
void NumberListController::SelectRowAt(const QPoint& viewportPosition) {
  QTableView* view = window_.numberList;
  QItemSelectionModel* selection = view->selectionModel();
  const QModelIndex index = view->indexAt(viewportPosition);
  if (!index.isValid()) {
    selection->clear();
    return;
  }
  // Like a click, this must not scroll the row the user pointed at.
  const bool autoScroll = view->hasAutoScroll();
  view->setAutoScroll(false);
  selection->setCurrentIndex(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->setAutoScroll(autoScroll);
}

void NumberListController::ShowPopup(const QPoint& screenPosition, bool onRow) {
  const auto items = MainWindowDesign().menuItems;
  for (std::size_t i = 0; i < items.size(); ++i)
    window_.menuActions[i]->setEnabled(onRow || !items[i].needsRow);
  QAction* chosen = window_.menu->exec(screenPosition);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (chosen != window_.menuActions[i]) continue;
    // The command runs once the press that opened the menu has selected its row.
    const MenuCommand command = items[i].command;
    QMetaObject::invokeMethod(
        this,
        [this, command] {
          program_.Handle(events::MenuChosen{command, SelectedRow()});
        },
        Qt::QueuedConnection);
  }
}

}  // namespace dialer

// The number list at the window: the list view 超级列表框1 over the list
// model, import through 按钮3's dialog and by dropping files, and the popup
// menu. What each of them does to the rows is the program's business.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QPoint;
class QWidget;

namespace dialer {

class DialerProgram;
class MainWindow;
class NumberListModel;

// The file-open dialog: returns the chosen file, or an empty string when
// cancelled. Tests answer it from a script.
using OpenFileDialog = std::function<QString(QWidget* parent, const QString& initialFile)>;

class NumberListController : public QObject {
  Q_OBJECT

 public:
  // An empty dialog function means the real dialog.
  NumberListController(MainWindow& window, NumberListModel& model, DialerProgram& program,
                       OpenFileDialog openFileDialog);

  // The created handler's first step: the window becomes the drop target.
  void RegisterDropTarget();

  // The selected row, -1 when none.
  int SelectedRow() const;

  // A file chosen in the open dialog (or named by a test): imported.
  void OnNumberFileChosen(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpView(NumberListModel& model);
  void ImportThroughDialog();
  bool HandleDrag(QEvent* event);
  void HandleRightPress(const QMouseEvent& press);
  // Keys 1 to 9 and 0 (the design's list keys): the selected row's label.
  bool HandleListKey(const QKeyEvent& key);
  // Items that need a row are offered only when the press was on one.
  void ShowPopup(const QPoint& screenPosition, bool onRow);
  void SelectRowAt(const QPoint& viewportPosition);

  MainWindow& window_;
  DialerProgram& program_;
  OpenFileDialog openFileDialog_;
};

}  // namespace dialer

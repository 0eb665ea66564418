// The number list at the window: the list view 超级列表框1 over the row store,
// import through 按钮3's dialog and by dropping files, and the popup menu.
#pragma once

#include <QObject>
#include <QString>

class QMouseEvent;
class QPoint;

namespace dialer {

class MainWindow;
class NumberList;
class NumberListModel;

// The clipboard format that carries a copied number's GBK bytes unchanged,
// beside the plain text that other programs read.
inline constexpr const char* kGbkTextMimeType = "text/plain;charset=GBK";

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

  // Appends one row per line of the file, serials from 1; nothing when it
  // cannot be read. No message, no change of the selection.
  void ImportNumberFile(const QString& path);

  NumberListModel& Model() { return *model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpView();
  void ImportThroughDialog();
  bool HandleDrag(QEvent* event);
  void HandleRightPress(const QMouseEvent& press);
  void ShowPopup(const QPoint& screenPosition);
  void SelectRowAt(const QPoint& viewportPosition);
  void MarkSelectedRow();
  void CopySelectedNumber();

  MainWindow& window_;
  NumberListModel* model_ = nullptr;
  // The dialog offers the file chosen last as its initial file.
  QString lastChosenFile_;
};

}  // namespace dialer

/*
 * Runs the program's modal message boxes and keeps a stack of the ones still open, so
 * ChangeInnermost can rewrite the text of the newest. Each entry is a QPointer, which becomes null
 * once its box is destroyed; Show and ChangeInnermost drop such entries before relying on the
 * stack.
 */
#include "qt/message_boxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <algorithm>

#include "core/program/front_end.h"
#include "core/text/fixed_texts.h"
#include "qt/gbk_codec.h"

namespace dialer {

MessageResult MessageBoxes::Show(std::string_view text, MessageButtons buttons,
                                 std::string_view title) {
  const QMessageBox::StandardButtons shown =
      buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
  QMessageBox box(QMessageBox::NoIcon, GbkToQString(title), GbkToMultiline(text), shown);
  box.setTextFormat(Qt::PlainText);
  // Named as on the Windows program, and as the texts that name them ("按“确定”…").
  box.button(QMessageBox::Ok)->setText(GbkToQString(texts::kOkButtonCaption));
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
    cancel->setText(GbkToQString(texts::kCancelButtonCaption));
  box.setWindowModality(Qt::ApplicationModal);
  box.setEscapeButton(buttons == MessageButtons::OkCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  // The box lives on Show's stack frame; its entry stays while exec runs, and a Show nested in
  // that loop pushes its own box above it.
  open_.emplace_back(&box);
  box.exec();
  // Drops this box and any entries already destroyed.
  std::erase_if(open_, [&box](const QPointer<QMessageBox>& open) {
    return open.isNull() || open.data() == &box;
  });
  // Only the Cancel button's own click gives Cancel; with OkCancel, Esc counts as that click
  // through the escape button.
  return box.clickedButton() == box.button(QMessageBox::Cancel) ? MessageResult::Cancel
                                                                : MessageResult::Ok;
}

bool MessageBoxes::ChangeInnermost(std::string_view text) {
  // Pruned first so a destroyed box is never taken for the innermost.
  std::erase_if(open_, [](const QPointer<QMessageBox>& open) { return open.isNull(); });
  if (open_.empty()) return false;
  open_.back()->setText(GbkToMultiline(text));
  return true;
}

int MessageBoxes::OpenCount() const {
  return static_cast<int>(
      std::count_if(open_.begin(), open_.end(),
                    [](const QPointer<QMessageBox>& open) { return !open.isNull(); }));
}

}  // namespace dialer

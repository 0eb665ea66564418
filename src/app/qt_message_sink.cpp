#include "app/qt_message_sink.h"

#include <QMessageBox>

#include "app/gbk_codec.h"
#include "core/text/fixed_texts.h"

namespace dialer {

int QtMessageSink::ShowMessage(std::string_view text, int buttons, std::optional<Text> title) {
  const QMessageBox::StandardButtons shown =
      buttons == kButtonsOkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
  QMessageBox box(QMessageBox::NoIcon, GbkToQString(title ? *title : texts::kDefaultMessageTitle),
                  GbkToMultiline(text), shown);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Esc and the close button count as Cancel where there is one, else as OK.
  box.setEscapeButton(buttons == kButtonsOkCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Cancel) ? kResultCancel : kResultOk;
}

}  // namespace dialer

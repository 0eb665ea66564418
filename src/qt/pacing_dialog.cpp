/*
 * Builds the pacing settings dialog from its design, runs it modally and hands back the typed
 * field texts. Each field gets a label and an edit box or check box, filled from the given texts,
 * plus a reader that turns the control's current state into the core's text. The OK button
 * collects every reader's text and asks accept; only on approval is the result stored and the
 * dialog closed. Cancel, Esc or the close button leave the result empty.
 */
#include "qt/pacing_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/program/window_design.h"
#include "qt/gbk_codec.h"

namespace dialer {
namespace {

void Place(QWidget* widget, const DesignRect& rect) {
  widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

}  // namespace

// The dialog lives on the stack; every control is its child and goes with it when the function
// returns.
std::optional<std::vector<FieldText>> RunPacingDialog(QWidget* parent,
                                                      const std::vector<FieldText>& fields,
                                                      const FrontEnd::AcceptFields& accept) {
  const SettingsDialogDesign& design = PacingDialogDesign();
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QString::fromUtf8(design.name));
  dialog.setWindowTitle(GbkToQString(design.caption));
  dialog.setFixedSize(design.outerWidth, design.outerHeight);

  std::vector<std::pair<int, QWidget*>> tabOrder;
  // Each field's text as the core reads it: what an edit box holds, or 1 / 0
  // for a check box.
  std::vector<std::pair<SettingField, std::function<Text()>>> edits;
  for (const DialogFieldDesign& field : design.fields) {
    auto* label = new QLabel(GbkToQString(field.caption), &dialog);
    label->setTextFormat(Qt::PlainText);
    Place(label, field.labelRect);
    Text givenText;
    // A field missing from fields starts empty; if it appears twice, the last entry wins.
    for (const FieldText& given : fields)
      if (given.field == field.field) givenText = given.text;
    QWidget* control = nullptr;
    if (KeyOf(field.field).kind == FieldKind::Check) {
      auto* box = new QCheckBox(&dialog);
      // Only the exact text "1" checks the box; any other text leaves it unchecked.
      box->setChecked(givenText == "1");
      edits.emplace_back(field.field, [box] { return Text(box->isChecked() ? "1" : "0"); });
      control = box;
    } else {
      auto* edit = new QLineEdit(&dialog);
      edit->setText(GbkToQString(givenText));
      edits.emplace_back(field.field, [edit] { return QStringToGbk(edit->text()); });
      control = edit;
    }
    control->setObjectName(QString::fromUtf8(field.name));
    Place(control, field.editRect);
    label->setBuddy(control);
    tabOrder.emplace_back(field.tabOrder, control);
  }
  for (const DialogHintDesign& hint : design.hints) {
    auto* label = new QLabel(GbkToQString(hint.caption), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    Place(label, hint.rect);
  }

  std::optional<std::vector<FieldText>> result;
  for (const DialogButtonDesign& button : design.buttons) {
    auto* push = new QPushButton(GbkToQString(button.caption), &dialog);
    push->setObjectName(QString::fromUtf8(button.name));
    Place(push, button.rect);
    tabOrder.emplace_back(button.tabOrder, push);
    // Cancel rejects without touching result, so the caller gets nullopt.
    if (button.role == DialogButtonRole::Cancel) {
      push->setAutoDefault(false);
      QObject::connect(push, &QPushButton::clicked, &dialog, &QDialog::reject);
      continue;
    }
    // Enter presses 确定 from any field.
    push->setDefault(true);
    // Captures locals by reference; this is sound because clicks arrive only while exec runs,
    // before they go out of scope.
    QObject::connect(push, &QPushButton::clicked, &dialog, [&dialog, &edits, &accept, &result] {
      std::vector<FieldText> typed;
      for (const auto& [field, text] : edits) typed.push_back({field, text()});
      // A refused field leaves the dialog open as it is, for the user to mend.
      if (!accept(typed)) return;
      result = std::move(typed);
      dialog.accept();
    });
  }
  // Fields and buttons share one chain sorted by their design tabOrder values.
  std::sort(tabOrder.begin(), tabOrder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
    QWidget::setTabOrder(tabOrder[i].second, tabOrder[i + 1].second);
  // Focus starts on the control with the lowest tab order.
  if (!tabOrder.empty()) tabOrder.front().second->setFocus(Qt::OtherFocusReason);

  dialog.exec();
  // Holds a value only when the OK handler's accept call approved the fields.
  return result;
}

}  // namespace dialer

/*
 * Tests MessageBoxes by arranging, before each blocking Show call, a zero-delay timer that fires
 * inside the box's own event loop. That timer records what the box shows into a SeenBox, checks
 * that the box is application-modal, has no parent and has no icon, and then answers it by a click
 * or Esc. AnswerNextBox must therefore be called before Show, because Show returns only once the
 * box is closed. The later tests nest timers and boxes to check that events keep running while a
 * box is open and how ChangeInnermost behaves when boxes are stacked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/program/front_end.h"
#include "core/text/fixed_texts.h"
#include "qt/message_boxes.h"
#include "qt_test_support.h"

namespace dialer {
namespace message_box_test {

// Written inside the box's loop and read after Show returns; one instance is reused across calls,
// so each answer overwrites the previous box's values.
struct SeenBox {
  QString title;
  QString text;
  int buttonCount = 0;
  QStringList buttonTexts;
};

// Filters on isVisible so that boxes no longer shown are neither recorded nor answered again.
std::vector<QMessageBox*> VisibleBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      boxes.push_back(box);
  return boxes;
}

// Runs `answer` on the box open once the event loop runs.
void AnswerNextBox(std::function<void(QMessageBox*)> answer, SeenBox* seen) {
  // Delay 0 means the lambda waits until events are processed, which first happens inside Show's
  // modal loop. If several boxes are visible, each is answered and the last one's values stay in
  // `seen`.
  QTimer::singleShot(0, [answer, seen] {
    for (QMessageBox* box : VisibleBoxes()) {
      seen->title = box->windowTitle();
      seen->text = box->text();
      seen->buttonCount = static_cast<int>(box->buttons().size());
      seen->buttonTexts.clear();
      // Only OK and Cancel are looked up, in that order, so buttonTexts always lists OK before
      // Cancel.
      for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel})
        if (QAbstractButton* shown = box->button(button)) seen->buttonTexts << shown->text();
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(box->parentWidget(), nullptr);
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      answer(box);
    }
  });
}

TEST(MessageBoxesTest, TitleButtonsAndResults) {
  MessageBoxes boxes;
  SeenBox seen;
  auto press = [](QMessageBox::StandardButton button) {
    return [button](QMessageBox* box) { box->button(button)->click(); };
  };
  auto escape = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };

  AnswerNextBox(press(QMessageBox::Ok), &seen);
  EXPECT_EQ(boxes.Show(texts::kPhoneConnected, MessageButtons::Ok, texts::kDefaultMessageTitle),
            MessageResult::Ok);
  EXPECT_EQ(seen.title, QString::fromUtf8("信息："));
  EXPECT_EQ(seen.text, QString::fromUtf8("手机端已连接"));
  EXPECT_EQ(seen.buttonCount, 1);
  EXPECT_EQ(seen.buttonTexts, QStringList{QString::fromUtf8("确定")});

  AnswerNextBox(press(QMessageBox::Cancel), &seen);
  // The text uses "\r\n" endings; the check below expects the box to show "a\nb\n", with each pair
  // reduced to "\n".
  EXPECT_EQ(boxes.Show("a\r\nb\r\n", MessageButtons::OkCancel, texts::kAddressListTitle),
            MessageResult::Cancel);
  EXPECT_EQ(seen.title, QString::fromUtf8("在手机上分别输入以下三个IP地址试试看"));
  EXPECT_EQ(seen.text, QStringLiteral("a\nb\n"));
  EXPECT_EQ(seen.buttonCount, 2);
  EXPECT_EQ(seen.buttonTexts, (QStringList{QString::fromUtf8("确定"), QString::fromUtf8("取消")}));

  // Esc is Cancel where there is one, else OK.
  AnswerNextBox(escape, &seen);
  EXPECT_EQ(boxes.Show("x", MessageButtons::OkCancel, "t"), MessageResult::Cancel);
  AnswerNextBox(escape, &seen);
  EXPECT_EQ(boxes.Show("x", MessageButtons::Ok, "t"), MessageResult::Ok);
  // After every box has been answered, none may still be counted as open.
  EXPECT_EQ(boxes.OpenCount(), 0);
}

TEST(MessageBoxesTest, EventsKeepRunningWhileTheBoxIsOpen) {
  MessageBoxes boxes;
  // The ticks themselves answer the box once a few have run inside its loop;
  // a box that stopped them would stay open until the bound below.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] {
    if (++ticks == 4)
      for (QMessageBox* box : VisibleBoxes()) box->button(QMessageBox::Ok)->click();
  });
  // A 5 ms interval puts the fourth tick at roughly 20 ms, well inside the 30 s fallback.
  ticker.start(5);
  // Fallback that closes the box so that a blocked loop fails the tick count instead of hanging.
  QTimer::singleShot(30000, [] {
    for (QMessageBox* box : VisibleBoxes()) box->button(QMessageBox::Ok)->click();
  });
  boxes.Show("x", MessageButtons::Ok, "t");
  EXPECT_GE(ticks, 4);
}

TEST(MessageBoxesTest, ChangeInnermostRewritesTheTopBoxOnly) {
  MessageBoxes boxes;
  EXPECT_FALSE(boxes.ChangeInnermost("nothing open"));

  // Inside the outer box's loop a second box opens; inside that one's, the
  // innermost text changes, then both are answered.
  QStringList textsInside;
  int openInside = 0;
  bool changed = false;
  // The outer timer runs inside the outer box's loop and schedules the inner timer before opening
  // the inner box, so the inner timer runs with both boxes open.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      openInside = boxes.OpenCount();
      changed = boxes.ChangeInnermost(texts::kPhoneDisconnected);
      for (QMessageBox* box : VisibleBoxes()) textsInside << box->text();
      for (QMessageBox* box : VisibleBoxes())
        if (box->text() != QStringLiteral("outer")) box->button(QMessageBox::Ok)->click();
    });
    boxes.Show("inner", MessageButtons::Ok, "t");
    for (QMessageBox* box : VisibleBoxes()) box->button(QMessageBox::Ok)->click();
  });
  boxes.Show("outer", MessageButtons::Ok, "t");

  EXPECT_EQ(openInside, 2);
  EXPECT_TRUE(changed);
  // Sorted because topLevelWidgets gives no fixed order.
  textsInside.sort();
  EXPECT_EQ(textsInside, (QStringList{QStringLiteral("outer"), QString::fromUtf8("手机端已断开")}));
  EXPECT_EQ(boxes.OpenCount(), 0);
  EXPECT_FALSE(boxes.ChangeInnermost("x"));
}

}  // namespace message_box_test
}  // namespace dialer

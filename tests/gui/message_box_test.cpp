/*
 * Drives QtMessageSink against real QMessageBox windows. Before each ShowMessage call a zero-delay
 * timer is queued. When it fires it finds the visible box, records its title, text and button
 * count, and checks the box's modality, parent and icon. It then clicks the chosen button so that
 * ShowMessage returns that result. The second test shows that other timers keep firing while a box
 * is open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/gbk_codec.h"
#include "app/qt_message_sink.h"
#include "gui_test_support.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// Presses a button of the box that is open once the event loop runs.
void AnswerNextBox(QMessageBox::StandardButton button, QString* title, QString* text,
                   int* buttonCount) {
  // A zero-delay singleShot runs only once some event loop turns. The test relies on the loop that
  // ShowMessage runs while its box is open, so a timer queued before the call answers that box.
  QTimer::singleShot(0, [=] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      *title = box->windowTitle();
      *text = box->text();
      *buttonCount = static_cast<int>(box->buttons().size());
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(box->parentWidget(), nullptr);
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      box->button(button)->click();
    }
  });
}

TEST(ShowMessageTest, DefaultTitleButtonsAndResults) {
  QtMessageSink sink;
  QString title, text;
  int buttons = 0;

  AnswerNextBox(QMessageBox::Ok, &title, &text, &buttons);
  // No title is passed, so the box must carry the default title checked below.
  EXPECT_EQ(sink.ShowMessage(texts::kPhoneConnected, kButtonsOk, std::nullopt), kResultOk);
  EXPECT_EQ(title, QString::fromUtf8("信息："));
  EXPECT_EQ(text, QString::fromUtf8("手机端已连接"));
  EXPECT_EQ(buttons, 1);

  AnswerNextBox(QMessageBox::Cancel, &title, &text, &buttons);
  // The CRLF pairs come back as bare LF: "a\r\nb\r\n" shows as "a\nb\n".
  EXPECT_EQ(sink.ShowMessage("a\r\nb\r\n", kButtonsOkCancel, Text(texts::kAddressListTitle)),
            kResultCancel);
  EXPECT_EQ(title, QString::fromUtf8("在手机上分别输入以下三个IP地址试试看"));
  EXPECT_EQ(text, QStringLiteral("a\nb\n"));
  EXPECT_EQ(buttons, 2);
}

TEST(ShowMessageTest, EventsKeepRunningWhileTheBoxIsOpen) {
  QtMessageSink sink;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
  ticker.start(5);
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
  });
  // The box stays open for 200 ms. If it held back events, the 5 ms ticker could not pass 3 ticks
  // in that time.
  sink.ShowMessage("x", kButtonsOk, std::nullopt);
  EXPECT_GT(ticks, 3);
}

}  // namespace
}  // namespace dialer

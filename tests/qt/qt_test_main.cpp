#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "qt_test_support.h"

int main(int argc, char** argv) {
  // Also when CTest lists the tests at build time: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // A test that starts the program without a data folder of its own must not
  // write the user's (标注.txt is made at start).
  QStandardPaths::setTestModeEnabled(true);
  dialer::test::ThrowOnFatalError();
  return RUN_ALL_TESTS();
}

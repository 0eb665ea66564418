#include <gtest/gtest.h>

#include <QApplication>

#include "qt_test_support.h"

int main(int argc, char** argv) {
  // Also when CTest lists the tests at build time: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  dialer::test::ThrowOnFatalError();
  return RUN_ALL_TESTS();
}

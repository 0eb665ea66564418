/*
 * Runs every core unit test with fatal errors set to throw.
 */
#include <gtest/gtest.h>

#include "unit_support.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Called before RUN_ALL_TESTS, so it applies to every test.
  dialer::test::ThrowOnFatalError();
  return RUN_ALL_TESTS();
}

#include "core/adb/phone_commands.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace dialer::adb {
namespace phone_commands_test {

TEST(PhoneCommandsTest, NumbersBecomeTelUris) {
  const struct {
    std::string number;
    std::string uri;
  } cases[] = {
      {"13800138000", "13800138000"},
      {"+86 138-0013-8000", "+8613800138000"},
      {"*100#", "*100%23"},
      {"(010) 6552 9988", "01065529988"},
      {"\xB5\xE7\xBB\xB0 10086", "10086"},  // GBK text before the number
      {"%23", "23"},
      {"", ""},
      {"   ", ""},
      {"abc", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TelUriNumber(c.number), c.uri) << c.number;
    EXPECT_EQ(DialCommand(c.number),
              c.uri.empty() ? "" : "am start -a android.intent.action.CALL -d 'tel:" + c.uri + "'")
        << c.number;
  }
}

// Whatever a number holds, the command is one fixed text and one quoted word
// of digits, '*', '+' and "%23": nothing the phone's shell would act on.
TEST(PhoneCommandsTest, NoNumberReachesTheShellAsSyntax) {
  const std::regex safe(R"(am start -a android\.intent\.action\.CALL -d 'tel:([0-9*+]|%23)+')");
  for (const std::string& number :
       std::vector<std::string>{"1'; reboot; '", "1$(reboot)", "1`reboot`", "1 && reboot", "1|sh",
                                "1>/sdcard/x", "1\nreboot", "1\\'", "*#06#", "1;2",
                                std::string("1\0002", 3), "\"1\"", "1 * 2", "~1", "1{2,3}",
                                "\x81\x27"
                                "1\x82\x3B"}) {
    const std::string command = DialCommand(number);
    EXPECT_TRUE(std::regex_match(command, safe)) << command;
  }
}

}  // namespace phone_commands_test
}  // namespace dialer::adb

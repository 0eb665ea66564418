#include "core/adb/phone_commands.h"

namespace dialer::adb {

std::string TelUriNumber(std::string_view number) {
  std::string uri;
  for (char c : number) {
    if ((c >= '0' && c <= '9') || c == '*' || c == '+') {
      uri.push_back(c);
    } else if (c == '#') {
      uri.append("%23");
    }
  }
  return uri;
}

std::string DialCommand(std::string_view number) {
  const std::string uri = TelUriNumber(number);
  if (uri.empty()) return {};
  // Quoted: '*' would otherwise be a file name pattern to the phone's shell.
  return "am start -a android.intent.action.CALL -d 'tel:" + uri + "'";
}

}  // namespace dialer::adb

#include "core/link/message_codec.h"

namespace dialer {

Text DialCommand(std::string_view number) { return ConcatText({texts::kDialPrefix, number}); }

std::vector<StatusCode> DecodeStatusCodes(std::string_view bytes) {
  std::vector<StatusCode> codes;
  // A zero byte first leaves an empty text and so no field at all: that is a
  // read we do not recognise, never a reason to stop the program.
  for (const Text& field : SplitText(BytesToText(bytes), ";")) {
    const std::string_view code = SkipLineEnds(field);
    for (const StatusCodeEntry& entry : kStatusCodes) {
      if (CompareText(code, entry.bytes) == 0) {
        codes.push_back(entry.code);
        break;
      }
    }
  }
  return codes;
}

bool IsProperStatusCodePrefix(std::string_view field) {
  if (field.empty()) return false;
  for (const StatusCodeEntry& entry : kStatusCodes)
    if (field.size() < entry.bytes.size() && entry.bytes.substr(0, field.size()) == field)
      return true;
  return false;
}

std::string_view SkipLineEnds(std::string_view field) {
  const std::size_t start = field.find_first_not_of("\r\n");
  return start == std::string_view::npos ? std::string_view() : field.substr(start);
}

std::string_view StatusText(StatusCode code) {
  for (const StatusCodeEntry& entry : kStatusCodes)
    if (entry.code == code) return entry.statusText;
  return texts::kStatusUnknown;
}

}  // namespace dialer

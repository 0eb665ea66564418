#include "core/link/message_codec.h"

#include <array>
#include <utility>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

struct CodeEntry {
  std::string_view bytes;
  StatusCode code;
  std::string_view statusText;
};

// Compared in this order, byte for byte, letter case counting.
constexpr std::array<CodeEntry, 4> kCodes = {{
    {texts::kCodeOutgoing, StatusCode::Outgoing, texts::kStatusOutgoing},
    {texts::kCodeIncoming, StatusCode::Incoming, texts::kStatusIncoming},
    {texts::kCodeInCall, StatusCode::InCall, texts::kStatusInCall},
    {texts::kCodeHungUp, StatusCode::HungUp, texts::kStatusHungUp},
}};

}  // namespace

Text DialCommand(std::string_view number) { return ConcatText({texts::kDialPrefix, number}); }

std::vector<StatusCode> DecodeStatusCodes(std::string_view bytes) {
  std::vector<StatusCode> codes;
  // A zero byte first leaves an empty text and so no field at all: that is a
  // read we do not recognise, never a reason to stop the program.
  for (const Text& field : SplitText(BytesToText(bytes), ";")) {
    const std::string_view code = SkipLineEnds(field);
    for (const CodeEntry& entry : kCodes) {
      if (CompareText(code, entry.bytes) == 0) {
        codes.push_back(entry.code);
        break;
      }
    }
  }
  return codes;
}

std::string_view SkipLineEnds(std::string_view field) {
  const std::size_t start = field.find_first_not_of("\r\n");
  return start == std::string_view::npos ? std::string_view() : field.substr(start);
}

std::string_view StatusText(StatusCode code) {
  for (const CodeEntry& entry : kCodes)
    if (entry.code == code) return entry.statusText;
  return texts::kStatusUnknown;
}

}  // namespace dialer

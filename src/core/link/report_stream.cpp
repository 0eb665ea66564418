#include "core/link/report_stream.h"

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

bool IsProperCodePrefix(std::string_view field) {
  if (field.empty()) return false;
  for (std::string_view code :
       {texts::kCodeOutgoing, texts::kCodeIncoming, texts::kCodeInCall, texts::kCodeHungUp})
    if (field.size() < code.size() && code.substr(0, field.size()) == field) return true;
  return false;
}

}  // namespace

std::vector<StatusCode> ReportStream::Feed(std::string_view read) {
  std::string joined = std::move(held_);
  held_.clear();
  joined.append(read);
  std::vector<StatusCode> codes = DecodeStatusCodes(joined);

  // Only a read that really ends in the field can hold it: after a zero byte
  // the text is over, and a ";" or a two-byte character ends the field first.
  const Text text = BytesToText(joined);
  if (text.size() != joined.size()) return codes;
  const TextList fields = SplitText(text, ";");
  if (fields.empty()) return codes;
  std::string_view last = fields.back();
  if (text.size() < last.size() || std::string_view(text).substr(text.size() - last.size()) != last)
    return codes;
  last = SkipLineEnds(last);
  if (IsProperCodePrefix(last)) held_ = last;
  return codes;
}

}  // namespace dialer

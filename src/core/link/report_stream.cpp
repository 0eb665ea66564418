#include "core/link/report_stream.h"

namespace dialer {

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
  if (IsProperStatusCodePrefix(last)) held_ = last;
  return codes;
}

}  // namespace dialer

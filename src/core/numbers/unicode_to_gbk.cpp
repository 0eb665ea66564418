/*
 * Converts a GbkWriter's held UTF-16 units to GBK in pieces and ends the text at the first zero
 * byte a conversion yields.
 */
#include "core/numbers/unicode_to_gbk.h"

namespace dialer {
namespace {

// Used without a converter: ASCII units pass through and everything else becomes "?".
Text AsciiOnly(std::u16string_view units) {
  Text text(units.size(), '?');
  for (std::size_t i = 0; i < units.size(); ++i)
    if (units[i] < 0x80) text[i] = static_cast<char>(units[i]);
  return text;
}

}  // namespace

void GbkWriter::Convert(std::size_t count) {
  const std::u16string_view units(units_.data(), count);
  Text gbk = toGbk_ ? toGbk_(units) : AsciiOnly(units);
  units_.erase(0, count);
  const std::size_t zero = gbk.find('\0');
  if (zero != Text::npos) {
    gbk.resize(zero);
    ended_ = true;
  }
  out_.Append(gbk);
}

}  // namespace dialer

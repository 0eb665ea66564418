// Texts are GBK byte strings. An absent text and the empty text are the same
// value here: the empty std::string.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dialer {

using Text = std::string;
using TextList = std::vector<Text>;

// All parts joined in order; empty parts add nothing.
Text ConcatText(std::initializer_list<std::string_view> parts);

// Byte-wise comparison as unsigned values; a leading part of the other text is
// the smaller. Returns <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);

// Splits at every whole occurrence of the delimiter. Two-byte characters are
// walked over whole (StartsTwoByteCharacter in core/text/gbk.h), so the
// delimiter is never matched on a character's second byte.
// A delimiter at the very end adds no empty last piece.
TextList SplitText(std::string_view text, std::string_view delimiter);

// The longest start of the text within maxBytes that ends on a character
// boundary (the walking rule of core/text/gbk.h): a two-byte character that
// would not fit whole is left out whole.
std::string_view CutToWidth(std::string_view text, std::size_t maxBytes);

// The bytes before the first zero byte (all of them when there is none).
Text BytesToText(std::string_view bytes);

Text IntToText(std::int32_t value);

}  // namespace dialer

// The GBK edge as both front ends must behave: each platform's test binary
// compiles gbk_codec_contract.cpp and defines TheGbkCodec() over its own codec.
#pragma once

#include <string>
#include <string_view>

#include "core/text/text.h"

namespace dialer::contract {

struct GbkCodec {
  // GBK bytes to what a widget shows, as UTF-16 code units.
  std::u16string (*toDisplay)(std::string_view gbk);
  // What the user typed (UTF-16) to GBK.
  Text (*fromTyped)(std::u16string_view units);
  // The platform service the number files' conversion uses.
  Text (*utf16ToGbk)(std::u16string_view units);
  // The platform's pair table the core decodes with (exports, list files,
  // GB18030): whole two-byte characters only.
  std::u16string (*decodePairs)(std::string_view pairs);
  bool (*works)();
};

const GbkCodec& TheGbkCodec();

}  // namespace dialer::contract

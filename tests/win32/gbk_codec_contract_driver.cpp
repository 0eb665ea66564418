// The GBK codec contract over the Windows codec (code page 936).
#include "contract/gbk_codec_contract.h"
#include "win32/gbk_codec.h"

namespace dialer::contract {

// Built once as a function-local static over the Windows converters. Windows wchar_t is a UTF-16
// unit, so converting between wstring and u16string copies unit for unit. The five callables
// follow GbkCodec's constructor order.
const GbkCodec& TheGbkCodec() {
  static const GbkCodec codec{[](std::string_view gbk) {
                                const std::wstring wide = win32::GbkToWide(gbk);
                                return std::u16string(wide.begin(), wide.end());
                              },
                              [](std::u16string_view units) {
                                return win32::WideToGbk(std::wstring(units.begin(), units.end()));
                              },
                              [](std::u16string_view units) { return win32::Utf16ToGbk(units); },
                              [](std::string_view pairs) { return win32::GbkPairsToUnits(pairs); },
                              [] { return win32::GbkCodecWorks(); }};
  return codec;
}

}  // namespace dialer::contract

// The GBK codec contract over the Qt codec.
#include "contract/gbk_codec_contract.h"
#include "qt/gbk_codec.h"

namespace dialer::contract {

// Builds the codec once, on the first call, from the Qt conversions; the second entry goes through
// a QString, while the third hands the UTF-16 units to Utf16ToGbk directly.
const GbkCodec& TheGbkCodec() {
  static const GbkCodec codec{
      [](std::string_view gbk) { return GbkToQString(gbk).toStdU16String(); },
      [](std::u16string_view units) {
        return QStringToGbk(QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())));
      },
      [](std::u16string_view units) { return Utf16ToGbk(units); },
      [](std::string_view pairs) { return GbkPairsToUtf16(pairs); },
      [] { return GbkCodecWorks(); }};
  return codec;
}

}  // namespace dialer::contract

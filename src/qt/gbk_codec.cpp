#include "qt/gbk_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>

#include "core/text/fixed_texts.h"
#include "core/text/gbk.h"
#include "core/text/unicode.h"

namespace dialer {

namespace {

// One character (one or two code units) at a time, so that a character GBK
// cannot hold becomes exactly one "?", whatever the backend substitutes.
void AppendOneByOne(QStringEncoder& encoder, std::u16string_view text, Text& result) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t units = 1;
    if (QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1]))
      units = 2;
    const QStringView one(text.data() + i, static_cast<qsizetype>(units));
    i += units;
    if (one.front().unicode() < 0x80) {
      result.push_back(static_cast<char>(one.front().unicode()));
      continue;
    }
    encoder.resetState();
    const QByteArray bytes = encoder.encode(one);
    // ICU substitutes 0x1A for an unmappable character; a real GBK character
    // is always two bytes, the first a lead byte.
    if (encoder.hasError() || bytes.isEmpty() ||
        !IsGbkLeadByte(static_cast<unsigned char>(bytes[0])))
      result.push_back('?');
    else
      result.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The error stays with the encoder whatever resetState() does, and would
    // turn every character after it into "?" too.
    if (encoder.hasError()) encoder = QStringEncoder("GBK");
  }
}

// A run of non-ASCII code units in one call to the encoder, when every one of
// them came out as a two-byte character: then nothing was substituted.
bool AppendWholeRun(QStringEncoder& encoder, std::u16string_view run, Text& result) {
  encoder.resetState();
  const QByteArray bytes =
      encoder.encode(QStringView(run.data(), static_cast<qsizetype>(run.size())));
  if (encoder.hasError()) {
    encoder = QStringEncoder("GBK");
    return false;
  }
  if (static_cast<std::size_t>(bytes.size()) != 2 * run.size()) return false;
  for (qsizetype i = 0; i < bytes.size(); i += 2)
    if (!IsGbkLeadByte(static_cast<unsigned char>(bytes[i]))) return false;
  result.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// The whole text in one call to the encoder, straight into the result, when
// nothing was substituted: each ASCII unit came out as itself and each other
// unit as a two-byte character. A batch of many short texts (a table's
// names) then costs one pass instead of a call and an array per text.
bool EncodeWhole(std::u16string_view text, Text& result) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max() / 4))
    return false;
  QStringEncoder encoder("GBK");
  const QStringView view(text.data(), static_cast<qsizetype>(text.size()));
  result.resize(static_cast<std::size_t>(encoder.requiredSpace(view.size())));
  const char* const end = encoder.appendToBuffer(result.data(), view);
  if (encoder.hasError()) return false;
  result.resize(static_cast<std::size_t>(end - result.data()));
  std::size_t at = 0;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      if (at >= result.size() || result[at] != static_cast<char>(unit)) return false;
      ++at;
    } else {
      if (at + 1 >= result.size() || !IsGbkLeadByte(static_cast<unsigned char>(result[at])))
        return false;
      at += 2;
    }
  }
  return at == result.size();
}

}  // namespace

Text Utf16ToGbk(std::u16string_view text) {
  Text whole;
  if (EncodeWhole(text, whole)) return whole;
  // Most text is ASCII (numbers) or Chinese GBK holds, so runs of non-ASCII go
  // to the encoder whole, in slices, and only a slice with something GBK
  // cannot hold is gone through character by character.
  constexpr std::size_t kSlice = 4096;
  Text result;
  result.reserve(text.size() * 2);
  QStringEncoder encoder("GBK");
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {
      result.push_back(static_cast<char>(text[i++]));
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && end - i < kSlice && text[end] >= 0x80) ++end;
    // Never cut a surrogate pair in two.
    if (end < text.size() && QChar::isLowSurrogate(text[end]) && end - i > 1 &&
        QChar::isHighSurrogate(text[end - 1]))
      --end;
    const std::u16string_view run = text.substr(i, end - i);
    if (!AppendWholeRun(encoder, run, result)) AppendOneByOne(encoder, run, result);
    i = end;
  }
  return result;
}

std::u16string GbkPairsToUtf16(std::string_view pairs) {
  // A decoder of its own per call: this runs on the export's worker too.
  QStringDecoder decoder("GBK");
  const QString text = decoder(QByteArrayView(pairs.data(), static_cast<qsizetype>(pairs.size())));
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

QString GbkToQString(std::string_view gbk) {
  // ASCII reads the same in GBK and needs no decoder set up. Most cells are
  // ASCII (serials, numbers), and the list's type-ahead search asks for the
  // text of every one of millions of rows.
  if (IsAsciiText(gbk)) return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
  // The decoder alone would read 0x80 and 0xFF as characters and keep a lead
  // byte at the end waiting for a partner: the core's rule shows each byte
  // that begins no whole character as U+FFFD, as the export does.
  const std::u16string units = GbkToUtf16(gbk, GbkPairsToUtf16);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

QString GbkToMultiline(std::string_view gbk) {
  QString text = GbkToQString(gbk);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

Text QStringToGbk(const QString& text) {
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<std::size_t>(text.size())));
}

bool GbkCodecWorks() {
  // "拨号;" both ways, byte for byte.
  const QString dial = QString::fromUtf8("\xE6\x8B\xA8\xE5\x8F\xB7;");
  return GbkToQString(texts::kDialPrefix) == dial && QStringToGbk(dial) == texts::kDialPrefix;
}

}  // namespace dialer

/*
 * Turns the PC's bytes into output lines. Say prints and flushes one line, Shown makes raw bytes
 * printable, and NumberForTerminal turns a GBK number into the terminal's encoding. DialNumbers
 * splits one read into numbers at each dial prefix.
 */
#include "sim_output.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>

namespace phonesim {
namespace {

// "拨号;" in GBK.
const std::string_view kDialPrefix = "\xB2\xA6\xBA\xC5\x3B";

}  // namespace

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Shown(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

std::string NumberForTerminal(std::string_view gbk) {
  QStringDecoder decoder("GBK");
  QStringEncoder encoder("GBK");
  if (!decoder.isValid() || !encoder.isValid()) return Shown(gbk);
  const QString text =
      decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
  const QByteArray again = encoder.encode(text);
  std::string shown = text.toLocal8Bit().toStdString();
  // The text is encoded back to GBK and compared with the input. If the bytes differ, the decode
  // lost something, so the raw bytes are listed after the text.
  if (std::string_view(again.constData(), static_cast<std::size_t>(again.size())) != gbk)
    shown += "  (bytes: " + Shown(gbk) + ")";
  return shown;
}

std::vector<std::string> DialNumbers(std::string_view read, std::string* stray) {
  std::vector<std::string> numbers;
  std::size_t at = read.find(kDialPrefix);
  // If the read has no prefix, at is npos and min makes the whole read stray. If the read starts
  // with the prefix, stray is empty.
  if (stray != nullptr) *stray = std::string(read.substr(0, std::min(at, read.size())));
  while (at != std::string_view::npos) {
    const std::size_t start = at + kDialPrefix.size();
    at = read.find(kDialPrefix, start);
    // Each number runs to the next prefix or to the end of the read. With P for the prefix, P12P34
    // gives 12 and 34, and PP gives an empty number first.
    numbers.emplace_back(read.substr(start, at == std::string_view::npos ? at : at - start));
  }
  return numbers;
}

}  // namespace phonesim

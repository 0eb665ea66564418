/*
 * Reads and writes 设置.ini, and turns settings into the dialog's field texts and back, all driven
 * by the kKeys table. Each row pairs a field with its file key, comment line, dialog name, hint
 * and a read/write function pair, so Parse, Serialise, FieldTexts and ReadFields loop over rows
 * rather than naming fields. Parse first turns the bytes into UTF-8 lines and keeps every one,
 * then reads the known keys inside the section. Serialise walks the same kept lines, rewriting the
 * first line of each known key and inserting the absent keys. A read function changes the settings
 * only when it succeeds, which is what lets a bad value keep its default.
 */
#include "core/pacing/pacing_settings.h"

#include <iterator>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The most of a bad value a diagnostic line quotes.
constexpr std::size_t kQuotedValueBytes = 40;

std::string_view TrimmedSetting(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Spaces and tabs both come off each end, so "  12\t" gives "12"; all-blank text gives an empty
  // view.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Digits only, no sign, within [0, most].
std::optional<int> ReadWhole(std::string_view text, int most) {
  text = TrimmedSetting(text);
  if (text.empty()) return std::nullopt;
  // Checking against most after each digit keeps the value small, so a long run of digits cannot
  // overflow. Leading zeros pass ("007" reads 7), while "-1" and "1.5" fail.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > most) return std::nullopt;
  }
  return static_cast<int>(value);
}

// The member and its bound are template arguments, so each row's reader is a plain function of the
// signature SettingKey::read holds. A failed read leaves the member as it was.
template <int PacingSettings::*member, int most>
bool ReadNumber(std::string_view value, PacingSettings& settings) {
  const std::optional<int> number = ReadWhole(value, most);
  if (!number) return false;
  settings.*member = *number;
  return true;
}

template <int PacingSettings::*member>
std::string WriteNumber(const PacingSettings& settings) {
  return std::to_string(settings.*member);
}

bool ReadHours(std::string_view value, PacingSettings& settings) {
  // The value is trimmed of tabs as well before WorkingHours::Parse sees it. A text it rejects
  // leaves the old periods in place.
  std::optional<WorkingHours> hours = WorkingHours::Parse(TrimmedSetting(value));
  if (!hours) return false;
  settings.workingHours = std::move(*hours);
  return true;
}

std::string WriteHours(const PacingSettings& settings) { return settings.workingHours.ToText(); }

// 是 / 否 as the file writes them (UTF-8) or a hand or the dialog may
// (GBK, 1 / 0).
bool ReadYesNo(std::string_view value, PacingSettings& settings) {
  value = TrimmedSetting(value);
  if (value == "1" || value == "\xE6\x98\xAF" || value == "\xCA\xC7") {
    settings.severalPhones = true;
    return true;
  }
  if (value == "0" || value == "\xE5\x90\xA6" || value == "\xB7\xF1") {
    settings.severalPhones = false;
    return true;
  }
  // Any other text, blank included, fails and leaves severalPhones untouched.
  return false;
}

std::string WriteYesNo(const PacingSettings& settings) {
  return settings.severalPhones ? "是" : "否";
}

constexpr int kMaxPause = PacingSettings::kMaxPauseSeconds;

// Row order is the order the file's missing keys are added in and the order the dialog lists its
// fields. The hang-up delay shares the 3600-second pause ceiling.
constexpr SettingKey kKeys[] = {
    {SettingField::ShortestPause, "最短等待秒数",
     "; 每个号码通话结束后，拨下一个号码前至少等待的秒数（0 到 3600 的整数）",
     texts::kSettingShortestPause, texts::kBadSecondsHint,
     ReadNumber<&PacingSettings::shortestPauseSeconds, kMaxPause>,
     WriteNumber<&PacingSettings::shortestPauseSeconds>},
    {SettingField::LongestPause, "最长等待秒数",
     "; 最多等待的秒数：每次在最短和最长之间随机取一个整数秒（比最短小时按最短）",
     texts::kSettingLongestPause, texts::kBadSecondsHint,
     ReadNumber<&PacingSettings::longestPauseSeconds, kMaxPause>,
     WriteNumber<&PacingSettings::longestPauseSeconds>},
    {SettingField::WorkingHours, "工作时段",
     "; 只在这些时段拨号，例如 09:00-12:00,13:30-18:00；结束早于开始表示跨过午夜；留空为全天",
     texts::kSettingWorkingHours, texts::kBadPeriodsHint, ReadHours, WriteHours},
    {SettingField::DailyCap, "每天最多拨打", "; 每天最多拨打多少个号码，0 为不限",
     texts::kSettingDailyCap, texts::kBadCapHint,
     ReadNumber<&PacingSettings::dailyCap, PacingSettings::kMaxDailyCap>,
     WriteNumber<&PacingSettings::dailyCap>},
    {SettingField::HangUpAfter, "无人接听挂断秒数",
     "; USB 调试连接的手机：拨出后这么多秒仍未接通就挂断，按未接通记下（0 为不挂断）",
     texts::kSettingHangUpAfter, texts::kBadSecondsHint,
     ReadNumber<&PacingSettings::hangUpAfterSeconds, kMaxPause>,
     WriteNumber<&PacingSettings::hangUpAfterSeconds>},
    {SettingField::SeveralPhones, "多部手机同时拨号",
     "; 是：所有连接的手机同时从同一个列表拨号，每个号码只拨一次；否：只用最新连接的手机",
     texts::kSettingSeveralPhones, texts::kBadYesNoHint, ReadYesNo, WriteYesNo, FieldKind::Check},
};

// An exact byte comparison against the UTF-8 key, so a key saved in another encoding finds no row.
const SettingKey* FindKey(std::string_view key) {
  for (const SettingKey& row : kKeys)
    if (row.key == key) return &row;
  return nullptr;
}

// A line's section name when it is a section header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimmedSetting(line);
  // A header needs both brackets after trimming, and the name inside is trimmed too, so "[ 拨号 ]"
  // matches kSection.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return TrimmedSetting(line.substr(1, line.size() - 2));
}

bool IsComment(std::string_view line) {
  line = TrimmedSetting(line);
  // Blank lines count as comments too, so Parse skips them without a problem line.
  return line.empty() || line.front() == ';' || line.front() == '#';
}

// A value as a diagnostic line can hold it: printable ASCII, anything else
// escaped, and not more than the start of a long one.
std::string Quoted(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (std::size_t i = 0; i < value.size() && i < kQuotedValueBytes; ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    // Backslash and the double quote are escaped as well, which keeps the quoting unambiguous: a"b
    // becomes "a\x22b".
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      quoted += static_cast<char>(byte);
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    }
  }
  // Only the first 40 bytes appear; a longer value ends with ... inside the quotes.
  if (value.size() > kQuotedValueBytes) quoted += "...";
  return quoted + "\"";
}

void AppendUtf8(std::string& out, char32_t c) {
  // Encodes by range: below 0x80 takes one byte, below 0x800 two, below 0x10000 three, else four.
  // For example, U+00E9 gives C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 after its mark to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  // Steps two bytes at a time, so an odd last byte is never read.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(i);
    // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. The i + 3 test makes sure both bytes of the next unit exist.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
    AppendUtf8(out, unit);
  }
  return out;
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

const SettingKey& KeyOf(SettingField field) {
  for (const SettingKey& row : kKeys)
    if (row.field == field) return row;
  // A field with no row gets the first row rather than failing.
  return kKeys[0];
}

SettingsFile SettingsFile::Parse(std::string_view bytes, std::vector<std::string>& problems) {
  SettingsFile file;
  std::string decoded;
  // The UTF-8 mark is simply dropped. A UTF-16 mark instead converts the rest, and its first byte
  // picks the byte order.
  if (bytes.starts_with(kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    decoded = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    // bytes now views decoded, which must outlive the splitting and reading below.
    bytes = decoded;
    problems.push_back("设置.ini is UTF-16; it is written back as UTF-8");
  }

  // The line end is chosen from the first break alone. An LF with no CR before it switches to LF;
  // CR LF, or a file with no break at all, keeps the CR LF default.
  const std::size_t firstBreak = bytes.find('\n');
  if (firstBreak != std::string_view::npos && (firstBreak == 0 || bytes[firstBreak - 1] != '\r'))
    file.lineEnd_ = "\n";
  // Each CR before an LF is dropped. A final LF adds no empty line because bytes is then empty, so
  // "a\nb\n" gives two lines, and writing them back restores the last break.
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    file.lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }

  bool inSection = false;
  std::vector<SettingField> seen;
  for (std::size_t i = 0; i < file.lines_.size(); ++i) {
    const std::string_view line = file.lines_[i];
    // inSection follows the latest header. Lines before the first header, and lines under other
    // sections, are kept but never read.
    if (const std::optional<std::string_view> section = SectionOf(line)) {
      inSection = *section == kSection;
      continue;
    }
    if (!inSection || IsComment(line)) continue;
    const std::string where = "设置.ini line " + std::to_string(i + 1) + ": ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back(where + Quoted(line) + " is not key=value; kept as it is");
      continue;
    }
    const std::string_view key = TrimmedSetting(line.substr(0, equals));
    const std::string_view value = TrimmedSetting(line.substr(equals + 1));
    const SettingKey* row = FindKey(key);
    if (row == nullptr) continue;  // a key of a later version: kept
    // Only the first occurrence of a key is read, matching Serialise, which rewrites only the
    // first one.
    if (std::find(seen.begin(), seen.end(), row->field) != seen.end()) {
      problems.push_back(where + std::string(key) + " again; the first one counts");
      continue;
    }
    seen.push_back(row->field);
    // Because each field is read at most once and read leaves the settings alone on failure, the
    // field keeps the default constructed with file. The message prints that default by writing a
    // fresh PacingSettings.
    if (!row->read(value, file.settings_))
      problems.push_back(where + std::string(key) + "=" + Quoted(value) +
                         " cannot be read; the default " + row->write(PacingSettings()) +
                         " is used");
  }
  return file;
}

std::string SettingsFile::Serialise() const {
  std::vector<std::string> lines;
  lines.reserve(lines_.size() + 2 * std::size(kKeys) + 2);
  std::vector<SettingField> written;
  bool inSection = false;
  bool sectionSeen = false;
  // insertAt is where missing keys go. It starts just after the section header and moves past each
  // non-blank line of the section. The keys therefore land after the section's last content and
  // before its trailing blank lines or the next header.
  std::size_t insertAt = 0;
  for (const std::string& line : lines_) {
    if (const std::optional<std::string_view> section = SectionOf(line)) {
      inSection = *section == kSection;
      lines.push_back(line);
      if (inSection) {
        sectionSeen = true;
        insertAt = lines.size();
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    const SettingKey* row = inSection && !IsComment(line) && equals != std::string::npos
                                ? FindKey(TrimmedSetting(std::string_view(line).substr(0, equals)))
                                : nullptr;
    // Later duplicates of a key, unknown keys and comments are copied unchanged; only the first
    // known occurrence gets the current value.
    if (row != nullptr && std::find(written.begin(), written.end(), row->field) == written.end()) {
      written.push_back(row->field);
      lines.push_back(std::string(row->key) + "=" + row->write(settings_));
    } else {
      lines.push_back(line);
    }
    if (inSection && !TrimmedSetting(line).empty()) insertAt = lines.size();
  }

  // Each absent key gets its comment line, then its key=value line, in table order.
  std::vector<std::string> missing;
  for (const SettingKey& row : kKeys) {
    if (std::find(written.begin(), written.end(), row.field) != written.end()) continue;
    missing.emplace_back(row.comment);
    missing.push_back(std::string(row.key) + "=" + row.write(settings_));
  }
  // With no section at all, trailing blank lines are trimmed and one blank separator is added
  // unless nothing is left. The header then goes last with the keys after it, so a default file
  // becomes the header plus every key with its comment.
  if (!sectionSeen) {
    while (!lines.empty() && TrimmedSetting(lines.back()).empty()) lines.pop_back();
    if (!lines.empty()) lines.emplace_back();
    lines.push_back("[" + std::string(kSection) + "]");
    insertAt = lines.size();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), missing.begin(),
               missing.end());

  // The UTF-8 mark always leads, and every line, the last one too, ends with lineEnd_.
  std::string out(kUtf8Mark);
  for (const std::string& line : lines) out += line + lineEnd_;
  return out;
}

std::vector<FieldText> FieldTexts(const PacingSettings& settings) {
  std::vector<FieldText> fields;
  for (const SettingKey& row : kKeys) {
    // The one check box: 1 / 0, not the file's 是 / 否 (UTF-8).
    if (row.kind == FieldKind::Check) {
      fields.push_back({row.field, settings.severalPhones ? "1" : "0"});
      continue;
    }
    fields.push_back({row.field, row.write(settings)});
  }
  return fields;
}

std::optional<SettingField> ReadFields(std::span<const FieldText> fields,
                                       PacingSettings& settings) {
  // Reads into a copy, so a field that fails midway leaves settings as they were. The first
  // failing field is returned.
  PacingSettings read = settings;
  for (const FieldText& field : fields)
    if (!KeyOf(field.field).read(field.text, read)) return field.field;
  settings = read;
  return std::nullopt;
}

Text BadFieldMessage(SettingField field) {
  const SettingKey& row = KeyOf(field);
  // The GBK pieces go in order: opening text, the field's name, closing text, then the field's
  // hint.
  return ConcatText({texts::kBadFieldOpen, row.name, texts::kBadFieldClose, row.badHint});
}

}  // namespace dialer

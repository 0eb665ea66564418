// How a phone paces its batch (the pause after each call, the working hours,
// the daily cap) and the file that keeps it: 设置.ini in the data folder,
// UTF-8 with a byte-order mark, section [拨号], one comment line above each
// key. Each key is one row of SettingKeys(): a new key is a new row there.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pacing/working_hours.h"
#include "core/text/text.h"

namespace dialer {

// The settings the dialog shows, one field each.
enum class SettingField {
  ShortestPause,
  LongestPause,
  WorkingHours,
  DailyCap,
  HangUpAfter,
  SeveralPhones,
};

// How the dialog shows a field: an edit box, or a check box whose text is
// "1" when checked and "0" when not.
enum class FieldKind { Edit, Check };

struct PacingSettings {
  static constexpr int kMaxPauseSeconds = 3600;
  static constexpr int kMaxDailyCap = 100000;

  // The defaults dial as the program always did: no pause, all day, no cap.
  int shortestPauseSeconds = 0;
  int longestPauseSeconds = 0;
  WorkingHours workingHours;
  int dailyCap = 0;  // 0: no cap
  // An adb phone's call not active after this many seconds is hung up; 0: never.
  int hangUpAfterSeconds = 0;
  // Every connected phone dials from the list at once; off, the newest
  // connection takes the dials.
  bool severalPhones = false;

  // The longest pause as it is drawn: never less than the shortest.
  int LongestPause() const { return std::max(shortestPauseSeconds, longestPauseSeconds); }

  friend bool operator==(const PacingSettings&, const PacingSettings&) = default;
};

struct SettingKey {
  SettingField field;
  std::string_view key;      // UTF-8, as the file has it
  std::string_view comment;  // UTF-8, the comment line above it, ";" included
  std::string_view name;     // GBK: what the dialog and its box call the field
  std::string_view badHint;  // GBK: the box's advice for a bad field
  // The value read into the settings; false, with the settings unchanged,
  // when it cannot be read. The values are ASCII, so a file's UTF-8 and a
  // dialog's GBK read alike, and anything else is simply bad.
  bool (*read)(std::string_view value, PacingSettings& settings);
  std::string (*write)(const PacingSettings& settings);
  FieldKind kind = FieldKind::Edit;
};

// In the order the file and the dialog list them.
std::span<const SettingKey> SettingKeys();
const SettingKey& KeyOf(SettingField field);

// 设置.ini: the settings and every line of the file that they are not, kept
// so that writing the file back loses nothing a person put there.
class SettingsFile {
 public:
  // The section the settings live in, UTF-8.
  static constexpr std::string_view kSection = "拨号";

  // What a missing file gives: the defaults, and written, every key with its
  // comment.
  SettingsFile() = default;

  // The file's bytes: UTF-8 with or without a byte-order mark (a UTF-16 one
  // is read too, as Notepad's "Unicode" writes it), CR LF or LF. A value that
  // cannot be read keeps its default; each problem adds a UTF-8 line to
  // `problems`, for the diagnostics.
  static SettingsFile Parse(std::string_view bytes, std::vector<std::string>& problems);

  const PacingSettings& Settings() const { return settings_; }
  void SetSettings(const PacingSettings& settings) { settings_ = settings; }

  // The file to write: UTF-8 with a byte-order mark, the line ends it was
  // read with (CR LF for a new one). Every line read is kept as it was but
  // the known keys' values; a known key it lacked is added at the end of
  // [拨号] with its comment, and the section at the end when it had none.
  std::string Serialise() const;

 private:
  std::vector<std::string> lines_;
  std::string lineEnd_ = "\r\n";
  PacingSettings settings_;
};

// The dialog: one text per field, GBK as the edit boxes give it.
struct FieldText {
  SettingField field;
  Text text;
};

// The settings' fields as the dialog opens with them, in SettingKeys() order.
std::vector<FieldText> FieldTexts(const PacingSettings& settings);

// Reads the dialog's fields over `settings` (a field not given keeps its
// value). The first field, in the order given, that cannot be read; nothing
// when all could, and only then is `settings` changed.
std::optional<SettingField> ReadFields(std::span<const FieldText> fields, PacingSettings& settings);

// The box for a bad field: "“最短等待秒数”填写有误：请填 0 到 3600 之间的整数。"
Text BadFieldMessage(SettingField field);

}  // namespace dialer

// 设置.ini read and written back, and the dialog's fields read.
#include "core/pacing/pacing_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace pacing_settings_test {

// The UTF-8 byte-order mark. Every file that Serialise writes is expected to start with it,
// whatever mark the parsed bytes had or lacked.
const std::string kMark = "\xEF\xBB\xBF";

// The lines joined with CR LF, after the byte-order mark.
std::string File(std::initializer_list<const char*> lines, const std::string& end = "\r\n",
                 const std::string& mark = kMark) {
  // The file starts with the mark, so a caller passes "" as the mark to build a file without one,
  // as the no-mark cases do.
  std::string file = mark;
  // Every line gets the end, the last one included. A file without a final line end is made by
  // cutting the last end off afterwards.
  for (const char* line : lines) file += std::string(line) + end;
  return file;
}

// The exact lines Serialise is expected to write for default settings: the section header, then
// each key under its explanatory comment, in this order. Whole-file comparisons and the
// appended-section test depend on both the text and the order.
const std::initializer_list<const char*> kDefaultLines = {
    "[拨号]",
    "; 每个号码通话结束后，拨下一个号码前至少等待的秒数（0 到 3600 的整数）",
    "最短等待秒数=0",
    "; 最多等待的秒数：每次在最短和最长之间随机取一个整数秒（比最短小时按最短）",
    "最长等待秒数=0",
    "; 只在这些时段拨号，例如 09:00-12:00,13:30-18:00；结束早于开始表示跨过午夜；留空为全天",
    "工作时段=",
    "; 每天最多拨打多少个号码，0 为不限",
    "每天最多拨打=0",
    "; USB 调试连接的手机：拨出后这么多秒仍未接通就挂断，按未接通记下（0 为不挂断）",
    "无人接听挂断秒数=0",
    "; 是：所有连接的手机同时从同一个列表拨号，每个号码只拨一次；否：只用最新连接的手机",
    "多部手机同时拨号=否",
};

// Sets only the four pacing keys and leaves the rest at their defaults. Comparing a parsed file
// against this also checks that the unmentioned keys kept their defaults.
PacingSettings Settings(int shortest, int longest, const char* hours, int cap) {
  PacingSettings settings;
  settings.shortestPauseSeconds = shortest;
  settings.longestPauseSeconds = longest;
  // The parse result is dereferenced unchecked, so only texts that WorkingHours::Parse accepts may
  // be passed. The empty text is accepted and gives the default working hours, as the first test
  // expects.
  settings.workingHours = *WorkingHours::Parse(hours);
  settings.dailyCap = cap;
  return settings;
}

// A text as UTF-16 bytes after their mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The mark tells the parser the byte order: FE FF means big-endian and FF FE means
  // little-endian.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    // Splits each 16-bit unit into two bytes. For example, the unit 0x1234 gives high 0x12 and low
    // 0x34, written as 34 12 little-endian or 12 34 big-endian.
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// A missing file and an empty one give today's behaviour, and the file made
// for them has every key under its comment.
TEST(PacingSettingsTest, MissingOrEmptyFileGivesTheDefaultsAndTheFullFile) {
  // Default-constructed settings equal zero pauses, no working-hour limit and no daily cap.
  EXPECT_EQ(PacingSettings(), Settings(0, 0, "", 0));
  // A SettingsFile that never parsed anything still writes the complete default file.
  EXPECT_EQ(SettingsFile().Serialise(), File(kDefaultLines));
  // A file with no bytes, only a mark, or only a line end all count as empty: each gives the
  // defaults and reports no problem.
  for (const std::string& bytes : {std::string(), kMark, std::string("\r\n")}) {
    std::vector<std::string> problems;
    const SettingsFile file = SettingsFile::Parse(bytes, problems);
    EXPECT_EQ(file.Settings(), PacingSettings());
    // The streamed problems.front() is evaluated only when the expectation fails, which means the
    // vector is non-empty.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  std::vector<std::string> problems;
  const SettingsFile file = SettingsFile::Parse(File(kDefaultLines), problems);
  EXPECT_TRUE(problems.empty());
  // Parsing the default file and writing it back gives it byte for byte, comments included.
  EXPECT_EQ(file.Serialise(), File(kDefaultLines));
}

// 多部手机同时拨号 as a hand writes it in the file, and as the dialog's check
// box gives it.
TEST(PacingSettingsTest, SeveralPhonesReadsYesAndNoInEitherEncoding) {
  // Each value is paired with the setting it should give, or nullopt when it must be rejected. 1
  // and 0 are accepted with surrounding spaces trimmed. The two byte pairs must read as true and
  // false, while "yes", empty and 2 are refused.
  const struct {
    std::string value;
    std::optional<bool> on;
  } cases[] = {
      {"是", true}, {"否", false},         {"\xCA\xC7", true}, {"\xB7\xF1", false}, {" 1 ", true},
      {"0", false}, {"yes", std::nullopt}, {"", std::nullopt}, {"2", std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    const SettingsFile file =
        SettingsFile::Parse(File({"[拨号]", ("多部手机同时拨号=" + c.value).c_str()}), problems);
    // A refused value leaves the setting at its default, false, which is why value_or(false) gives
    // the expected result.
    EXPECT_EQ(file.Settings().severalPhones, c.on.value_or(false)) << c.value;
    // Accepted values leave no problem and refused ones leave at least one, so the parser and the
    // table agree case by case.
    EXPECT_EQ(problems.empty(), c.on.has_value()) << c.value;
    PacingSettings settings;
    const FieldText field{SettingField::SeveralPhones, c.value};
    // ReadFields returns the field it could not read, or nullopt. The dialog path must accept
    // exactly the values the file parser accepts.
    EXPECT_EQ(ReadFields({&field, 1}, settings).has_value(), !c.on.has_value()) << c.value;
  }
  PacingSettings on;
  on.severalPhones = true;
  SettingsFile file;
  // When written to the file, true becomes the Chinese yes word, while the dialog's text for the
  // same setting is "1" or "0".
  file.SetSettings(on);
  EXPECT_NE(file.Serialise().find("多部手机同时拨号=是"), std::string::npos);
  // The several-phones field is expected to be the last of the dialog's field texts.
  EXPECT_EQ(FieldTexts(on).back().text, "1");
  EXPECT_EQ(FieldTexts(PacingSettings()).back().text, "0");
}

TEST(PacingSettingsTest, ReadsEveryKeyWhateverTheMarkAndLineEnds) {
  // Every key gets a non-default value, so any key that failed to parse would show up as a
  // mismatch.
  const PacingSettings expected = Settings(5, 30, "09:00-12:00,13:30-18:00", 200);
  // The same settings as the UTF-8 lines, but without spaces around the key and value, fed through
  // Utf16 for both byte orders.
  const std::u16string utf16 =
      u"[拨号]\r\n最短等待秒数=5\r\n最长等待秒数=30\r\n工作时段=09:00-12:00,13:30-18:00\r\n"
      u"每天最多拨打=200\r\n";
  // The spaces around the key and the value of the second key must be trimmed.
  const auto lines = {"[拨号]", "最短等待秒数=5", " 最长等待秒数 = 30 ",
                      "工作时段=09:00-12:00,13:30-18:00", "每天最多拨打=200"};
  struct Case {
    const char* name;
    std::string bytes;
    const char* lineEnd;  // what the file is written back with
  };
  // Parsed LF-only files are written back with LF. All others, including both UTF-16 files, are
  // written back with CR LF.
  const Case cases[] = {
      {"UTF-8 mark, CR LF", File(lines), "\r\n"},
      {"UTF-8 mark, LF", File(lines, "\n"), "\n"},
      {"no mark, CR LF", File(lines, "\r\n", ""), "\r\n"},
      {"no mark, LF", File(lines, "\n", ""), "\n"},
      {"no line end after the last line", File(lines).substr(0, File(lines).size() - 2), "\r\n"},
      {"UTF-16 LE", Utf16(utf16, false), "\r\n"},
      {"UTF-16 BE", Utf16(utf16, true), "\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const SettingsFile file = SettingsFile::Parse(c.bytes, problems);
    EXPECT_EQ(file.Settings(), expected) << c.name;
    const std::string written = file.Serialise();
    // Whatever mark the input had, including a UTF-16 one, the written text starts with the UTF-8
    // mark and the section header.
    EXPECT_TRUE(written.starts_with(kMark + "[拨号]" + c.lineEnd)) << c.name;
    EXPECT_NE(written.find(std::string("每天最多拨打=200") + c.lineEnd), std::string::npos)
        << c.name;
    // One kind of line end throughout.
    if (std::string_view(c.lineEnd) == "\n") {
      EXPECT_EQ(written.find('\r'), std::string::npos) << c.name;
    }
    std::vector<std::string> again;
    // Parsing the written text again gives the same settings and no problems, so a write-back
    // never damages a value.
    EXPECT_EQ(SettingsFile::Parse(written, again).Settings(), expected) << c.name;
    EXPECT_TRUE(again.empty()) << c.name;
  }
}

// A value that cannot be read keeps its key's default, and only that key's;
// the diagnostics name the key and the value.
TEST(PacingSettingsTest, EachBadValueKeepsItsDefaultAndIsNamed) {
  // The quoted field holds text the single diagnostic must contain: key, equals sign, then the
  // value in quotes. Non-ASCII value bytes appear as \x escapes, so for such values only the start
  // up to the first escape is matched.
  struct Case {
    const char* line;
    const char* quoted;
    PacingSettings expected;
  };
  // Pauses above 3600, negative or signed numbers, decimals, empty values and numbers too large
  // for an int are all refused rather than wrapped. A daily cap of 100001 is refused, as is a
  // period list with a trailing comma.
  const Case cases[] = {
      {"最短等待秒数=abc", "最短等待秒数=\"abc\"", Settings(0, 30, "09:00-18:00", 200)},
      {"最短等待秒数=-1", "最短等待秒数=\"-1\"", Settings(0, 30, "09:00-18:00", 200)},
      {"最短等待秒数=3601", "最短等待秒数=\"3601\"", Settings(0, 30, "09:00-18:00", 200)},
      {"最短等待秒数=", "最短等待秒数=\"\"", Settings(0, 30, "09:00-18:00", 200)},
      {"最短等待秒数=99999999999999999999", "最短等待秒数=\"99999999999999999999\"",
       Settings(0, 30, "09:00-18:00", 200)},
      {"最长等待秒数=1.5", "最长等待秒数=\"1.5\"", Settings(5, 0, "09:00-18:00", 200)},
      {"最长等待秒数=+7", "最长等待秒数=\"+7\"", Settings(5, 0, "09:00-18:00", 200)},
      {"工作时段=9点到18点", "工作时段=\"9\\xE7", Settings(5, 30, "", 200)},
      {"工作时段=09:00-18:00,", "工作时段=\"09:00-18:00,\"", Settings(5, 30, "", 200)},
      {"每天最多拨打=100001", "每天最多拨打=\"100001\"", Settings(5, 30, "09:00-18:00", 0)},
      {"每天最多拨打=二百", "每天最多拨打=\"\\xE4", Settings(5, 30, "09:00-18:00", 0)},
  };
  // Good lines for the four keys. The one whose key begins the bad line is swapped for it, so
  // every other key must still read its good value.
  const std::string good[] = {"最短等待秒数=5", "最长等待秒数=30", "工作时段=09:00-18:00",
                              "每天最多拨打=200"};
  for (const Case& c : cases) {
    std::string bytes = kMark + "[拨号]\r\n";
    // The key is the text before the first '='. Matching it with starts_with works because neither
    // pause key is a prefix of another key here.
    const std::string_view key =
        std::string_view(c.line).substr(0, std::string_view(c.line).find('='));
    for (const std::string& line : good)
      bytes += (line.starts_with(key) ? std::string(c.line) : line) + "\r\n";
    std::vector<std::string> problems;
    const SettingsFile file = SettingsFile::Parse(bytes, problems);
    EXPECT_EQ(file.Settings(), c.expected) << c.line;
    // Exactly one problem is expected: a bad value must not cause reports for the other keys.
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_NE(problems[0].find(c.quoted), std::string::npos) << problems[0];
  }
}

// What a person put in the file outlives the program's writing it: other
// sections, keys of a later version, comments, blank lines, lines it cannot
// read; a key it lacks is added at the end of its section.
TEST(PacingSettingsTest, WritingBackKeepsEverythingElseAndAddsWhatIsMissing) {
  // The key under [窗口] and the section after [拨号] must be ignored. An hour without a leading zero
  // and spaces around '=' must still read.
  const std::string bytes = File({
      "; 我的设置",
      "[窗口]",
      "最短等待秒数=99",
      "",
      "[拨号]",
      "工作时段 = 9:00-18:00",
      "; 以后的版本",
      "以后的键=40",
      "这一行没有等号",
      "最长等待秒数=10",
      "最长等待秒数=20",
      "",
      "[其他]",
      "a=b",
  });
  std::vector<std::string> problems;
  SettingsFile file = SettingsFile::Parse(bytes, problems);
  // The key in [窗口] is not ours; the second 最长等待秒数 does not count.
  EXPECT_EQ(file.Settings(), Settings(0, 10, "09:00-18:00", 0));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("line 9"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("line 11: 最长等待秒数 again"), std::string::npos) << problems[1];

  // New values replace the values in place, with the spaces around '=' dropped. The repeated key's
  // line stays untouched. The keys the section lacked are appended after its last key, before the
  // blank line that precedes [其他], each under its comment and in default order.
  file.SetSettings(Settings(2, 5, "13:30-18:00", 150));
  EXPECT_EQ(
      file.Serialise(),
      File({
          "; 我的设置",
          "[窗口]",
          "最短等待秒数=99",
          "",
          "[拨号]",
          "工作时段=13:30-18:00",
          "; 以后的版本",
          "以后的键=40",
          "这一行没有等号",
          "最长等待秒数=5",
          "最长等待秒数=20",
          "; 每个号码通话结束后，拨下一个号码前至少等待的秒数（0 到 3600 的整数）",
          "最短等待秒数=2",
          "; 每天最多拨打多少个号码，0 为不限",
          "每天最多拨打=150",
          "; USB 调试连接的手机：拨出后这么多秒仍未接通就挂断，按未接通记下（0 为不挂断）",
          "无人接听挂断秒数=0",
          "; 是：所有连接的手机同时从同一个列表拨号，每个号码只拨一次；否：只用最新连接的手机",
          "多部手机同时拨号=否",
          "",
          "[其他]",
          "a=b",
      }));
}

TEST(PacingSettingsTest, AFileWithoutTheSectionGainsItAtTheEnd) {
  std::vector<std::string> problems;
  // The input has no mark and uses LF endings. The output gains the mark, keeps LF, and appends
  // the whole default section after the existing trailing blank line.
  SettingsFile file = SettingsFile::Parse("[其他]\na=b\n\n", problems);
  EXPECT_EQ(file.Settings(), PacingSettings());
  std::string expected = kMark + "[其他]\na=b\n\n";
  for (const char* line : kDefaultLines) expected += std::string(line) + "\n";
  EXPECT_EQ(file.Serialise(), expected);
}

TEST(PacingSettingsTest, DialogFieldsAreReadOrTheFirstBadOneIsNamed) {
  // Non-default starting values, so a field left out of a case is seen to keep its value.
  const PacingSettings before = Settings(1, 2, "08:00-09:00", 3);
  struct Case {
    std::vector<FieldText> fields;
    std::optional<SettingField> bad;
    PacingSettings after;
  };
  // Only the given fields change. Any bad field leaves every setting as before, even fields read
  // earlier in the same call, and only the first bad field is named.
  const Case cases[] = {
      {{{SettingField::ShortestPause, "2"},
        {SettingField::LongestPause, " 5 "},
        {SettingField::WorkingHours, "22:00-02:00"},
        {SettingField::DailyCap, "0"}},
       std::nullopt,
       Settings(2, 5, "22:00-02:00", 0)},
      // The longest below the shortest is no mistake: it is taken as the shortest.
      {{{SettingField::ShortestPause, "9"}, {SettingField::LongestPause, "4"}},
       std::nullopt,
       Settings(9, 4, "08:00-09:00", 3)},
      {{{SettingField::WorkingHours, ""}}, std::nullopt, Settings(1, 2, "", 3)},
      {{{SettingField::ShortestPause, "x"}, {SettingField::DailyCap, "x"}},
       SettingField::ShortestPause,
       before},
      {{{SettingField::ShortestPause, "3"}, {SettingField::LongestPause, "3601"}},
       SettingField::LongestPause,
       before},
      // GBK a full-width comma: not the ASCII one the periods want.
      {{{SettingField::WorkingHours,
         "09:00-12:00\xA3\xAC"
         "13:00-18:00"}},
       SettingField::WorkingHours,
       before},
      {{{SettingField::DailyCap, "-5"}}, SettingField::DailyCap, before},
  };
  for (const Case& c : cases) {
    PacingSettings settings = before;
    // ReadFields either returns nullopt having applied every field, or returns the first bad field
    // in the given order and leaves the settings untouched.
    EXPECT_EQ(ReadFields(c.fields, settings), c.bad);
    EXPECT_EQ(settings, c.after);
  }
  // The dialog opens with what reads back to the same settings.
  const PacingSettings settings = Settings(2, 5, "09:00-12:00,13:30-18:00", 200);
  // FieldTexts gives one text per key, in the order of SettingKeys, with the working hours at
  // index 2.
  const std::vector<FieldText> texts = FieldTexts(settings);
  ASSERT_EQ(texts.size(), SettingKeys().size());
  EXPECT_EQ(texts[2].text, "09:00-12:00,13:30-18:00");
  PacingSettings read;
  EXPECT_EQ(ReadFields(texts, read), std::nullopt);
  EXPECT_EQ(read, settings);

  // The message for a bad field is the fixed opening text, the field's name and the closing text,
  // followed by the hint about seconds.
  EXPECT_EQ(BadFieldMessage(SettingField::LongestPause),
            ConcatText({texts::kBadFieldOpen, texts::kSettingLongestPause, texts::kBadFieldClose,
                        texts::kBadSecondsHint}));
}

}  // namespace pacing_settings_test
}  // namespace dialer

// The normal form numbers are compared in, and the repeats an import finds
// with it.
#include "core/numbers/normalized_number.h"

#include <gtest/gtest.h>

#include <string>

#include "core/numbers/repeat_check.h"
#include "core/numbers/row_store.h"

namespace dialer {
namespace normalized_number_test {

struct FormCase {
  const char* number;
  const char* normal;
};

TEST(NormalizedNumberTest, SpellingsOfOneNumberMeetInOneForm) {
  const FormCase cases[] = {
      // One mobile number, as lists bought from several places write it.
      {"13800138000", "13800138000"},
      {"138 0013 8000", "13800138000"},
      {"+86 13800138000", "13800138000"},
      {"+8613800138000", "13800138000"},
      {"0086 138 0013 8000", "13800138000"},
      {"8613800138000", "13800138000"},
      {"138-0013-8000", "13800138000"},
      {"(138) 0013.8000", "13800138000"},
      {"\t138 0013 8000 ", "13800138000"},
      // Landlines keep their area code and its zero; 86 stays before them.
      {"010-8888 6666", "01088886666"},
      {"(0755) 2345-6789", "075523456789"},
      {"+86 10 8888 6666", "861088886666"},
      // Too short or too long for a country prefix: digits only, nothing dropped.
      {"10086", "10086"},
      {"86 10086", "8610086"},
      {"8623800138000", "8623800138000"},
      {"86138001380001", "86138001380001"},
      {"0086", "0086"},
      // Anything else: compared as written.
      {"138x0013", "138x0013"},
      {"1380+013", "1380+013"},
      {"\xB5\xE7\xBB\xB0 10086", "\xB5\xE7\xBB\xB0 10086"},
      // Nothing to call.
      {"", ""},
      {"  -() ", ""},
      {"+", ""},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(NormalizedNumber(c.number), c.normal) << c.number;
    // The key says "same" exactly where the form does.
    EXPECT_EQ(NumberKey(c.number), NumberKey(c.normal)) << c.number;
    EXPECT_EQ(NumberKey(c.number) == 0, std::string(c.normal).empty()) << c.number;
  }
}

TEST(NormalizedNumberTest, KeysTellApartWhatTheFormTellsApart) {
  const char* distinct[] = {"0101",
                            "101",
                            "10086",
                            "100860",
                            "13800138000",
                            "13800138001",
                            "8610086",
                            "123456789012345678",
                            "1234567890123456789",
                            "1234567890123456780",
                            "138x0013",
                            "138X0013",
                            "99999999999999999999999"};
  for (const char* a : distinct)
    for (const char* b : distinct)
      EXPECT_EQ(NumberKey(a) == NumberKey(b), std::string(a) == b) << a << " / " << b;
}

void Append(RowStore& rows, const std::string& text) {
  rows.AppendNumberText(NumberText{ByteBlock::Copy(text), text.size()});
}

TEST(RepeatedRowsTest, LaterCopiesOnlyAndBlankLinesNever) {
  RowStore rows;
  Append(rows, "138 0013 8000\r\n10086\r\n\r\n");
  Append(rows, "+86 13800138000\r\n\r\n95588\r\n138-0013-8000\r\n95588\r\n10010");
  // Rows 3.. are the import: a copy of row 0, a blank, a new number twice,
  // and the first number a third time.
  EXPECT_EQ(RepeatedRows(rows, 3), (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(RepeatedRows(rows, rows.RowCount()), std::vector<int>{});
  // Copies already in the list before the import are not counted again.
  EXPECT_EQ(RepeatedRows(rows, 7), (std::vector<int>{7}));
}

TEST(RepeatedRowsTest, ManyNumbersWhoseTagsCollide) {
  // Enough rows that slots share their tag bits often: only true copies count.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += std::to_string(13000000000LL + i * 7) + "\n";
  for (int i = 0; i < 200000; i += 1000)
    text += "+86 " + std::to_string(13000000000LL + i * 7) + "\n";
  RowStore rows;
  Append(rows, text);
  const std::vector<int> repeated = RepeatedRows(rows, 0);
  ASSERT_EQ(repeated.size(), 200u);
  EXPECT_EQ(repeated.front(), 200000);
  EXPECT_EQ(repeated.back(), 200199);
}

}  // namespace normalized_number_test
}  // namespace dialer

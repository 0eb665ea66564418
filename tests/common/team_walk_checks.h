// The verdict of the team walks (tests/adb/team_program_walk.cpp for the
// Linux program, tests/win32/team_program_walk.cpp for the Windows one): what
// the phones' logs and the list say once every row is settled, and the rows
// team_walk_test.sh reads back from the export.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer::test {

// The walk's list.
inline const std::vector<std::string> kTeamWalkNumbers = {"10030", "10031", "10032", "10033",
                                                          "10034", "10035", "10036", "10037"};

// The walk's list as a number file.
inline std::string TeamWalkFile() {
  std::string file;
  for (const std::string& number : kTeamWalkNumbers) file += number + "\r\n";
  return file;
}

// Phones connected now, and phones that hold a row now.
inline int ConnectedPhones(const DialerProgram& core) {
  int count = 0;
  for (const DialerProgram::PhoneView& phone : core.Phones()) count += phone.connected;
  return count;
}
inline int DiallingPhones(const DialerProgram& core) {
  int count = 0;
  for (const DialerProgram::PhoneView& phone : core.Phones()) count += phone.row >= 0;
  return count;
}

// The walk is over: every row is OK or 中断, and only the adb phone is left.
inline bool TeamWalkSettled(const DialerProgram& core) {
  for (int row = 0; row < static_cast<int>(kTeamWalkNumbers.size()); ++row) {
    const Text status = core.Rows().CellText(row, StatusColumn);
    if (status != texts::kRowDone && status != texts::kRowInterrupted) return false;
  }
  return ConnectedPhones(core) == 1;
}

// How often each number was dialled, by the "dial NUMBER" lines of a log;
// with `who`, only the lines that start with that phone's address.
inline std::map<std::string, int> DialsInLog(const std::filesystem::path& log,
                                             const std::string& who) {
  std::map<std::string, int> dials;
  std::ifstream in(log);
  const std::string prefix = (who.empty() ? "" : who + " ") + "dial ";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) ++dials[line.substr(prefix.size())];
  return dials;
}

// 127.0.0.2 left before its first report: its row went back and another
// phone dialled it (a re-send). 127.0.0.3 left after BCDH: its row is 中断.
// Every other row went to the adb phone `serial`. Writes `dir`/expected for
// check_export.py.
inline void CheckTeamWalkRows(const DialerProgram& core, const std::filesystem::path& dir,
                              const std::string& serial) {
  const std::vector<std::string>& numbers = kTeamWalkNumbers;
  const RowStore& rows = core.Rows();
  const int count = static_cast<int>(numbers.size());
  const auto phonesim = dir / "phones.log";
  const std::map<std::string, int> first = DialsInLog(phonesim, "127.0.0.2");
  const std::map<std::string, int> second = DialsInLog(phonesim, "127.0.0.3");
  const std::map<std::string, int> overAdb = DialsInLog(dir / "adb-sim.log", "");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  const std::string resent = first.begin()->first;
  const std::string broken = second.begin()->first;
  std::ofstream expected(dir / "expected", std::ios::binary);
  for (int row = 0; row < count; ++row) {
    const std::string& number = numbers[static_cast<std::size_t>(row)];
    SCOPED_TRACE(number);
    const int dials = core.Times().Of(row).dials;
    const Text phone = rows.CellText(row, PhoneColumn);
    const int heard = (first.count(number) ? first.at(number) : 0) +
                      (second.count(number) ? second.at(number) : 0) +
                      (overAdb.count(number) ? overAdb.at(number) : 0);
    if (number == broken) {
      EXPECT_EQ(rows.CellText(row, StatusColumn), texts::kRowInterrupted);
      EXPECT_EQ(phone, "127.0.0.3");
      EXPECT_EQ(dials, 1);
      EXPECT_EQ(heard, 1);
    } else {
      EXPECT_EQ(rows.CellText(row, StatusColumn), texts::kRowDone);
      EXPECT_EQ(dials, number == resent ? 2 : 1);
      EXPECT_EQ(heard, dials);
      EXPECT_NE(phone, "127.0.0.2");
      EXPECT_NE(phone, "127.0.0.3");
      if (number != resent) {
        EXPECT_EQ(phone, serial);
      }
    }
    EXPECT_TRUE(rows.CellText(row, MarkColumn).empty());
    expected << number << '|' << (number == broken ? "中断" : "OK") << "||" << dials << '|' << phone
             << '\n';
  }
  expected.close();
}

}  // namespace dialer::test

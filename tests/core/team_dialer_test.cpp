// The claim of rows by a team of phones: list order, rows left alone, rows
// that went back, the user's choices of place and pass.
#include "core/dialing/team_dialer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fake_number_list.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// Rows of these numbers, 状态 and 标注.
test::FakeNumberList List(std::vector<std::vector<std::string>> rows) {
  test::FakeNumberList list;
  for (const auto& cells : rows) {
    const int row = list.AppendRow();
    for (std::size_t c = 0; c < cells.size(); ++c)
      list.SetCellText(row, c == 0 ? NumberColumn : c == 1 ? StatusColumn : MarkColumn, cells[c]);
  }
  return list;
}

std::vector<int> TakeAll(TeamDialer& team, const NumberList& list) {
  std::vector<int> rows;
  for (TeamDialer::Claim claim = team.Take(list); claim.row >= 0; claim = team.Take(list))
    rows.push_back(claim.row);
  return rows;
}

TEST(TeamDialer, ClaimsEachDialledRowOnceInListOrder) {
  const auto list = List({{"1"},
                          {" "},
                          {"2", std::string(texts::kRowRepeated)},
                          {"3", std::string(texts::kRowDoNotCall)},
                          {"4", std::string(texts::kRowBadNumber)},
                          {"5", std::string(texts::kRowDone)},
                          {"6"}});
  TeamDialer team;
  EXPECT_TRUE(team.RowLeft(list));
  EXPECT_EQ(TakeAll(team, list), (std::vector<int>{0, 5, 6}));
  EXPECT_FALSE(team.RowLeft(list));
  EXPECT_EQ(team.Held(), (std::set<int>{0, 5, 6}));
}

TEST(TeamDialer, RowsThatWentBackComeFirstLowestFirstAndKeepWhetherTheyWereSent) {
  auto list = List({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
  TeamDialer team;
  EXPECT_EQ(TakeAll(team, list).size(), 5u);
  team.GiveBack(3, true);
  team.GiveBack(1, false);
  team.Finish(0, list);
  team.Interrupt(2, list);
  EXPECT_EQ(list.CellText(0, StatusColumn), texts::kRowDone);
  EXPECT_EQ(list.CellText(2, StatusColumn), texts::kRowInterrupted);
  EXPECT_TRUE(team.NextResent(list) == false);
  const TeamDialer::Claim first = team.Take(list);
  EXPECT_EQ(first.row, 1);
  EXPECT_FALSE(first.resent);
  EXPECT_TRUE(team.NextResent(list));
  const TeamDialer::Claim second = team.Take(list);
  EXPECT_EQ(second.row, 3);
  EXPECT_TRUE(second.resent);
  EXPECT_EQ(team.Take(list).row, -1);
  // A row put on 免打扰 after it went back is not dialled again.
  team.GiveBack(4, true);
  list.SetCellText(4, StatusColumn, texts::kRowDoNotCall);
  EXPECT_FALSE(team.RowLeft(list));
  EXPECT_EQ(team.Take(list).row, -1);
}

TEST(TeamDialer, StartFromAndPassMoveTheNextClaimAndLeaveHeldRowsAlone) {
  auto list = List({{"1", "", "A"}, {"2", "", "B"}, {"3", "", "A"}, {"4"}, {"5", "", "A"}});
  TeamDialer team;
  EXPECT_EQ(team.Take(list).row, 0);
  EXPECT_EQ(team.Take(list).row, 1);
  team.GiveBack(1, true);
  // From row 0 on again: row 0 is held by its phone, and the row that went
  // back is forgotten with the place it had.
  EXPECT_TRUE(team.StartFrom(0, list));
  EXPECT_EQ(TakeAll(team, list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(team.StartFrom(5, list));
  for (int row : {1, 2, 3, 4}) team.Finish(row, list);

  // A pass over the rows labelled A: row 0 is still held; each dial clears
  // its label; at its end the place is the end of the list.
  EXPECT_TRUE(team.StartPass(2, list));
  const TeamDialer::Claim claim = team.Take(list);
  EXPECT_EQ(claim.row, 2);
  team.Dialled(claim.row, list);
  EXPECT_EQ(list.CellText(2, MarkColumn), "");
  team.GiveBack(2, true);
  EXPECT_EQ(team.Take(list).row, 2);  // back, though its label is gone
  EXPECT_EQ(team.Take(list).row, 4);
  EXPECT_EQ(team.Take(list).row, -1);
  EXPECT_TRUE(team.Pass().empty());
  EXPECT_EQ(team.Place(), 5);
  EXPECT_FALSE(team.StartPass(3, list));  // no label
}

TEST(TeamDialer, APlaceTakenUpAgainDialsTheRowsHeldBeforeFirst) {
  const auto list = List({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
  TeamDialer team;
  team.PlaceAt(4, list, {}, {1, 3});
  EXPECT_EQ(TakeAll(team, list), (std::vector<int>{1, 3, 4}));
  team.PlaceAt(99, list, {}, {});
  EXPECT_EQ(team.Place(), 5);
  EXPECT_TRUE(team.Held().empty());
}

}  // namespace
}  // namespace dialer

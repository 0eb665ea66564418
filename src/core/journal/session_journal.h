// What the program keeps of its session so that a list survives the program's
// end. The program decides what is recorded and when; a store beside the
// front ends keeps it. Texts are GBK bytes, rows count from 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers/number_file.h"
#include "core/numbers/row_times.h"
#include "core/pacing/daily_count.h"
#include "core/text/text.h"

namespace dialer {

// Where the batch is: the row dialled last or waiting for its dial, and
// whether that row's call has ended; in a pass of 重拨, its label.
struct BatchPlace {
  int row = 0;
  bool callEnded = false;
  bool started = false;
  Text pass;

  bool operator==(const BatchPlace&) const = default;
};

class SessionJournal {
 public:
  virtual ~SessionJournal() = default;

  // An import's text (GBK, one number per line) whose rows start at firstRow.
  virtual void RecordImport(int firstRow, std::string_view text) = 0;
  // The names and remarks of a table import recorded just before (the bytes
  // of RowStore::TableTexts). A journal that keeps no table texts drops them.
  virtual void RecordTableTexts(int /*firstRow*/, std::string_view /*texts*/) {}
  // A cell the batch or the menu wrote; the latest text of a cell wins.
  virtual void RecordCell(int row, int column, std::string_view text) = 0;
  virtual void RecordTimes(int row, const CallTimes& times) = 0;
  virtual void RecordPlace(const BatchPlace& place) = 0;
  // The batch's dials today; the latest count wins.
  virtual void RecordDailyCount(const DailyCount& count) = 0;
  // Several phones on one list: the phone (its address or serial) holds the
  // row from its claim until the row's call ends or the row goes back.
  virtual void RecordClaim(int /*row*/, std::string_view /*phone*/) {}
  virtual void RecordClaimOver(int /*row*/) {}
  // One phone's dials today; the latest count of a phone wins.
  virtual void RecordPhoneCount(std::string_view /*phone*/, const DailyCount& /*count*/) {}
  // The event that made the records since the last commit is over: they are
  // kept together, all or none. Records not committed are lost with the
  // program.
  virtual void Commit() = 0;
};

// Keeps nothing: a program without a journal.
class NoSessionJournal final : public SessionJournal {
 public:
  void RecordImport(int, std::string_view) override {}
  void RecordCell(int, int, std::string_view) override {}
  void RecordTimes(int, const CallTimes&) override {}
  void RecordPlace(const BatchPlace&) override {}
  void RecordDailyCount(const DailyCount&) override {}
  void Commit() override {}
};

// An earlier session's journal as read back.
struct JournalContents {
  struct Cell {
    int row = 0;
    int column = 0;
    Text text;
  };
  struct Import {
    int firstRow = 0;
    ByteBlock text;
    // A table's names and remarks (RowStore::TableTexts's bytes); empty for a text file.
    std::string tableTexts;
  };
  // Each import's text, in the order of their rows.
  std::vector<Import> imports;
  std::vector<Cell> cells;
  std::vector<std::pair<int, CallTimes>> times;
  BatchPlace place;
  // None in a journal that never counted a dial.
  std::optional<DailyCount> dailyCount;
  // Rows a phone of a team held when the program ended, and by which phone.
  std::vector<std::pair<int, Text>> claims;
  // Each phone's dials on the day it last dialled.
  std::vector<std::pair<Text, DailyCount>> phoneCounts;
};

// The journals of the sessions in the user's data folder.
class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // Reads the newest earlier session's journal that no running copy owns and
  // holds it, so that no other copy takes it while the user decides. Journals
  // that cannot be read are set aside on the way. Nothing when there is none.
  virtual std::optional<JournalContents> TakeEarlier() = 0;
  // The journal taken does not add up: it is set aside and let go.
  virtual void SetAsideEarlier(std::string_view why) = 0;
  // The journal taken is not wanted: deleted.
  virtual void DeleteEarlier() = 0;
  // This session's journal. With `continueEarlier` the journal taken carries
  // on as this session's (its contents are the restored list); otherwise a
  // new one starts and the journal taken, if any, is let go untouched. A
  // journal that cannot be kept gives one that records nothing.
  virtual SessionJournal& StartSession(bool continueEarlier) = 0;
};

}  // namespace dialer

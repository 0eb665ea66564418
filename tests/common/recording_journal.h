// A session journal that keeps what it is told in memory, and a store of such
// journals, for driving the program's journal without a database.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/journal/session_journal.h"

namespace dialer::test {

// Each Record call overwrites the entry under its key (row, first row, cell, phone or the single
// place and daily count) and adds one to both records and uncommitted. A repeat therefore counts
// twice but keeps only the last text. Contents rebuilds the journal from these maps.
class RecordingJournal final : public SessionJournal {
 public:
  std::map<int, std::string> imports;
  std::map<int, std::string> tableTexts;
  std::map<std::pair<int, int>, Text> cells;
  std::map<int, CallTimes> times;
  BatchPlace place;
  std::optional<DailyCount> dailyCount;
  std::map<int, Text> claims;
  std::map<Text, DailyCount> phoneCounts;
  int records = 0;
  // Records since the last commit, and commits that kept any.
  int uncommitted = 0;
  int transactions = 0;
  // Called as an import is recorded, before it is kept.
  std::function<void()> onImport;

  void RecordImport(int firstRow, std::string_view text) override {
    if (onImport) onImport();
    imports[firstRow] = text;
    ++records;
    ++uncommitted;
  }
  void RecordTableTexts(int firstRow, std::string_view texts) override {
    tableTexts[firstRow] = texts;
    ++records;
    ++uncommitted;
  }
  void RecordCell(int row, int column, std::string_view text) override {
    cells[{row, column}] = text;
    ++records;
    ++uncommitted;
  }
  void RecordTimes(int row, const CallTimes& callTimes) override {
    times[row] = callTimes;
    ++records;
    ++uncommitted;
  }
  void RecordPlace(const BatchPlace& batchPlace) override {
    place = batchPlace;
    ++records;
    ++uncommitted;
  }

  void RecordDailyCount(const DailyCount& count) override {
    dailyCount = count;
    ++records;
    ++uncommitted;
  }

  void RecordClaim(int row, std::string_view phone) override {
    claims[row] = phone;
    ++records;
    ++uncommitted;
  }
  void RecordClaimOver(int row) override {
    // Counts as a record even when the row held no claim, since erase on a missing key does
    // nothing.
    claims.erase(row);
    ++records;
    ++uncommitted;
  }
  void RecordPhoneCount(std::string_view phone, const DailyCount& count) override {
    phoneCounts[Text(phone)] = count;
    ++records;
    ++uncommitted;
  }

  void Commit() override {
    // An empty commit adds no transaction. For example, two records, Commit, then Commit again
    // leave transactions at 1.
    if (uncommitted > 0) ++transactions;
    uncommitted = 0;
  }

  JournalContents Contents() const {
    JournalContents contents;
    // Maps iterate in key order, so imports come out by first row, cells by row then column, and
    // phone counts by phone. Each import takes the table texts recorded for the same first row, or
    // an empty text when there were none.
    for (const auto& [firstRow, text] : imports)
      contents.imports.push_back({firstRow, ByteBlock::Copy(text),
                                  tableTexts.contains(firstRow) ? tableTexts.at(firstRow) : ""});
    for (const auto& [cell, text] : cells)
      contents.cells.push_back({cell.first, cell.second, text});
    for (const auto& entry : times) contents.times.push_back(entry);
    contents.place = place;
    contents.dailyCount = dailyCount;
    contents.claims.assign(claims.begin(), claims.end());
    contents.phoneCounts.assign(phoneCounts.begin(), phoneCounts.end());
    return contents;
  }
};

class FakeJournalStore final : public JournalStore {
 public:
  // Earlier sessions' journals, newest first.
  std::vector<RecordingJournal> earlier;
  RecordingJournal session;
  std::vector<std::string> setAside;  // why, for each
  int deleted = 0;
  std::optional<bool> continued;  // how StartSession was asked

  // Hands out earlier journals one per call, in vector order, which is newest first. After the
  // last one it returns nothing.
  std::optional<JournalContents> TakeEarlier() override {
    if (taken_ >= earlier.size()) return std::nullopt;
    return earlier[taken_++].Contents();
  }
  void SetAsideEarlier(std::string_view why) override { setAside.emplace_back(why); }
  void DeleteEarlier() override { ++deleted; }
  SessionJournal& StartSession(bool continueEarlier) override {
    continued = continueEarlier;
    // Continuing copies the journal TakeEarlier handed out last, so new records pile onto its
    // contents. This expects at least one journal to have been taken first.
    if (continueEarlier) session = earlier[taken_ - 1];
    return session;
  }

 private:
  // How many earlier journals have been handed out, and so the index of the next one.
  std::size_t taken_ = 0;
};

}  // namespace dialer::test

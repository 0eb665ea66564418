// The batch dialer driven by any sequence of events: ticks, reports from the
// phone, sends that fail or go through, rows appended (blank ones among them),
// the phone gone and back, a dial lost on a dead connection, a send that runs a
// tick inside it. After every tick the batch must still keep its order: every
// send is for the first row with a number after the latest one a phone took
// (or that row again once its dial was lost), blank rows are never dialled or
// marked, rows are marked done in order, each only after its own dial and a
// later call end, and one call end moves the batch on at most once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/fake_number_list.h"
#include "core/dialing/batch_dialer.h"
#include "core/link/phone_status_tracker.h"
#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"
#include "fuzz_input.h"

namespace {

using dialer::BatchDialer;
using dialer::Text;

class Harness;

// The shared fake list, telling the harness of every write to a status cell.
class WatchedList final : public dialer::test::FakeNumberList {
 public:
  explicit WatchedList(Harness& harness) : harness_(harness) {}
  void SetCellText(int row, int column, std::string_view text) override;

 private:
  Harness& harness_;
};

class Harness {
 public:
  Harness() {
    send_ = [this](std::string_view number) { return Send(number); };
  }

  void Tick() {
    callEnds_ = tracker_.CallEnds();
    dialer_.Tick(callEnds_, list_, send_);

    const int cursor = dialer_.RowCursor();
    if (cursor < 0 || cursor > list_.RowCount()) std::abort();
    const int dialled = static_cast<int>(dialledRows_.size());
    if (dialer_.BatchStarted() != (dialled > 0 ? 1 : 0)) std::abort();
    if (dialled == 0) return;
    // The latest row a phone took waits for its call end, unless the batch
    // has moved past it (end of the list, a failed send): then it is done.
    const int latest = dialledRows_.back();
    if (!dialer_.DialOwed() || lost_) {
      if (cursor != latest || marked_ != dialled - 1) std::abort();
    } else {
      if (cursor <= latest || marked_ != dialled) std::abort();
      for (int row = latest + 1; row < cursor && row < list_.RowCount(); ++row)
        if (!Blank(row)) std::abort();
    }
  }

  void Report(std::string_view read) { tracker_.ApplyRead(read); }
  void FailNextSend(bool fail) { failNextSend_ = fail; }
  void TickInsideNextSend() { tickInsideSend_ = true; }
  void SetPhoneConnected(bool connected) { phoneConnected_ = connected; }
  void AppendRow(std::string_view number) {
    list_.SetCellText(list_.AppendRow(), dialer::NumberColumn, number);
  }
  // The connection that took the latest dial closed before it said a word.
  void LoseLatestDial() {
    if (dialer_.BatchStarted() != 0 && !dialer_.DialOwed()) lost_ = true;
    dialer_.RedialLatest();
  }

  // Every write to a row's status cell comes here first.
  void Marking(int row, std::string_view text) {
    if (text != dialer::texts::kRowDone) std::abort();
    // In the order they were dialled, once each, after a call end that came
    // after the row's own dial; one call end moves the batch on once.
    if (marked_ >= static_cast<int>(dialledRows_.size())) std::abort();
    if (row != dialledRows_[static_cast<std::size_t>(marked_)]) std::abort();
    if (callEnds_ <= dialledAt_[static_cast<std::size_t>(marked_)]) std::abort();
    if (callEnds_ <= callEndsAtAdvance_) std::abort();
    callEndsAtAdvance_ = callEnds_;
    ++marked_;
  }

 private:
  bool Blank(int row) const {
    return BatchDialer::IsBlankNumber(list_.CellText(row, dialer::NumberColumn));
  }

  bool Send(std::string_view number) {
    if (inSend_) std::abort();  // a second dial while one is going out
    const int row = list_.LastNumberRead();
    if (!list_.Exists(row, dialer::NumberColumn)) std::abort();
    if (number != list_.CellText(row, dialer::NumberColumn)) std::abort();
    if (BatchDialer::IsBlankNumber(number)) std::abort();
    const int latest = dialledRows_.empty() ? -1 : dialledRows_.back();
    if (lost_) {
      if (row != latest) std::abort();
    } else {
      // The first row with a number after the latest one taken.
      if (row <= latest) std::abort();
      for (int between = latest + 1; between < row; ++between)
        if (!Blank(between)) std::abort();
    }

    inSend_ = true;
    if (tickInsideSend_) {
      tickInsideSend_ = false;
      const int cursor = dialer_.RowCursor();
      const int started = dialer_.BatchStarted();
      dialer_.Tick(tracker_.CallEnds(), list_, send_);
      if (dialer_.RowCursor() != cursor || dialer_.BatchStarted() != started) std::abort();
    }
    inSend_ = false;

    const bool taken = phoneConnected_ && !failNextSend_;
    failNextSend_ = false;
    if (!taken) return false;
    if (lost_) {
      lost_ = false;
      dialledAt_.back() = callEnds_;
    } else {
      dialledRows_.push_back(row);
      dialledAt_.push_back(callEnds_);
    }
    return true;
  }

  dialer::PhoneStatusTracker tracker_;
  BatchDialer dialer_;
  WatchedList list_{*this};
  BatchDialer::Sender send_;

  long long callEnds_ = 0;            // as handed to the tick under way
  long long callEndsAtAdvance_ = 0;   // at the latest advance
  std::vector<int> dialledRows_;      // rows a phone took, in order
  std::vector<long long> dialledAt_;  // call ends when each of them went out
  int marked_ = 0;
  bool lost_ = false;  // the latest dial must go out again
  bool phoneConnected_ = true;
  bool failNextSend_ = false;
  bool tickInsideSend_ = false;
  bool inSend_ = false;
};

void WatchedList::SetCellText(int row, int column, std::string_view text) {
  if (column == dialer::StatusColumn) harness_.Marking(row, text);
  FakeNumberList::SetCellText(row, column, text);
}

// Reads the phone sends, the call's course and some that mean nothing.
constexpr std::array<std::string_view, 8> kReads = {
    "ZZTH;", "DHGD;", "BCDH;", "DHDJ;", "ZZTH;DHGD;", "DHGD;ZZTH;", "ZZTH", "\xB2;DHGD;",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  Harness harness;
  while (!input.Empty()) {
    switch (input.Byte() % 14) {
      case 0:
      case 1:
      case 2:
        harness.Tick();
        break;
      case 3:
        harness.Report(kReads[input.Byte() % kReads.size()]);
        break;
      case 4:
        harness.Report(input.Bytes(input.Byte() % 16));
        break;
      case 5:
        harness.FailNextSend(true);
        break;
      case 6:
        harness.FailNextSend(false);
        break;
      case 7:
        for (int n = 1 + input.Byte() % 4; n > 0; --n)
          harness.AppendRow(input.Bytes(input.Byte() % 12));
        break;
      case 8:
        harness.SetPhoneConnected(false);
        break;
      case 9:
        harness.SetPhoneConnected(true);
        break;
      case 10:
        harness.TickInsideNextSend();
        break;
      case 11:
        harness.LoseLatestDial();
        break;
      case 12: {
        // Blank lines as files have them.
        constexpr std::array<std::string_view, 4> kBlanks = {"", " ", "\t", " \t  "};
        harness.AppendRow(kBlanks[input.Byte() % kBlanks.size()]);
        break;
      }
      default:
        // A call made and ended in one go, the way a tick usually finds it.
        harness.Report("ZZTH;");
        harness.Report("DHGD;");
        break;
    }
  }
  return 0;
}

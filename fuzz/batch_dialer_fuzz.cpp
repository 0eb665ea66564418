// The batch dialer driven by any sequence of events: ticks, reports from the
// phone, sends that fail or go through, rows appended (blank ones among them),
// the phone gone and back, a dial lost on a dead connection, a send that runs a
// tick inside it, a row chosen to start from (also while a send is under
// way). After every tick the batch must still keep its order: every send is
// for the first row with a number after the latest one a phone took (or that
// row again once its dial was lost, or the row chosen), blank rows are never
// dialled or marked, rows are marked done in order, each only after its own
// dial and a later call end, one call end moves the batch on at most once,
// and a row given up for a chosen one is marked only when its call had ended.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
    if (dialer_.BatchStarted() != (dialled > 0)) std::abort();
    if (chosen_) {
      // Not dialled yet: the chosen row waits, nothing before it is owed a mark.
      if (!dialer_.DialOwed() || cursor != *chosen_ || marked_ != dialled) std::abort();
      return;
    }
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
  void ChooseInsideNextSend(int row) { chooseInsideSend_ = row; }

  // 从此号码开始拨号 on the row (-1 for none).
  void Choose(int row) {
    callEnds_ = tracker_.CallEnds();
    const int rows = list_.RowCount();
    std::optional<int> target;
    if (row >= 0) {
      for (int next = row; next < rows && !target; ++next)
        if (!Blank(next)) target = next;
    }
    const bool wasOwed = dialer_.DialOwed();
    const int cursor = dialer_.RowCursor();
    const bool changes = target && !(wasOwed && *target == cursor);
    const int dialled = static_cast<int>(dialledRows_.size());
    const bool callEnded = !wasOwed && dialled > 0 && callEnds_ > dialledAt_.back();
    const int markedBefore = marked_;
    if (dialer_.StartFrom(row, callEnds_, list_) != changes) std::abort();
    if (!changes) {
      if (dialer_.RowCursor() != cursor || dialer_.DialOwed() != wasOwed) std::abort();
      if (marked_ != markedBefore) std::abort();
      return;
    }
    if (dialer_.RowCursor() != *target || !dialer_.DialOwed()) std::abort();
    // The row waited on is marked only when its call had already ended.
    if (marked_ != markedBefore + (callEnded ? 1 : 0)) std::abort();
    marked_ = dialled;
    lost_ = false;
    chosen_ = target;
    ++choices_;
  }
  void SetPhoneConnected(bool connected) { phoneConnected_ = connected; }
  // -1 (no row) to one past the last row.
  int RowFromByte(std::uint8_t byte) const { return byte % (list_.RowCount() + 2) - 1; }
  void AppendRow(std::string_view number) {
    list_.SetCellText(list_.AppendRow(), dialer::NumberColumn, number);
  }
  // The connection that took the latest dial closed before it said a word.
  void LoseLatestDial() {
    if (dialer_.BatchStarted() && !dialer_.DialOwed()) lost_ = true;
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
    if (chosen_) {
      if (row != *chosen_) std::abort();
    } else if (lost_) {
      if (row != latest) std::abort();
    } else {
      // The first row with a number after the latest one taken.
      if (row <= latest) std::abort();
      for (int between = latest + 1; between < row; ++between)
        if (!Blank(between)) std::abort();
    }

    inSend_ = true;
    const int choicesBefore = choices_;
    if (chooseInsideSend_) {
      const int chosenRow = *chooseInsideSend_;
      chooseInsideSend_.reset();
      Choose(chosenRow);
    }
    if (tickInsideSend_) {
      tickInsideSend_ = false;
      const int cursor = dialer_.RowCursor();
      const bool started = dialer_.BatchStarted();
      dialer_.Tick(tracker_.CallEnds(), list_, send_);
      if (dialer_.RowCursor() != cursor || dialer_.BatchStarted() != started) std::abort();
    }
    inSend_ = false;

    const bool taken = phoneConnected_ && !failNextSend_;
    failNextSend_ = false;
    if (!taken) return false;
    if (choices_ != choicesBefore) {
      // Went out, but a row chosen meanwhile took its place: given up.
      dialledRows_.push_back(row);
      dialledAt_.push_back(callEnds_);
      marked_ = static_cast<int>(dialledRows_.size());
    } else if (chosen_ || !lost_) {
      chosen_.reset();
      dialledRows_.push_back(row);
      dialledAt_.push_back(callEnds_);
    } else {
      lost_ = false;
      dialledAt_.back() = callEnds_;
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
  std::optional<int> chosen_;            // the row chosen, until a phone takes it
  std::optional<int> chooseInsideSend_;  // a row to choose while the next send runs
  int choices_ = 0;                      // rows chosen that changed the batch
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
    // 16 leaves the meaning of the seeds' bytes below 14 as it was.
    switch (input.Byte() % 16) {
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
      case 14:
        harness.Choose(harness.RowFromByte(input.Byte()));
        break;
      case 15:
        harness.ChooseInsideNextSend(harness.RowFromByte(input.Byte()));
        break;
      default:
        // A call made and ended in one go, the way a tick usually finds it.
        harness.Report("ZZTH;");
        harness.Report("DHGD;");
        break;
    }
  }
  return 0;
}

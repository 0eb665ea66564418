// The batch dialer driven by any sequence of events: ticks, reports from the
// phone, sends that fail or go through, rows appended, the phone gone and back,
// a send that runs a tick inside it. After every tick the batch must still
// keep its order: every send is for the next row never yet taken by a phone,
// rows are marked done in order, each only after its own dial and a later call
// end, and one call end moves the batch on at most once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "core/dialing/batch_dialer.h"
#include "fuzz_input.h"
#include "core/link/phone_status_tracker.h"
#include "core/numbers/number_list.h"
#include "core/text/fixed_texts.h"

namespace {

using dialer::Text;

class Harness;

// The number list as a vector of rows that tells the harness which row's
// number was read last and which rows get marked.
class FakeList final : public dialer::NumberList {
 public:
  explicit FakeList(Harness& harness) : harness_(harness) {}

  int AppendRow() override {
    rows_.emplace_back();
    return RowCount() - 1;
  }
  void SetCellText(int row, int column, std::string_view text) override;
  Text CellText(int row, int column) const override {
    if (column == dialer::NumberColumn) lastNumberRead_ = row;
    return Exists(row, column) ? rows_[static_cast<std::size_t>(row)][column] : Text();
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }

  bool Exists(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < dialer::kColumnCount;
  }
  int LastNumberRead() const { return lastNumberRead_; }

 private:
  Harness& harness_;
  std::vector<std::array<Text, dialer::kColumnCount>> rows_;
  mutable int lastNumberRead_ = -1;
};

class Harness {
 public:
  Harness() {
    send_ = [this](std::string_view number) { return Send(number); };
  }

  void Tick() {
    const int cursorBefore = state_.rowCursor;
    callEnds_ = tracker_.CallEnds();
    dialer_.Tick(state_, callEnds_, list_, send_);

    const int cursor = state_.rowCursor;
    if (cursor < 0 || cursor > list_.RowCount()) std::abort();
    if (cursor != cursorBefore) {
      if (cursor != cursorBefore + 1) std::abort();
      // At most one advance per call end.
      if (callEnds_ <= callEndsAtAdvance_) std::abort();
      callEndsAtAdvance_ = callEnds_;
    }
    // Rows before the cursor are done; the cursor's row has gone out unless a
    // dial for it is still owed.
    if (marked_ != cursor) std::abort();
    const int taken = static_cast<int>(dialledAt_.size());
    if (taken != (dialer_.DialOwed(state_) ? cursor : cursor + 1)) std::abort();
    if (state_.batchStarted != (taken > 0 ? 1 : 0)) std::abort();
  }

  void Report(std::string_view read) { tracker_.ApplyRead(read); }
  void FailNextSend(bool fail) { failNextSend_ = fail; }
  void TickInsideNextSend() { tickInsideSend_ = true; }
  void SetPhoneConnected(bool connected) { phoneConnected_ = connected; }
  void AppendRow(std::string_view number) {
    list_.SetCellText(list_.AppendRow(), dialer::NumberColumn, number);
  }

  // Every write to a row's status cell comes here first.
  void Marking(int row, std::string_view text) {
    if (text != dialer::texts::kRowDone) std::abort();
    // In order, once each, after the row's own dial and a call end after it.
    if (row != marked_ || row >= static_cast<int>(dialledAt_.size())) std::abort();
    if (callEnds_ <= dialledAt_[static_cast<std::size_t>(row)]) std::abort();
    ++marked_;
  }

 private:
  bool Send(std::string_view number) {
    if (inSend_) std::abort();  // a second dial while one is going out
    const int row = list_.LastNumberRead();
    if (!list_.Exists(row, dialer::NumberColumn)) std::abort();
    if (number != list_.CellText(row, dialer::NumberColumn)) std::abort();
    // Only the next row no phone has taken yet, as often as it fails.
    if (row != static_cast<int>(dialledAt_.size())) std::abort();

    inSend_ = true;
    if (tickInsideSend_) {
      tickInsideSend_ = false;
      const dialer::ProgramState before = state_;
      dialer_.Tick(state_, tracker_.CallEnds(), list_, send_);
      if (state_.rowCursor != before.rowCursor || state_.batchStarted != before.batchStarted)
        std::abort();
    }
    inSend_ = false;

    const bool taken = phoneConnected_ && !failNextSend_;
    failNextSend_ = false;
    if (taken) dialledAt_.push_back(callEnds_);
    return taken;
  }

  dialer::ProgramState state_;
  dialer::PhoneStatusTracker tracker_{state_.statusBefore, state_.statusAfter};
  dialer::BatchDialer dialer_;
  FakeList list_{*this};
  dialer::BatchDialer::Sender send_;

  long long callEnds_ = 0;            // as handed to the tick under way
  long long callEndsAtAdvance_ = 0;   // at the latest advance
  std::vector<long long> dialledAt_;  // call ends when each row's dial went out
  int marked_ = 0;
  bool phoneConnected_ = true;
  bool failNextSend_ = false;
  bool tickInsideSend_ = false;
  bool inSend_ = false;
};

void FakeList::SetCellText(int row, int column, std::string_view text) {
  if (column == dialer::StatusColumn) harness_.Marking(row, text);
  if (Exists(row, column)) rows_[static_cast<std::size_t>(row)][column] = Text(text);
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
    switch (input.Byte() % 12) {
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
      default:
        // A call made and ended in one go, the way a tick usually finds it.
        harness.Report("ZZTH;");
        harness.Report("DHGD;");
        break;
    }
  }
  return 0;
}

// Fifty phones on one list of 100,000 rows, through the program's door with
// the real journal on the disk of the build folder: every row dialled once,
// no phone idle for more than one tick while rows are left, and what a tick
// and a claim cost. Prints its figures; see BENCHMARKS.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/fake_front_end.h"
#include "common/temp_dir.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"
#include "store/sqlite_journal.h"

namespace dialer {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPhones = 50;
constexpr int kRows = 100'000;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

int Run(bool withJournal) {
  test::TempDir dir;
  test::FakeFrontEnd front;
  front.dataFolder = dir.Path();
  std::ofstream(dir.Path() / fs::path(u8"设置.ini"), std::ios::binary)
      << "[拨号]\r\n多部手机同时拨号=是\r\n";
  std::string numbers;
  for (int i = 0; i < kRows; ++i) numbers += "1" + std::to_string(3800000000LL + i) + "\r\n";
  const fs::path list = dir.Write("list.txt", numbers);

  DialerProgram program(front);
  BackgroundWork work(front);
  program.UseBackgroundWork(work);
  std::unique_ptr<SqliteJournalStore> store;
  program.Handle(events::WindowCreated{});
  if (withJournal) {
    store = std::make_unique<SqliteJournalStore>(
        dir.Path() / "journals", [](std::u8string_view) {}, work);
    program.Handle(events::ListenSucceeded{*store});
  }
  program.Handle(events::NumberFileChosen{list});
  std::vector<std::string> phones;
  for (int i = 0; i < kPhones; ++i) {
    phones.push_back("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) +
                     ":5000");
    front.Accept(phones.back());
    program.Handle(events::ClientEntered{phones.back()});
  }
  program.Handle(events::StartClicked{});

  std::map<std::string, std::size_t> seen;  // dials each phone had before this tick
  std::vector<double> ticks;
  std::vector<double> claimTicks;
  int idleTicks = 0;
  std::size_t dials = 0;
  while (true) {
    const auto start = Clock::now();
    program.Handle(events::Tick{});
    const double took = Microseconds(Clock::now() - start);
    std::size_t claims = 0;
    for (const std::string& phone : phones) claims += front.sentTo[phone].size() - seen[phone];
    (claims > 0 ? claimTicks : ticks).push_back(claims > 0 ? took / static_cast<double>(claims)
                                                           : took);
    dials += claims;
    // A phone that had ended its call before this tick and got nothing.
    if (dials < static_cast<std::size_t>(kRows))
      for (const std::string& phone : phones)
        if (front.sentTo[phone].size() == seen[phone]) ++idleTicks;
    for (const std::string& phone : phones) seen[phone] = front.sentTo[phone].size();
    if (claims == 0) break;
    // A tick with nothing to claim: every phone is in a call.
    const auto busy = Clock::now();
    program.Handle(events::Tick{});
    ticks.push_back(Microseconds(Clock::now() - busy));
    for (const std::string& phone : phones)
      program.Handle(events::DataArrived{phone, "BCDH;ZZTH;DHGD;"});
  }
  std::map<Text, int> perNumber;
  for (const auto& [client, sent] : front.sentTo)
    for (const Text& bytes : sent) ++perNumber[bytes];
  int twice = 0;
  for (const auto& [number, count] : perNumber) twice += count > 1;
  int done = 0;
  for (int row = 0; row < kRows; ++row)
    done += program.Rows().CellHolds(row, StatusColumn, texts::kRowDone);
  std::sort(ticks.begin(), ticks.end());
  std::sort(claimTicks.begin(), claimTicks.end());
  const auto at = [](const std::vector<double>& v, double q) {
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  std::printf(
      "%s: %zu dials, %zu numbers, %d twice, %d rows OK, %d idle phone-ticks\n"
      "  tick without claims (50 phones in calls): median %.1f us, p99 %.1f us, max %.1f us\n"
      "  tick with claims, per claim (journal commit before each dial): median %.1f us, "
      "p99 %.1f us, max %.1f us\n",
      withJournal ? "with journal" : "without journal", dials, perNumber.size(), twice, done,
      idleTicks, at(ticks, 0.5), at(ticks, 0.99), ticks.empty() ? 0 : ticks.back(),
      at(claimTicks, 0.5), at(claimTicks, 0.99), claimTicks.empty() ? 0 : claimTicks.back());
  return twice == 0 && done == kRows && idleTicks == 0 ? 0 : 1;
}

}  // namespace
}  // namespace dialer

int main() {
  const int without = dialer::Run(false);
  const int with = dialer::Run(true);
  return without | with;
}

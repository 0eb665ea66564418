// The adb server's answers cut anywhere: an answer (OKAY / FAIL and its
// message) and the length-prefixed device lists that follow read the same
// whole and in pieces, and the lists' devices have a serial and no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb/adb_host_protocol.h"
#include "fuzz_input.h"

namespace {

using namespace dialer::adb;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Reading {
  HostAnswerReader::State state;
  std::string message;
  std::vector<std::string> lists;
  bool broken;
  bool operator==(const Reading&) const = default;
};

// Each read goes to the answer reader until it leaves Waiting, and reads after Okay go straight to
// the list reader. Once the answer is anything other than Okay, later reads are dropped.
Reading Read(const std::vector<std::string_view>& reads) {
  HostAnswerReader answer;
  LengthPrefixedReader lists;
  Reading reading{HostAnswerReader::State::Waiting, {}, {}, false};
  for (std::string_view read : reads) {
    if (answer.Current() == HostAnswerReader::State::Waiting) {
      if (answer.Feed(read) != HostAnswerReader::State::Okay) continue;
      // Bytes that arrived in the same read after OKAY already belong to the lists, so they are
      // handed on before the next read.
      lists.Feed(answer.TakeRest());
    } else if (answer.Current() == HostAnswerReader::State::Okay) {
      lists.Feed(read);
    }
    while (auto list = lists.Next()) reading.lists.push_back(*list);
    // The list reader may hold at most one 4-byte prefix and a 0xffff-byte list, plus the read
    // just fed.
    Require(lists.Held() <= 4 + 0xffff + read.size());
  }
  reading.state = answer.Current();
  reading.message = answer.Message();
  reading.broken = lists.Broken();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dialer::fuzz::FuzzInput input(data, size);
  // The first byte picks 0 to 15 cut bytes; everything after them is the stream.
  const std::string_view cuts = input.Bytes(input.Byte() % 16);
  const std::string_view stream = input.Rest();

  const Reading whole = Read({stream});
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0, i = 0; at < stream.size(); ++i) {
    // Pieces cycle through the cut bytes and are 1 to 8 bytes long; cut byte 0x0B gives 1 + 11 % 8
    // = 4. With no cut bytes, every piece is a single byte.
    const std::size_t length =
        cuts.empty() ? 1 : 1 + static_cast<unsigned char>(cuts[i % cuts.size()]) % 8;
    pieces.push_back(stream.substr(at, length));
    at += length;
  }
  // Cutting the stream must change nothing: not the state, the message, the lists or whether the
  // lists broke.
  Require(Read(pieces) == whole);

  for (const std::string& list : whole.lists) {
    for (const DeviceEntry& device : ParseDeviceList(list)) {
      Require(!device.serial.empty());
      Require(device.serial.find_first_of("\t\n") == std::string::npos);
      Require(device.state.find('\n') == std::string::npos);
    }
  }

  // The shell's side: answers then output until the close.
  ShellExchange shell("s", "dumpsys telephony.registry");
  Require(!shell.OnConnected().empty());
  for (std::string_view piece : pieces) shell.OnBytes(piece);
  shell.OnClosed();
  // However the bytes ran, the close must leave the exchange finished, either done or failed.
  Require(shell.Current() == ShellExchange::Step::Done ||
          shell.Current() == ShellExchange::Step::Failed);
  Require(shell.Output().size() <= ShellExchange::kMaxOutput);
  return 0;
}

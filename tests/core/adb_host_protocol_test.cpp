/*
 * Tests the adb host wire format: length-prefixed requests, the OKAY/FAIL answer reader, the
 * track-devices list reader and parser, and the two-request shell exchange. Most tests feed the
 * same bytes split at every possible boundary, showing that the readers give one result however
 * the reads arrive. ShellExchange is driven the way a caller drives it: OnConnected returns the
 * first request, each OnBytes returns the next request to send or an empty string, and OnClosed
 * ends the output.
 */
#include "core/adb/adb_host_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialer::adb {
namespace adb_host_protocol_test {

TEST(AdbHostProtocolTest, RequestsCarryTheirLengthInFourLowerCaseHexDigits) {
  // "host:version" is 12 bytes, so the prefix is 0x000c written as "000c".
  EXPECT_EQ(EncodeHostRequest("host:version"), "000chost:version");
  EXPECT_EQ(EncodeHostRequest(""), "0000");
  // 0xabc is 2748 bytes, and the digits keep their leading zero.
  EXPECT_EQ(EncodeHostRequest(std::string(0xabc, 'x')).substr(0, 4), "0abc");
  // 0xffff is the largest length that four hex digits can carry; one byte more gives an empty
  // string, which means nothing can be sent.
  EXPECT_EQ(EncodeHostRequest(std::string(0xffff, 'x')).size(), 4u + 0xffff);
  EXPECT_EQ(EncodeHostRequest(std::string(0x10000, 'x')), "");

  // Mixed case is accepted on reading: "00Ff" is 0xff.
  EXPECT_EQ(ParseHexLength("00Ff"), 255u);
  // Each of these is rejected: empty, too short, a "0x" prefix, a space, a sign, or too long.
  for (const char* bad : {"", "001", "0x10", "00 1", "-001", "ffffF"})
    EXPECT_EQ(ParseHexLength(bad), std::nullopt) << bad;
}

// One answer stream with what the reader must end in: its state, the FAIL message, and the bytes
// left after the answer.
struct AnswerCase {
  const char* name;
  std::string bytes;
  HostAnswerReader::State state;
  std::string message;
  std::string rest;
};

// Lets gtest print the case name rather than the raw bytes, which may be long or binary.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class HostAnswerTest : public testing::TestWithParam<AnswerCase> {};

// Whole, and cut in two and three at every place: the same answer, message
// and following bytes.
TEST_P(HostAnswerTest, SameAnswerWhereverTheReadsAreCut) {
  const AnswerCase& c = GetParam();
  const std::string& all = c.bytes;
  // The cut points i and j run over every pair with i <= j, so empty pieces and a whole feed are
  // covered too.
  for (std::size_t i = 0; i <= all.size(); ++i) {
    for (std::size_t j = i; j <= all.size(); ++j) {
      HostAnswerReader reader;
      reader.Feed(all.substr(0, i));
      reader.Feed(all.substr(i, j - i));
      reader.Feed(all.substr(j));
      EXPECT_EQ(reader.Current(), c.state) << "cut at " << i << "," << j;
      EXPECT_EQ(reader.Message(), c.message);
      // Leftover bytes are only defined once the answer is complete, so TakeRest is checked only
      // for Okay and Failed.
      if (c.state == HostAnswerReader::State::Okay || c.state == HostAnswerReader::State::Failed) {
        EXPECT_EQ(reader.TakeRest(), c.rest) << "cut at " << i << "," << j;
      }
    }
  }
}

// 0x14 is 20, the length of "device 'x' not found". 0x0A takes the 10 bytes "device off" and
// leaves "!" as the rest. 0x10 asks for 16 bytes where only 6 follow, so the reader keeps waiting.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostAnswerTest,
    testing::Values(
        AnswerCase{"okay", "OKAY", HostAnswerReader::State::Okay, "", ""},
        AnswerCase{"okay_then_output", "OKAYStarting: Intent", HostAnswerReader::State::Okay, "",
                   "Starting: Intent"},
        AnswerCase{"okay_okay_joined", "OKAYOKAY", HostAnswerReader::State::Okay, "", "OKAY"},
        AnswerCase{"fail", "FAIL0014device 'x' not found", HostAnswerReader::State::Failed,
                   "device 'x' not found", ""},
        AnswerCase{"fail_upper_hex_and_more", "FAIL000Adevice off!",
                   HostAnswerReader::State::Failed, "device off", "!"},
        AnswerCase{"fail_empty", "FAIL0000", HostAnswerReader::State::Failed, "", ""},
        AnswerCase{"fail_cut_short", "FAIL0010device", HostAnswerReader::State::Waiting, "", ""},
        AnswerCase{"fail_bad_length", "FAILzz10device", HostAnswerReader::State::Broken, "", ""},
        AnswerCase{"lower_case_okay", "okay", HostAnswerReader::State::Broken, "", ""},
        AnswerCase{"not_adb", "HTTP/1.1 400", HostAnswerReader::State::Broken, "", ""},
        AnswerCase{"nothing", "", HostAnswerReader::State::Waiting, "", ""}),
    [](const testing::TestParamInfo<AnswerCase>& p) { return std::string(p.param.name); });

// 0x15 is 21, the bytes of "emulator-5554\tdevice\n". 0x29 is 41: an 18-byte line plus a 23-byte
// line. "0000" is an empty list.
TEST(AdbHostProtocolTest, TrackDevicesListsComeOutWholeAcrossReads) {
  const std::string stream =
      "0000"
      "0015emulator-5554\tdevice\n"
      "0029"
      "R58M\tunauthorized\n"
      "127.0.0.1:5555\toffline\n";
  for (std::size_t i = 0; i <= stream.size(); ++i) {
    LengthPrefixedReader reader;
    std::vector<std::string> lists;
    for (const std::string& read : {stream.substr(0, i), stream.substr(i)}) {
      reader.Feed(read);
      while (auto list = reader.Next()) lists.push_back(*list);
    }
    ASSERT_EQ(lists.size(), 3u) << "cut at " << i;
    EXPECT_EQ(lists[0], "");
    EXPECT_EQ(ParseDeviceList(lists[1]), (std::vector<DeviceEntry>{{"emulator-5554", "device"}}));
    EXPECT_EQ(ParseDeviceList(lists[2]),
              (std::vector<DeviceEntry>{{"R58M", "unauthorized"}, {"127.0.0.1:5555", "offline"}}));
    // After the whole stream nothing should stay buffered.
    EXPECT_EQ(reader.Held(), 0u);
  }
  LengthPrefixedReader broken;
  // "00g1" is not a hex length, so the reader is marked broken.
  broken.Feed("00g1x0001y");
  EXPECT_EQ(broken.Next(), std::nullopt);
  EXPECT_TRUE(broken.Broken());
  broken.Feed("0001z");
  // Broken sticks: even a well-formed list fed afterwards yields nothing.
  EXPECT_EQ(broken.Next(), std::nullopt);
}

TEST(AdbHostProtocolTest, DeviceListSkipsLinesThatNameNoDevice) {
  // The \r is stripped. The empty line, the line with an empty serial and the line with no tab are
  // dropped. A state may contain spaces.
  EXPECT_EQ(ParseDeviceList("a\tdevice\r\n\n\tdevice\nno tab here\nb\tno permissions (user)"),
            (std::vector<DeviceEntry>{{"a", "device"}, {"b", "no permissions (user)"}}));
}

TEST(AdbHostProtocolTest, ShellExchangeAsksTransportThenShellAndReadsUntilClosed) {
  ShellExchange shell("R58M", "dumpsys telephony.registry");
  // "host:transport:R58M" is 19 bytes, 0x13.
  EXPECT_EQ(shell.OnConnected(), "0013host:transport:R58M");
  // Half an OKAY is not yet an answer, so nothing is sent.
  EXPECT_EQ(shell.OnBytes("OK"), "");
  // The shell request goes out only once the transport is granted. "shell:dumpsys
  // telephony.registry" is 32 bytes, 0x20.
  EXPECT_EQ(shell.OnBytes("AY"), "0020shell:dumpsys telephony.registry");
  // Bytes that follow the second OKAY in the same read are already output.
  EXPECT_EQ(shell.OnBytes("OKAYmCall"), "");
  EXPECT_EQ(shell.OnBytes("State=0\n"), "");
  EXPECT_EQ(shell.Current(), ShellExchange::Step::Output);
  shell.OnClosed();
  EXPECT_EQ(shell.Current(), ShellExchange::Step::Done);
  EXPECT_EQ(shell.Output(), "mCallState=0\n");
}

TEST(AdbHostProtocolTest, ShellExchangeFailsOnRefusalOrEarlyClose) {
  ShellExchange refused("gone", "x");
  refused.OnConnected();
  // 0x17 is 23, the length of "device 'gone' not found", which becomes Failure().
  refused.OnBytes("FAIL0017device 'gone' not found");
  EXPECT_EQ(refused.Current(), ShellExchange::Step::Failed);
  EXPECT_EQ(refused.Failure(), "device 'gone' not found");

  ShellExchange closed("a", "x");
  closed.OnConnected();
  closed.OnBytes("OKAY");
  closed.OnClosed();  // before the shell was granted: no output to trust
  EXPECT_EQ(closed.Current(), ShellExchange::Step::Failed);

  // A server that answers ahead of our second request is out of step.
  ShellExchange early("a", "x");
  early.OnConnected();
  // Both OKAYs arrive before the shell request was sent, and nothing further is returned to send.
  EXPECT_EQ(early.OnBytes("OKAYOKAYout"), "");
  EXPECT_EQ(early.Current(), ShellExchange::Step::Failed);
}

TEST(AdbHostProtocolTest, ShellOutputIsKeptUpToItsBound) {
  ShellExchange shell("a", "x");
  shell.OnConnected();
  shell.OnBytes("OKAY");
  shell.OnBytes("OKAY");
  const std::string block(64 * 1024, 'x');
  // 20 blocks of 65536 bytes make 1310720 bytes. Output keeps the first kMaxOutput bytes and the
  // rest is only counted.
  for (int i = 0; i < 20; ++i) shell.OnBytes(block);
  EXPECT_EQ(shell.Output().size(), ShellExchange::kMaxOutput);
  EXPECT_EQ(shell.DroppedOutput(), 20 * block.size() - ShellExchange::kMaxOutput);
}

}  // namespace adb_host_protocol_test
}  // namespace dialer::adb

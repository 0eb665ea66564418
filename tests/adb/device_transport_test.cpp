#include "device_transport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim_phone.h"

namespace adbsim {
namespace device_transport_test {

struct Message {
  std::uint32_t command, arg0, arg1;
  std::string payload;
  bool operator==(const Message&) const = default;
};

std::uint32_t Word(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The messages in the device's bytes; each header's sum and magic checked.
std::vector<Message> Split(const std::string& bytes) {
  std::vector<Message> messages;
  for (std::size_t at = 0; at + 24 <= bytes.size();) {
    const std::uint32_t length = Word(bytes, at + 12);
    Message m{Word(bytes, at), Word(bytes, at + 4), Word(bytes, at + 8),
              bytes.substr(at + 24, length)};
    EXPECT_EQ(Word(bytes, at + 16), PayloadSum(m.payload));
    EXPECT_EQ(Word(bytes, at + 20), m.command ^ 0xffffffffu);
    messages.push_back(m);
    at += 24 + length;
  }
  return messages;
}

std::string WithSum(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
                    const std::string& payload, std::uint32_t sum) {
  std::string message = EncodeMessage(command, arg0, arg1, payload);
  for (int i = 0; i < 4; ++i) message[16 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
  return message;
}

DeviceTransport Transport(std::vector<std::string>* asked = nullptr) {
  return DeviceTransport(
      [asked](const std::string& service) -> std::optional<std::string> {
        if (asked) asked->push_back(service);
        if (service == "shell:silent") return std::nullopt;
        return std::string(10, 'x');
      },
      "device::ro.product.name=p;");
}

// Hosts of the first version check the payload sum, and so do we with them;
// from the next version on nobody does.
TEST(DeviceTransportTest, PayloadSumsAreCheckedOnlyWithTheFirstVersion) {
  const std::string banner = "host::features=cmd";
  for (const std::uint32_t version : {kVersionMin, kVersionSkipChecksum, 0x01000002u}) {
    for (const bool rightSum : {true, false}) {
      DeviceTransport transport = Transport();
      const std::string out = transport.Feed(
          WithSum(kCnxn, version, 4096, banner, PayloadSum(banner) + (rightSum ? 0 : 1)));
      const bool accepted = rightSum || version >= kVersionSkipChecksum;
      EXPECT_EQ(transport.Broken(), !accepted) << std::hex << version;
      if (!accepted) continue;
      EXPECT_EQ(Split(out), (std::vector<Message>{{kCnxn, std::min(version, kVersionSkipChecksum),
                                                   kMaxPayload, "device::ro.product.name=p;"}}));
    }
  }
}

// Output in writes no longer than the host takes, each after the host's
// OKAY, then CLSE; a service that never answers stays open until the host
// closes it; a header cut anywhere waits for the rest.
TEST(DeviceTransportTest, StreamsFollowTheHostsAcknowledgements) {
  std::vector<std::string> asked;
  DeviceTransport transport = Transport(&asked);
  const std::string connect = EncodeMessage(kCnxn, kVersionSkipChecksum, 4, "host::");
  const std::string open = EncodeMessage(kOpen, 7, 0, std::string("shell:x\0", 8));
  const std::string both = connect + open;
  std::string out;
  for (char c : both) out += transport.Feed(std::string(1, c));
  EXPECT_EQ(asked, std::vector<std::string>{"shell:x"});
  // The host said 4 bytes at most; we write no less than 256 at a time.
  std::vector<Message> messages = Split(out);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1], (Message{kOkay, 1, 7, ""}));
  EXPECT_EQ(messages[2], (Message{kWrte, 1, 7, std::string(10, 'x')}));
  EXPECT_EQ(Split(transport.Feed(EncodeMessage(kOkay, 7, 1, ""))),
            (std::vector<Message>{{kClse, 1, 7, ""}}));
  EXPECT_EQ(transport.Feed(EncodeMessage(kClse, 7, 1, "")), "");

  EXPECT_EQ(Split(transport.Feed(EncodeMessage(kOpen, 8, 0, "shell:silent"))),
            (std::vector<Message>{{kOkay, 2, 8, ""}}));
  EXPECT_EQ(transport.Feed(EncodeMessage(kOkay, 8, 2, "")), "");
  EXPECT_EQ(Split(transport.Feed(EncodeMessage(kClse, 8, 2, ""))),
            (std::vector<Message>{{kClse, 2, 8, ""}}));

  std::string badMagic = EncodeMessage(kOkay, 1, 1, "");
  badMagic[20] ^= 1;
  transport.Feed(badMagic);
  EXPECT_TRUE(transport.Broken());
}

TEST(SimPhoneTest, ReadsTheNumberTheLinkSends) {
  EXPECT_EQ(NumberOfDial("am start -a android.intent.action.CALL -d 'tel:*100%23'"), "*100#");
  EXPECT_EQ(NumberOfDial("am start -a android.intent.action.CALL -d tel:+8610086"), "+8610086");
  EXPECT_EQ(NumberOfDial("am start"), "");
}

}  // namespace device_transport_test
}  // namespace adbsim

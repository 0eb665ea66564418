/*
 * Frames adb host traffic as a client: requests get a four-hex-digit length prefix, and incoming
 * bytes are split into length-prefixed messages and OKAY/FAIL answers. HostAnswerReader reads the
 * first four bytes and, after FAIL, uses a LengthPrefixedReader for the message; bytes past the
 * answer are handed on through TakeRest. ShellExchange drives one command with a single
 * HostAnswerReader: OnConnected must come first to leave ConnectWait, then OnBytes reads the
 * transport answer, sends the shell request, reads its answer and collects output until OnClosed.
 */
#include "core/adb/adb_host_protocol.h"

#include <algorithm>
#include <utility>

namespace dialer::adb {
namespace {

// The largest length four hex digits can express.
constexpr std::size_t kMaxRequest = 0xffff;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EncodeHostRequest(std::string_view request) {
  if (request.size() > kMaxRequest) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string encoded(4, '0');
  // Writes the size's nibbles from the last digit backwards; for "host:version" (12 bytes) index 3
  // gets 'c' and n is then 0, so the prefix is "000c".
  for (int i = 3, n = static_cast<int>(request.size()); i >= 0; --i, n >>= 4)
    encoded[static_cast<std::size_t>(i)] = kDigits[n & 0xf];
  encoded.append(request);
  return encoded;
}

// Most significant digit first: "001a" gives 1*16 + 10 = 26.
std::optional<std::size_t> ParseHexLength(std::string_view fourBytes) {
  if (fourBytes.size() != 4) return std::nullopt;
  std::size_t length = 0;
  for (char c : fourBytes) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    length = length * 16 + static_cast<std::size_t>(digit);
  }
  return length;
}

std::optional<std::string> LengthPrefixedReader::Next() {
  // Under four held bytes even the length is not whole yet.
  if (broken_ || Held() < 4) return std::nullopt;
  const std::optional<std::size_t> length =
      ParseHexLength(std::string_view(buffer_).substr(start_, 4));
  // A bad prefix leaves no way to find the next message boundary, so everything held is dropped
  // and Next stays nullopt from then on.
  if (!length) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  // Body not all here: start_ is left as it was, so the next call parses the same prefix again.
  if (Held() < 4 + *length) return std::nullopt;
  std::string message = buffer_.substr(start_ + 4, *length);
  start_ += 4 + *length;
  // Drop what was given out once it is most of the buffer, so a long stream
  // of short lists costs no more than one list's bytes.
  if (start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return message;
}

// Hands over the unread bytes and empties the reader; HostAnswerReader uses it to keep bytes that
// follow a FAIL message.
std::string LengthPrefixedReader::TakeHeld() {
  std::string held = buffer_.substr(start_);
  buffer_.clear();
  start_ = 0;
  return held;
}

// After a decision, every later byte is kept untouched for the caller.
HostAnswerReader::State HostAnswerReader::Feed(std::string_view bytes) {
  switch (state_) {
    case State::Okay:
    case State::Failed:
    case State::Broken:
      rest_.append(bytes);
      return state_;
    case State::Waiting:
      break;
  }
  // head_ gathers the four answer bytes across calls: "OK" then "AYxyz" returns Waiting first,
  // then Okay with "xyz" in rest_.
  if (head_.size() < 4) {
    const std::size_t take = std::min<std::size_t>(4 - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < 4) return state_;
    if (head_ == "OKAY") {
      state_ = State::Okay;
      rest_.append(bytes);
      return state_;
    }
    // For anything other than OKAY or FAIL, the rest of this chunk is not kept.
    if (head_ != "FAIL") {
      state_ = State::Broken;
      return state_;
    }
  }
  // Reached right after a FAIL head and, while still Waiting, by every later chunk, since a full
  // head_ skips the block above.
  failMessage_.Feed(bytes);
  if (std::optional<std::string> message = failMessage_.Next()) {
    message_ = std::move(*message);
    rest_ = failMessage_.TakeHeld();
    state_ = State::Failed;
  } else if (failMessage_.Broken()) {
    state_ = State::Broken;
  }
  return state_;
}

std::string HostAnswerReader::TakeRest() { return std::exchange(rest_, {}); }

// Example: "abc\tdevice\r\n\tx\n" yields one entry {abc, device}; the second line has its tab at 0
// and is skipped.
std::vector<DeviceEntry> ParseDeviceList(std::string_view list) {
  std::vector<DeviceEntry> devices;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // A last line without '\n' (npos) consumes the rest of the input.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    devices.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return devices;
}

ShellExchange::ShellExchange(std::string serial, std::string command)
    : serial_(std::move(serial)), command_(std::move(command)) {}

// Only the first call produces the request; later calls give nothing to send.
std::string ShellExchange::OnConnected() {
  if (step_ != Step::ConnectWait) return {};
  step_ = Step::TransportWait;
  return EncodeHostRequest("host:transport:" + serial_);
}

std::string ShellExchange::OnBytes(std::string_view bytes) {
  if (step_ == Step::Output) {
    Collect(bytes);
    return {};
  }
  if (step_ != Step::TransportWait && step_ != Step::ShellWait) return {};
  switch (answer_.Feed(bytes)) {
    case HostAnswerReader::State::Waiting:
      return {};
    case HostAnswerReader::State::Failed:
      failure_ = answer_.Message();
      step_ = Step::Failed;
      return {};
    case HostAnswerReader::State::Broken:
      failure_ = "not an adb server answer";
      step_ = Step::Failed;
      return {};
    case HostAnswerReader::State::Okay:
      break;
  }
  // A fresh reader is needed because the old one, having reached Okay, would send the shell answer
  // straight to its rest.
  const std::string rest = answer_.TakeRest();
  answer_ = HostAnswerReader();
  if (step_ == Step::TransportWait) {
    step_ = Step::ShellWait;
    // The server reads one request at a time; bytes before our shell request
    // was sent would be a server out of step with us.
    std::string request = EncodeHostRequest("shell:" + command_);
    if (!rest.empty()) {
      failure_ = "not an adb server answer";
      step_ = Step::Failed;
      return {};
    }
    return request;
  }
  // Bytes that came with the shell's OKAY are already the start of the output.
  step_ = Step::Output;
  Collect(rest);
  return {};
}

// A close during Output is the normal end; Done and Failed stay as they are.
void ShellExchange::OnClosed() {
  if (step_ == Step::Output) {
    step_ = Step::Done;
  } else if (step_ != Step::Done && step_ != Step::Failed) {
    failure_ = "closed by the adb server";
    step_ = Step::Failed;
  }
}

void ShellExchange::Collect(std::string_view bytes) {
  // Example: with kMaxOutput - 10 bytes held, a 25-byte chunk adds 10 and counts 15 as dropped.
  const std::size_t room = kMaxOutput - output_.size();
  const std::size_t take = std::min(room, bytes.size());
  output_.append(bytes.substr(0, take));
  dropped_ += bytes.size() - take;
}

}  // namespace dialer::adb

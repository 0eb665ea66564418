// The adb server's host protocol, as a client on 127.0.0.1:5037 speaks it: a
// request is four hex digits of length and the request's bytes; the server
// answers OKAY, or FAIL with a length-prefixed message, and then what the
// request asked for (a stream of length-prefixed device lists, or a shell's
// raw output until the server closes the connection).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text.h"

namespace dialer::adb {

// "000chost:version" for "host:version". Requests longer than four hex digits
// can say are not encodable: the result is then empty.
std::string EncodeHostRequest(std::string_view request);

// Four hex digits (either case) as a number; nullopt for anything else.
std::optional<std::size_t> ParseHexLength(std::string_view fourBytes);

// One length-prefixed message at a time from a byte stream cut anywhere: the
// FAIL message and each device list of host:track-devices. Holds at most one
// message's worth of bytes (four hex digits bound it).
class LengthPrefixedReader {
 public:
  // Appends the bytes; the messages completed by them come out of Next().
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message, nullopt until one is whole. Sets Broken() and
  // gives nullopt for ever after when a length is not four hex digits.
  std::optional<std::string> Next();
  bool Broken() const { return broken_; }
  // Bytes fed and not yet given out.
  std::size_t Held() const { return buffer_.size() - start_; }
  std::string TakeHeld();

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool broken_ = false;
};

// The server's answer to one request: OKAY, or FAIL and its message. Bytes
// after the answer belong to what follows it and are kept in Rest().
class HostAnswerReader {
 public:
  enum class State { Waiting, Okay, Failed, Broken };

  // Feeds bytes until the answer is whole; bytes fed after that go to Rest().
  State Feed(std::string_view bytes);
  State Current() const { return state_; }
  // The FAIL message (bytes as the server sent them).
  const std::string& Message() const { return message_; }
  // Bytes that came after the answer, taken by the caller.
  std::string TakeRest();

 private:
  State state_ = State::Waiting;
  std::string head_;
  LengthPrefixedReader failMessage_;
  std::string message_;
  std::string rest_;
};

// A device as host:track-devices and host:devices list it.
struct DeviceEntry {
  std::string serial;
  std::string state;  // "device", "unauthorized", "offline", ...
  bool operator==(const DeviceEntry&) const = default;
};

// "serial\tstate\n" lines; a line without a tab or with an empty serial is
// skipped, a missing final line end is allowed.
std::vector<DeviceEntry> ParseDeviceList(std::string_view list);

// The client's side of one shell command on one device: it asks the server for
// the device's transport, then for the shell, then reads the output until the
// server closes the connection.
class ShellExchange {
 public:
  enum class Step { ConnectWait, TransportWait, ShellWait, Output, Done, Failed };

  // At most this much output is kept; the rest is counted and dropped.
  static constexpr std::size_t kMaxOutput = 1 << 20;

  ShellExchange(std::string serial, std::string command);

  // What to send when the connection is up: the transport request.
  std::string OnConnected();
  // Bytes from the server; gives what to send in answer (the shell request
  // once the transport is granted), else empty.
  std::string OnBytes(std::string_view bytes);
  // The server closed the connection: the output is whole if the shell was
  // granted, else the exchange failed.
  void OnClosed();

  Step Current() const { return step_; }
  const std::string& Output() const { return output_; }
  std::size_t DroppedOutput() const { return dropped_; }
  // Why it failed: the server's FAIL message or a short note of ours.
  const std::string& Failure() const { return failure_; }

 private:
  void Collect(std::string_view bytes);

  std::string serial_;
  std::string command_;
  Step step_ = Step::ConnectWait;
  HostAnswerReader answer_;
  std::string output_;
  std::size_t dropped_ = 0;
  std::string failure_;
};

}  // namespace dialer::adb

// One phone on the adb link: what the device list says of it, the shell
// command it is running, its polling, and its call as the link placed it.
// Each phone is an object of its own, fed by AdbLink; it reaches the adb
// server only through ServerConnections.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/adb/adb_host_protocol.h"
#include "core/adb/telephony_registry.h"
#include "core/link/message_codec.h"

namespace dialer::adb {

using ConnectionId = std::uint64_t;
// A monotonic clock's milliseconds, as the ticks bring them.
using Millis = std::int64_t;

// Connections to the adb server (127.0.0.1:5037), carried out by the front
// end with non-blocking sockets. The link picks the ids.
class ServerConnections {
 public:
  virtual ~ServerConnections() = default;
  // Starts connecting; the front end then calls AdbLink::OnConnected, or
  // AdbLink::OnClosed when the connection could not be made.
  virtual void Open(ConnectionId id) = 0;
  virtual void Send(ConnectionId id, std::string_view bytes) = 0;
  // The link is done with it: no event for this id is expected after this
  // (one that comes anyway is ignored).
  virtual void Close(ConnectionId id) = 0;
};

struct LinkTimings {
  Millis commandTimeoutMs = 5000;
  int timeoutsToDrop = 3;
  Millis busyPollMs = 500;
  Millis idlePollMs = 2000;
  // A dial whose call was not seen off-hook by then is given up.
  Millis dialSeenWithinMs = 15000;
  // A hang-up key that did not end the call is pressed again after this.
  Millis hangUpRepeatMs = 3000;
  Millis serverRetryMs = 2000;
};

enum class LinkEventKind {
  ServerUnreachable,    // the first connection to the adb server failed
  PhoneConnected,       // a device is authorised and answers: a phone
  PhoneUnauthorized,    // USB debugging is not yet allowed for this PC
  PhoneDropped,         // gone, offline, or three commands unanswered
  Report,               // code: what a TCP phone would have reported
  CallOverNeverActive,  // after DHGD: busy, rejected, unanswered or hung up by us
  DialNotSent,          // the phone or the server refused the dial command
  DialNotTaken,         // the dial was sent but no call went off-hook in time
  Diagnostic,           // text: one line for the diagnostics
};

struct LinkEvent {
  LinkEvent(LinkEventKind k, std::string s = {}, StatusCode c = StatusCode::HungUp)
      : kind(k), serial(std::move(s)), code(c) {}

  LinkEventKind kind;
  std::string serial;
  StatusCode code = StatusCode::HungUp;
  // PhoneDropped: whether the dropped phone's dial had been seen off-hook.
  bool offHookSeen = false;
  // CallOverNeverActive: we pressed the end-call key.
  bool hungUpByUs = false;
  std::string text;
  bool operator==(const LinkEvent&) const = default;
};

enum class Presence { Listed, Unauthorized, Ready, Stalled };

// What a phone needs from its link: connection ids, the connections, and
// the place its events go.
struct PhoneContext {
  ServerConnections& connections;
  std::vector<LinkEvent>& events;
  ConnectionId& nextId;
  const LinkTimings& timings;
};

class AdbPhone {
 public:
  enum class Call { None, DialSent, OffHook, Active };

  AdbPhone(std::string serial, PhoneContext context);
  ~AdbPhone();
  AdbPhone(const AdbPhone&) = delete;
  AdbPhone& operator=(const AdbPhone&) = delete;

  // The device list's state for it ("device", "unauthorized", "offline", ...).
  void SetListedState(std::string_view state, Millis now);
  // No longer listed, or the server went away.
  void Gone();

  // Queues the dial; false (and nothing sent) when the phone is not ready,
  // holds a call already, or the number makes an empty URI.
  bool Dial(std::string_view number, Millis now);
  // 0 = never.
  void SetHangUpAfterMs(Millis ms) { hangUpAfterMs_ = ms; }

  void OnTick(Millis now);
  // Events of its shell connection, routed by AdbLink.
  void OnConnected(ConnectionId id);
  void OnBytes(ConnectionId id, std::string_view bytes);
  void OnClosed(ConnectionId id, Millis now);

  const std::string& Serial() const { return serial_; }
  Presence CurrentPresence() const { return presence_; }
  bool Ready() const { return presence_ == Presence::Ready; }
  Call CurrentCall() const { return call_; }
  std::optional<ConnectionId> Connection() const;
  int TimesOutInARowForTest() const { return timeoutsInARow_; }

 private:
  enum class Kind { Poll, Dial, HangUp };
  struct Command {
    Kind kind;
    ConnectionId id;
    Millis startedAt;
    ShellExchange exchange;
  };

  void Emit(LinkEventKind kind);
  void StartNext(Millis now);
  void Start(Kind kind, std::string command, Millis now);
  void Abandon();
  void Finish(Millis now);
  void Apply(const TelephonyRegistry& registry, Millis now);
  void BecomeActiveIfTold(const TelephonyRegistry& registry);
  void EndCall();
  void Drop(std::string_view why);

  std::string serial_;
  PhoneContext context_;
  Presence presence_ = Presence::Listed;
  std::unique_ptr<Command> running_;
  int timeoutsInARow_ = 0;
  Millis nextPollAt_ = 0;

  Call call_ = Call::None;
  std::string pendingDial_;
  bool hangUpWanted_ = false;
  bool hungUpByUs_ = false;
  Millis dialSentAt_ = 0;
  Millis offHookAt_ = 0;
  std::optional<Millis> hangUpSentAt_;
  Millis hangUpAfterMs_ = 0;
  Millis now_ = 0;
};

}  // namespace dialer::adb

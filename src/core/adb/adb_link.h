// The adb link: a client of the adb server that follows its device list
// (host:track-devices) and keeps one AdbPhone per listed device. It is fed
// the front end's socket events and ticks, and says what happened as events
// the program takes after each call.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb/adb_host_protocol.h"
#include "core/adb/adb_phone.h"

namespace dialer::adb {

class AdbLink {
 public:
  // The period the front end ticks the link at; polls and timeouts are
  // counted in these steps.
  static constexpr Millis kTickPeriodMs = 100;

  explicit AdbLink(ServerConnections& connections, LinkTimings timings = {});
  ~AdbLink();
  AdbLink(const AdbLink&) = delete;
  AdbLink& operator=(const AdbLink&) = delete;

  // The front end's socket events, for any id the link opened.
  void OnConnected(ConnectionId id);
  void OnBytes(ConnectionId id, std::string_view bytes);
  // The server closed the connection, or it could not be made.
  void OnClosed(ConnectionId id);
  // Starts (and after a loss restarts) following the device list, and runs
  // each phone's polls and timers.
  void OnTick(Millis now);

  // Dials on that phone; false when it cannot take a dial now (see
  // AdbPhone::Dial).
  bool Dial(std::string_view serial, std::string_view number);
  // The unanswered-call hang-up, in seconds; 0 = never.
  void SetHangUpAfterSeconds(int seconds);

  // What happened since the last call, in order.
  std::vector<LinkEvent> TakeEvents();

  const AdbPhone* Phone(std::string_view serial) const;
  // Serials of the phones that take dials, in the order they became ready.
  std::vector<std::string> ReadyPhones() const;
  bool Following() const { return trackConnected_; }

 private:
  void OpenTracking(Millis now);
  void LoseTracking(Millis now);
  void ApplyList(const std::vector<DeviceEntry>& devices);
  AdbPhone* PhoneOfConnection(ConnectionId id);
  // Brings readyOrder_ up to the events emitted since the last call.
  void NoteReadiness();

  ServerConnections& connections_;
  LinkTimings timings_;
  std::vector<LinkEvent> events_;
  ConnectionId nextId_ = 0;
  Millis now_ = 0;
  Millis hangUpAfterMs_ = 0;

  std::optional<ConnectionId> track_;
  bool trackConnected_ = false;
  bool everReached_ = false;
  bool unreachableTold_ = false;
  Millis retryAt_ = 0;
  HostAnswerReader trackAnswer_;
  LengthPrefixedReader trackLists_;

  // Phones by serial; readyOrder_ keeps when each became ready.
  std::map<std::string, std::unique_ptr<AdbPhone>, std::less<>> phones_;
  std::vector<std::string> readyOrder_;
  std::size_t eventsNoted_ = 0;
};

}  // namespace dialer::adb

// The adb server's side of the program's adb link, played through the
// program's door: each connection the link opens is answered at the next
// step, track-devices with the device list, shell commands by the phones of
// the script. Phones are played by a call plan: what each poll after a dial
// shows, the last one repeating until the call ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/event_script.h"
#include "core/adb/adb_host_protocol.h"
#include "core/adb/adb_link.h"
#include "core/adb/phone_commands.h"

namespace dialer::test {

// A telephony.registry dump with mCallState and, unless -1, the foreground
// call state.
inline std::string RegistryDump(int call, int foreground = 0) {
  std::string dump = "last known state:\n  mCallState=" + std::to_string(call) + "\n";
  if (foreground >= 0)
    dump += "  mPreciseCallState=Ringing call state: 0, Foreground call state: " +
            std::to_string(foreground) + ", Background call state: 0\n";
  return dump;
}

// Call plans, as the polls after the dial show them.
inline std::vector<std::string> AnsweredPlan() {
  return {RegistryDump(2, 3), RegistryDump(2, 1), RegistryDump(2, 1), RegistryDump(0, 7)};
}
inline std::vector<std::string> BusyPlan() {
  return {RegistryDump(2, 3), RegistryDump(2, 4), RegistryDump(0, 7)};
}
// Alerting until the hang-up key.
inline std::vector<std::string> NeverAnsweredPlan() { return {RegistryDump(2, 4)}; }

class FakeAdbServer : public adb::ServerConnections {
 public:
  struct FakePhone {
    std::deque<std::vector<std::string>> plans;  // one per dial to come
    std::vector<std::string> call;               // the call under way
    std::size_t polls = 0;
    std::vector<std::string> dialled;  // the numbers' commands
    int hangUps = 0;
  };

  void Open(adb::ConnectionId id) override { open[id]; }
  void Send(adb::ConnectionId id, std::string_view bytes) override {
    ASSERT_TRUE(open.count(id)) << "sent on a closed connection";
    open[id].append(bytes);
  }
  void Close(adb::ConnectionId id) override { open.erase(id); }

  // "serial\tstate\n" lines.
  std::string devices;
  bool listening = true;
  std::map<std::string, FakePhone> phones;
  std::map<adb::ConnectionId, std::string> open;
  std::optional<adb::ConnectionId> track;
  std::string toldList;

  // Answers every connection waiting; events go through the door.
  void Serve(DialerProgram& program) {
    std::vector<adb::ConnectionId> ids;
    for (const auto& [id, sent] : open)
      if (id != track) ids.push_back(id);
    for (adb::ConnectionId id : ids) {
      if (!open.count(id)) continue;
      if (!listening) {
        open.erase(id);
        program.Handle(events::AdbClosed{id});
        continue;
      }
      program.Handle(events::AdbConnected{id});
      if (!open.count(id)) continue;
      if (open[id] == "0012host:track-devices") {
        track = id;
        toldList.clear();
        program.Handle(events::AdbBytes{id, "OKAY"});
        continue;
      }
      const std::string transport = open[id].substr(4);
      ASSERT_TRUE(transport.starts_with("host:transport:")) << transport;
      const std::string serial = transport.substr(15);
      program.Handle(events::AdbBytes{id, "OKAY"});
      if (!open.count(id)) continue;
      const std::string shell = open[id].substr(8 + transport.size());
      ASSERT_TRUE(shell.starts_with("shell:")) << shell;
      const std::string output = Answer(serial, shell.substr(6));
      program.Handle(events::AdbBytes{id, "OKAY" + output});
      open.erase(id);
      program.Handle(events::AdbClosed{id});
    }
    if (track && open.count(*track) && toldList != devices) {
      toldList = devices;
      program.Handle(events::AdbBytes{*track, adb::EncodeHostRequest(devices)});
    }
  }
  // The server goes away: every connection closes.
  void Stop(DialerProgram& program) {
    listening = false;
    track.reset();
    std::vector<adb::ConnectionId> ids;
    for (const auto& [id, sent] : open) ids.push_back(id);
    open.clear();
    for (adb::ConnectionId id : ids) program.Handle(events::AdbClosed{id});
  }

 private:
  std::string Answer(const std::string& serial, const std::string& shell) {
    FakePhone& phone = phones[serial];
    if (shell.starts_with("am start")) {
      phone.dialled.push_back(shell);
      phone.call = phone.plans.empty() ? AnsweredPlan() : phone.plans.front();
      if (!phone.plans.empty()) phone.plans.pop_front();
      phone.polls = 0;
      return "Starting: Intent { act=android.intent.action.CALL }\n";
    }
    if (shell == adb::kHangUpCommand) {
      ++phone.hangUps;
      phone.call = {RegistryDump(0, 7)};
      phone.polls = 0;
      return "";
    }
    if (phone.call.empty()) return RegistryDump(0, 0);
    const std::string dump = phone.call[std::min(phone.polls, phone.call.size() - 1)];
    ++phone.polls;
    if (phone.polls >= phone.call.size() && dump.find("mCallState=0") != std::string::npos)
      phone.call.clear();
    return dump;
  }
};

// A program with the adb link over a fake server and the link's monotonic
// clock, stepped in its ticks.
struct AdbRig : ScriptRig {
  FakeAdbServer server;
  std::int64_t monotonic = 0;
  AdbRig() { program.UseAdbServer(server, {}); }
  ~AdbRig() { program.StopUsingAdbServer(); }

  // The link's ticks for `ms`, the server answering after each; 时钟1 ticks
  // once a second while it runs.
  void Run(std::int64_t ms) {
    for (std::int64_t end = monotonic + ms; monotonic < end;) {
      monotonic += adb::AdbLink::kTickPeriodMs;
      program.Handle(events::AdbTick{monotonic});
      server.Serve(program);
      if (monotonic % 1000 == 0 && front.timerPeriod > 0) program.Handle(events::Tick{});
    }
  }
};

}  // namespace dialer::test

/*
 * Follows one listed device: its presence from the device list, at most one running shell command
 * (poll, dial or hang-up), and the call the link placed. Commands start only in StartNext, which
 * prefers a wanted hang-up, then a pending dial, then a due poll; each runs a ShellExchange on its
 * own connection and ends in Finish, which applies the result and calls StartNext again. Poll
 * results move call_ from DialSent through OffHook and Active back to None, emitting Report
 * events. Times come from the now values passed in; OnTick enforces command timeouts, the
 * dial-not-seen wait and the unanswered-call hang-up.
 */
#include "core/adb/adb_phone.h"

#include <utility>

#include "core/adb/phone_commands.h"

namespace dialer::adb {

AdbPhone::AdbPhone(std::string serial, PhoneContext context)
    : serial_(std::move(serial)), context_(context) {}

AdbPhone::~AdbPhone() { Abandon(); }

std::optional<ConnectionId> AdbPhone::Connection() const {
  if (!running_) return std::nullopt;
  return running_->id;
}

void AdbPhone::Emit(LinkEventKind kind) { context_.events.push_back({kind, serial_}); }

void AdbPhone::SetListedState(std::string_view state, Millis now) {
  now_ = now;
  if (state == "device") {
    // Stalled is left only when a command completes in Finish, not by the list.
    if (presence_ == Presence::Ready || presence_ == Presence::Stalled) return;
    presence_ = Presence::Ready;
    timeoutsInARow_ = 0;
    // Makes the first poll due at once in StartNext below.
    nextPollAt_ = now;
    Emit(LinkEventKind::PhoneConnected);
    StartNext(now);
    return;
  }
  // Drop runs before presence changes because it emits PhoneDropped only for a phone that was
  // Ready.
  Drop(state);
  if (state == "unauthorized") {
    // Reported once on entering the state, not on every list.
    if (presence_ != Presence::Unauthorized) {
      presence_ = Presence::Unauthorized;
      Emit(LinkEventKind::PhoneUnauthorized);
    }
  } else {
    presence_ = Presence::Listed;
  }
}

void AdbPhone::Gone() {
  Drop("gone");
  presence_ = Presence::Listed;
}

void AdbPhone::Drop(std::string_view why) {
  Abandon();
  pendingDial_.clear();
  hangUpWanted_ = false;
  if (presence_ == Presence::Ready) {
    LinkEvent event{LinkEventKind::PhoneDropped, serial_};
    event.offHookSeen = call_ == Call::OffHook || call_ == Call::Active;
    event.text = std::string(why);
    context_.events.push_back(std::move(event));
  }
  call_ = Call::None;
}

// The dial is only queued; if a command is running it waits until Finish calls StartNext.
bool AdbPhone::Dial(std::string_view number, Millis now) {
  now_ = now;
  if (presence_ != Presence::Ready || call_ != Call::None) return false;
  std::string command = DialCommand(number);
  if (command.empty()) return false;
  pendingDial_ = std::move(command);
  call_ = Call::DialSent;
  dialSentAt_ = now;
  hungUpByUs_ = false;
  hangUpSentAt_.reset();
  StartNext(now);
  return true;
}

void AdbPhone::OnTick(Millis now) {
  now_ = now;
  // Example: with commandTimeoutMs 10000, a command started at 5000 is abandoned on the tick at
  // 15000.
  if (running_ && now - running_->startedAt >= context_.timings.commandTimeoutMs) {
    const Kind kind = running_->kind;
    Abandon();
    ++timeoutsInARow_;
    // A timed-out dial leaves call_ at DialSent, so the dial-not-seen wait counts again from the
    // timeout.
    if (kind == Kind::Dial) dialSentAt_ = now;
    if (timeoutsInARow_ >= context_.timings.timeoutsToDrop && presence_ == Presence::Ready) {
      LinkEvent line{LinkEventKind::Diagnostic, serial_};
      line.text = "adb " + serial_ + ": " + std::to_string(timeoutsInARow_) +
                  " shell commands in a row unanswered within " +
                  std::to_string(context_.timings.commandTimeoutMs / 1000) +
                  " s: the phone is taken for dropped";
      context_.events.push_back(std::move(line));
      Drop("unanswered");
      // Stalled phones keep polling at the idle rate; a poll that completes brings them back
      // through Finish.
      presence_ = Presence::Stalled;
    }
  }
  // DialNotTaken fires only once the dial is neither queued nor running and no off-hook has been
  // seen within dialSeenWithinMs.
  if (call_ == Call::DialSent && pendingDial_.empty() &&
      !(running_ && running_->kind == Kind::Dial) &&
      now - dialSentAt_ >= context_.timings.dialSeenWithinMs) {
    call_ = Call::None;
    Emit(LinkEventKind::DialNotTaken);
  }
  // Only a call still OffHook (not Active) is hung up; example: limit 30000 and off-hook at 10000
  // asks at 40000, then again every hangUpRepeatMs while it stays off-hook.
  if (call_ == Call::OffHook && hangUpAfterMs_ > 0 && now - offHookAt_ >= hangUpAfterMs_ &&
      (!hangUpSentAt_ || now - *hangUpSentAt_ >= context_.timings.hangUpRepeatMs) &&
      !(running_ && running_->kind == Kind::HangUp))
    hangUpWanted_ = true;
  StartNext(now);
}

void AdbPhone::StartNext(Millis now) {
  if (running_) return;
  if (presence_ == Presence::Ready && hangUpWanted_) {
    hangUpWanted_ = false;
    hangUpSentAt_ = now;
    hungUpByUs_ = true;
    Start(Kind::HangUp, std::string(kHangUpCommand), now);
  } else if (presence_ == Presence::Ready && !pendingDial_.empty()) {
    Start(Kind::Dial, std::exchange(pendingDial_, {}), now);
  } else if ((presence_ == Presence::Ready || presence_ == Presence::Stalled) &&
             now >= nextPollAt_) {
    // A placed call in progress polls at busyPollMs; idle and Stalled phones poll at idlePollMs.
    const bool busy = presence_ == Presence::Ready && call_ != Call::None;
    nextPollAt_ = now + (busy ? context_.timings.busyPollMs : context_.timings.idlePollMs);
    Start(Kind::Poll, std::string(kPollCommand), now);
  }
}

void AdbPhone::Start(Kind kind, std::string command, Millis now) {
  // A fresh id each time, by which the link finds this phone in PhoneOfConnection.
  const ConnectionId id = ++context_.nextId;
  running_ = std::make_unique<Command>(Command{kind, id, now, ShellExchange(serial_, command)});
  context_.connections.Open(id);
}

void AdbPhone::Abandon() {
  if (!running_) return;
  const ConnectionId id = running_->id;
  // Reset before Close, so an event that still arrives for this id is ignored below.
  running_.reset();
  context_.connections.Close(id);
}

void AdbPhone::OnConnected(ConnectionId id) {
  if (!running_ || running_->id != id) return;
  const std::string request = running_->exchange.OnConnected();
  if (!request.empty()) context_.connections.Send(id, request);
}

void AdbPhone::OnBytes(ConnectionId id, std::string_view bytes) {
  if (!running_ || running_->id != id) return;
  const std::string answer = running_->exchange.OnBytes(bytes);
  if (!answer.empty()) context_.connections.Send(id, answer);
  // A FAIL or unreadable answer: the connection is closed here and the command finished at once.
  if (running_->exchange.Current() == ShellExchange::Step::Failed) {
    context_.connections.Close(id);
    Finish(now_);
  }
}

void AdbPhone::OnClosed(ConnectionId id, Millis now) {
  if (!running_ || running_->id != id) return;
  now_ = now;
  running_->exchange.OnClosed();
  Finish(now);
}

void AdbPhone::Finish(Millis now) {
  // Moved out so StartNext at the end can start the next command; this one lives until the method
  // returns.
  const std::unique_ptr<Command> command = std::move(running_);
  const ShellExchange& exchange = command->exchange;
  // Any completed command ends the timeout streak and revives a Stalled phone.
  if (exchange.Current() == ShellExchange::Step::Done) {
    timeoutsInARow_ = 0;
    if (presence_ == Presence::Stalled) {
      presence_ = Presence::Ready;
      Emit(LinkEventKind::PhoneConnected);
    }
    switch (command->kind) {
      case Kind::Poll:
        Apply(ParseTelephonyRegistry(exchange.Output()), now);
        break;
      case Kind::Dial:
        // am prints "Starting: Intent {...}" and, when it cannot, an
        // "Error:" or "Exception" line.
        if (exchange.Output().find("Error") != std::string::npos ||
            exchange.Output().find("Exception") != std::string::npos) {
          call_ = Call::None;
          LinkEvent event{LinkEventKind::DialNotSent, serial_};
          event.text = exchange.Output().substr(0, 200);
          context_.events.push_back(std::move(event));
        } else {
          // The dial-not-seen wait restarts at completion, and a poll is made due to catch the
          // off-hook.
          dialSentAt_ = now;
          nextPollAt_ = now;
        }
        break;
      case Kind::HangUp:
        nextPollAt_ = now;
        break;
    }
  } else {
    LinkEvent line{LinkEventKind::Diagnostic, serial_};
    line.text = "adb " + serial_ + ": shell command refused: " + exchange.Failure().substr(0, 200);
    context_.events.push_back(std::move(line));
    // Only a dial still at DialSent is reported; a timeout or DialNotTaken may already have
    // cleared it.
    if (command->kind == Kind::Dial && call_ == Call::DialSent) {
      call_ = Call::None;
      LinkEvent event{LinkEventKind::DialNotSent, serial_};
      event.text = exchange.Failure().substr(0, 200);
      context_.events.push_back(std::move(event));
    }
  }
  StartNext(now);
}

void AdbPhone::Apply(const TelephonyRegistry& registry, Millis now) {
  if (!registry.call) return;
  const CallState state = *registry.call;
  switch (call_) {
    case Call::None:
      // Calls the link did not place (incoming, dialled by hand) are the
      // caller's own business.
      return;
    case Call::DialSent:
      // Idle polls leave DialSent alone until DialNotTaken ends the wait.
      if (state != CallState::OffHook) return;
      call_ = Call::OffHook;
      offHookAt_ = now;
      context_.events.push_back({LinkEventKind::Report, serial_, StatusCode::Outgoing});
      BecomeActiveIfTold(registry);
      return;
    case Call::OffHook:
      if (state == CallState::OffHook) {
        BecomeActiveIfTold(registry);
      } else {
        EndCall();
      }
      return;
    case Call::Active:
      if (state != CallState::OffHook) EndCall();
      return;
  }
}

void AdbPhone::BecomeActiveIfTold(const TelephonyRegistry& registry) {
  const std::optional<PreciseCallState> foreground = registry.foreground;
  // A phone that reports no precise state (or only "not valid" / idle while
  // off-hook) cannot tell ringing from talking: off-hook counts as talking.
  const bool cannotTell = !foreground || *foreground == PreciseCallState::NotValid ||
                          *foreground == PreciseCallState::Idle;
  // Other precise states leave call_ at OffHook, so the hang-up timer in OnTick keeps running.
  if (cannotTell || *foreground == PreciseCallState::Active ||
      *foreground == PreciseCallState::Holding) {
    call_ = Call::Active;
    context_.events.push_back({LinkEventKind::Report, serial_, StatusCode::InCall});
  }
}

void AdbPhone::EndCall() {
  const bool neverActive = call_ != Call::Active;
  call_ = Call::None;
  hangUpWanted_ = false;
  context_.events.push_back({LinkEventKind::Report, serial_, StatusCode::HungUp});
  // CallOverNeverActive carries whether this phone sent the hang-up; hungUpByUs_ is cleared by
  // each Dial.
  if (neverActive) {
    LinkEvent event{LinkEventKind::CallOverNeverActive, serial_};
    event.hungUpByUs = hungUpByUs_;
    context_.events.push_back(std::move(event));
  }
}

}  // namespace dialer::adb

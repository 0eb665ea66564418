/*
 * Follows the adb server's device list on one tracking connection and keeps an AdbPhone for each
 * listed serial. Socket events are routed by connection id, either to the tracking readers or to
 * the phone whose running command holds that id; ids come from nextId_, which the phones increment
 * through PhoneContext. now_ changes only in OnTick, so socket handlers and Dial use the latest
 * tick's time. Link and phones push into the same events_ vector, and NoteReadiness scans the new
 * events to keep readyOrder_ before TakeEvents hands them out.
 */
#include "core/adb/adb_link.h"

#include <algorithm>
#include <utility>

namespace dialer::adb {

AdbLink::AdbLink(ServerConnections& connections, LinkTimings timings)
    : connections_(connections), timings_(timings) {}

// Phones go first; each phone's destructor abandons its running command, closing that connection,
// before the tracking connection is closed.
AdbLink::~AdbLink() {
  phones_.clear();
  if (track_) connections_.Close(*track_);
}

void AdbLink::OpenTracking(Millis now) {
  // A new connection starts a new answer, so both readers start over.
  trackAnswer_ = HostAnswerReader();
  trackLists_ = LengthPrefixedReader();
  trackConnected_ = false;
  retryAt_ = now + timings_.serverRetryMs;
  const ConnectionId id = ++nextId_;
  track_ = id;
  connections_.Open(id);
}

void AdbLink::LoseTracking(Millis now) {
  if (track_) {
    const ConnectionId id = *track_;
    // Cleared before Close, so a close event for this id no longer matches track_.
    track_.reset();
    connections_.Close(id);
  }
  // ServerUnreachable is emitted at most once, and only while the server has never been reached.
  if (!everReached_ && !unreachableTold_) {
    unreachableTold_ = true;
    events_.emplace_back(LinkEventKind::ServerUnreachable);
  }
  trackConnected_ = false;
  // Without the list nothing is known of any phone: each is dropped now and
  // comes back with the next list.
  for (auto& [serial, phone] : phones_) phone->Gone();
  phones_.clear();
  retryAt_ = now + timings_.serverRetryMs;
  // Makes the PhoneDropped events from Gone take the phones out of readyOrder_.
  NoteReadiness();
}

void AdbLink::OnConnected(ConnectionId id) {
  if (track_ && *track_ == id) {
    trackConnected_ = true;
    everReached_ = true;
    connections_.Send(id, EncodeHostRequest("host:track-devices"));
  } else if (AdbPhone* phone = PhoneOfConnection(id)) {
    phone->OnConnected(id);
  }
  NoteReadiness();
}

void AdbLink::OnBytes(ConnectionId id, std::string_view bytes) {
  if (AdbPhone* phone = PhoneOfConnection(id)) {
    phone->OnBytes(id, bytes);
    NoteReadiness();
    return;
  }
  if (!track_ || *track_ != id) return;
  // While the answer is pending, the chunk goes to trackAnswer_; on OKAY its trailing bytes move
  // to trackLists_ and bytes is emptied so nothing is fed twice.
  if (trackAnswer_.Current() == HostAnswerReader::State::Waiting) {
    trackAnswer_.Feed(bytes);
    if (trackAnswer_.Current() == HostAnswerReader::State::Waiting) return;
    // Failed or Broken: the message (empty when Broken) is cut to 200 bytes and tracking restarts
    // after serverRetryMs.
    if (trackAnswer_.Current() != HostAnswerReader::State::Okay) {
      LinkEvent line{LinkEventKind::Diagnostic};
      line.text = "adb server refused the device list: " + trackAnswer_.Message().substr(0, 200);
      events_.push_back(std::move(line));
      LoseTracking(now_);
      return;
    }
    bytes = {};
    trackLists_.Feed(trackAnswer_.TakeRest());
  }
  trackLists_.Feed(bytes);
  std::optional<std::vector<DeviceEntry>> latest;
  while (std::optional<std::string> list = trackLists_.Next()) latest = ParseDeviceList(*list);
  if (trackLists_.Broken()) {
    LinkEvent line{LinkEventKind::Diagnostic};
    line.text = "adb server's device list unreadable";
    events_.push_back(std::move(line));
    LoseTracking(now_);
    return;
  }
  // Lists that came together: only the newest tells the present.
  if (latest) ApplyList(*latest);
  NoteReadiness();
}

void AdbLink::OnClosed(ConnectionId id) {
  if (track_ && *track_ == id) {
    // Reset first, so LoseTracking does not close the same id again.
    track_.reset();
    LoseTracking(now_);
  } else if (AdbPhone* phone = PhoneOfConnection(id)) {
    phone->OnClosed(id, now_);
  }
  NoteReadiness();
}

void AdbLink::OnTick(Millis now) {
  now_ = now;
  // retryAt_ starts at 0, so the first tick opens tracking at once.
  if (!track_ && now >= retryAt_) OpenTracking(now);
  for (auto& [serial, phone] : phones_) phone->OnTick(now);
  NoteReadiness();
}

// First drops phones missing from the list, then creates or updates the listed ones. Example:
// phones {A, B} and list [B device, C unauthorized]: A gets Gone and is erased, B stays as it is
// if already Ready, C is created and marked unauthorized.
void AdbLink::ApplyList(const std::vector<DeviceEntry>& devices) {
  for (auto it = phones_.begin(); it != phones_.end();) {
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [&](const DeviceEntry& d) { return d.serial == it->first; });
    if (listed) {
      ++it;
      continue;
    }
    it->second->Gone();
    it = phones_.erase(it);
  }
  for (const DeviceEntry& device : devices) {
    auto it = phones_.find(device.serial);
    if (it == phones_.end()) {
      it = phones_
               .emplace(device.serial,
                        std::make_unique<AdbPhone>(
                            device.serial, PhoneContext{connections_, events_, nextId_, timings_}))
               .first;
      // New phones need the current limit, because SetHangUpAfterSeconds reaches only phones that
      // exist when it is called.
      it->second->SetHangUpAfterMs(hangUpAfterMs_);
    }
    it->second->SetListedState(device.state, now_);
  }
}

AdbPhone* AdbLink::PhoneOfConnection(ConnectionId id) {
  for (auto& [serial, phone] : phones_)
    if (phone->Connection() == id) return phone.get();
  return nullptr;
}

bool AdbLink::Dial(std::string_view serial, std::string_view number) {
  const auto it = phones_.find(serial);
  const bool sent = it != phones_.end() && it->second->Dial(number, now_);
  NoteReadiness();
  return sent;
}

void AdbLink::SetHangUpAfterSeconds(int seconds) {
  // Example: 30 gives 30000 ms; zero or negative gives 0, meaning never.
  hangUpAfterMs_ = seconds > 0 ? Millis{seconds} * 1000 : 0;
  for (auto& [serial, phone] : phones_) phone->SetHangUpAfterMs(hangUpAfterMs_);
}

std::vector<LinkEvent> AdbLink::TakeEvents() {
  // Scans pending events first, since eventsNoted_ indexes events_; it returns to 0 for the
  // emptied vector.
  NoteReadiness();
  eventsNoted_ = 0;
  return std::exchange(events_, {});
}

void AdbLink::NoteReadiness() {
  for (; eventsNoted_ < events_.size(); ++eventsNoted_) {
    const LinkEvent& event = events_[eventsNoted_];
    if (event.kind != LinkEventKind::PhoneConnected && event.kind != LinkEventKind::PhoneDropped)
      continue;
    // Each serial appears at most once: every connect or drop removes it, and a connect appends it
    // at the back.
    std::erase(readyOrder_, event.serial);
    if (event.kind == LinkEventKind::PhoneConnected) readyOrder_.push_back(event.serial);
  }
}

const AdbPhone* AdbLink::Phone(std::string_view serial) const {
  const auto it = phones_.find(serial);
  return it == phones_.end() ? nullptr : it->second.get();
}

std::vector<std::string> AdbLink::ReadyPhones() const {
  std::vector<std::string> ready;
  for (const std::string& serial : readyOrder_) {
    const AdbPhone* phone = Phone(serial);
    // Serials kept in the order but with Ready() false are left out.
    if (phone && phone->Ready()) ready.push_back(serial);
  }
  return ready;
}

}  // namespace dialer::adb

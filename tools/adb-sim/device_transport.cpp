#include "device_transport.h"

#include <algorithm>
#include <utility>

namespace adbsim {
namespace {

void PutWord(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint32_t Word(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

constexpr std::size_t kHeader = 24;
// More than any host sends in one message; a longer length is an error.
constexpr std::uint32_t kMostAccepted = 1024 * 1024;

}  // namespace

std::uint32_t PayloadSum(std::string_view payload) {
  std::uint32_t sum = 0;
  for (char c : payload) sum += static_cast<unsigned char>(c);
  return sum;
}

std::string EncodeMessage(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
                          std::string_view payload) {
  std::string out;
  PutWord(out, command);
  PutWord(out, arg0);
  PutWord(out, arg1);
  PutWord(out, static_cast<std::uint32_t>(payload.size()));
  // Always summed: hosts of the old version check it, newer ones ignore it.
  PutWord(out, PayloadSum(payload));
  PutWord(out, command ^ 0xffffffffu);
  out.append(payload);
  return out;
}

DeviceTransport::DeviceTransport(Service service, std::string banner)
    : service_(std::move(service)), banner_(std::move(banner)) {}

std::string DeviceTransport::Feed(std::string_view bytes) {
  std::string out;
  buffer_.append(bytes);
  std::size_t at = 0;
  while (!Broken() && buffer_.size() - at >= kHeader) {
    const std::uint32_t command = Word(buffer_, at);
    const std::uint32_t length = Word(buffer_, at + 12);
    if (Word(buffer_, at + 20) != (command ^ 0xffffffffu)) {
      error_ = "bad magic";
      break;
    }
    if (length > kMostAccepted) {
      error_ = "payload too long";
      break;
    }
    if (buffer_.size() - at < kHeader + length) break;
    const std::string payload = buffer_.substr(at + kHeader, length);
    const std::uint32_t arg0 = Word(buffer_, at + 4);
    // The connect message carries the sender's version; the others follow
    // the version both agreed on.
    const std::uint32_t version =
        command == kCnxn ? std::min(arg0, kVersionSkipChecksum) : version_;
    if (version < kVersionSkipChecksum && Word(buffer_, at + 16) != PayloadSum(payload)) {
      error_ = "bad payload sum";
      break;
    }
    Handle(command, arg0, Word(buffer_, at + 8), payload, out);
    at += kHeader + length;
  }
  buffer_.erase(0, at);
  return out;
}

void DeviceTransport::Handle(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
                             const std::string& payload, std::string& out) {
  if (command == kCnxn) {
    version_ = std::min(arg0, kVersionSkipChecksum);
    maxPayload_ = std::clamp<std::uint32_t>(arg1, 256, kMaxPayload);
    connected_ = true;
    streams_.clear();
    out += EncodeMessage(kCnxn, version_, kMaxPayload, banner_);
    return;
  }
  if (!connected_) return;  // adbd ignores everything before the connect
  switch (command) {
    case kOpen: {
      std::string name = payload;
      if (!name.empty() && name.back() == '\0') name.pop_back();
      const std::optional<std::string> answer = service_(name);
      const std::uint32_t localId = nextLocalId_++;
      out += EncodeMessage(kOkay, localId, arg0, {});
      Stream stream{arg0, {}, false, false};
      if (answer) {
        stream.answered = true;
        stream.pending = *answer;
      }
      streams_.emplace(localId, std::move(stream));
      Pump(localId, out);
      return;
    }
    case kOkay: {
      const auto it = streams_.find(arg1);
      if (it == streams_.end()) return;
      it->second.waitingForOkay = false;
      Pump(arg1, out);
      return;
    }
    case kWrte: {
      // Input to a shell: taken and dropped, but acknowledged as adbd does.
      const auto it = streams_.find(arg1);
      if (it != streams_.end()) out += EncodeMessage(kOkay, arg1, arg0, {});
      return;
    }
    case kClse: {
      const auto it = streams_.find(arg1);
      if (it == streams_.end()) return;
      out += EncodeMessage(kClse, arg1, arg0, {});
      streams_.erase(it);
      return;
    }
    default:
      return;  // AUTH, SYNC, STLS and the unknown: no authentication here
  }
}

void DeviceTransport::Pump(std::uint32_t localId, std::string& out) {
  Stream& stream = streams_.at(localId);
  if (!stream.answered || stream.waitingForOkay) return;
  if (!stream.pending.empty()) {
    const std::size_t take = std::min<std::size_t>(stream.pending.size(), maxPayload_);
    out += EncodeMessage(kWrte, localId, stream.remoteId, stream.pending.substr(0, take));
    stream.pending.erase(0, take);
    stream.waitingForOkay = true;
    return;
  }
  // All written and acknowledged: the service ends, the stream closes. The
  // host's CLSE in answer finds no stream and is ignored.
  out += EncodeMessage(kClse, localId, stream.remoteId, {});
  streams_.erase(localId);
}

}  // namespace adbsim

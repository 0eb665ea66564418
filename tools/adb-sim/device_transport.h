// The device's side of adb's transport protocol over one TCP connection:
// 24-byte headers (command, two arguments, payload length, payload sum,
// command ^ 0xffffffff; all little-endian) and payloads. The host connects
// with CNXN and we answer CNXN without asking for authentication; each OPEN
// of a service is a stream that is answered OKAY, written with WRTE (one
// unacknowledged write at a time) and ended with CLSE.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace adbsim {

inline constexpr std::uint32_t kCnxn = 0x4e584e43;
inline constexpr std::uint32_t kOpen = 0x4e45504f;
inline constexpr std::uint32_t kOkay = 0x59414b4f;
inline constexpr std::uint32_t kClse = 0x45534c43;
inline constexpr std::uint32_t kWrte = 0x45545257;
inline constexpr std::uint32_t kAuth = 0x48545541;

inline constexpr std::uint32_t kVersionMin = 0x01000000;
// From this version on neither side checks the payload sum.
inline constexpr std::uint32_t kVersionSkipChecksum = 0x01000001;
inline constexpr std::uint32_t kMaxPayload = 256 * 1024;

std::string EncodeMessage(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
                          std::string_view payload);
std::uint32_t PayloadSum(std::string_view payload);

class DeviceTransport {
 public:
  // A service's whole output, or nullopt for a service that never answers
  // (its stream stays open until the host closes it).
  using Service = std::function<std::optional<std::string>(const std::string& service)>;

  DeviceTransport(Service service, std::string banner);

  // Bytes from the host; returns the bytes to write back. After a protocol
  // error the connection is to be closed: Broken() says so and why.
  std::string Feed(std::string_view bytes);
  bool Broken() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  bool Connected() const { return connected_; }

 private:
  struct Stream {
    std::uint32_t remoteId;
    std::string pending;  // output not yet written
    bool waitingForOkay = false;
    bool answered = false;  // nullopt services are never answered
  };

  void Handle(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1,
              const std::string& payload, std::string& out);
  void Pump(std::uint32_t localId, std::string& out);

  Service service_;
  std::string banner_;
  std::string buffer_;
  std::string error_;
  bool connected_ = false;
  std::uint32_t version_ = kVersionMin;
  std::uint32_t maxPayload_ = 4096;
  std::uint32_t nextLocalId_ = 1;
  std::map<std::uint32_t, Stream> streams_;
};

}  // namespace adbsim

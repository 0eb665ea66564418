// Reads a fuzzer's input front to back: single bytes to choose what happens,
// runs of bytes for data. Past the end it yields zeros and empty runs, so a
// short input is still a complete, valid case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dialer::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return at_ >= bytes_.size(); }

  std::uint8_t Byte() {
    if (Empty()) return 0;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

  // Up to n bytes (fewer at the end).
  std::string_view Bytes(std::size_t n) {
    const std::string_view run = bytes_.substr(at_, n);
    at_ += run.size();
    return run;
  }

  std::string_view Rest() { return Bytes(bytes_.size()); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace dialer::fuzz

// A GDI object the window owns, deleted when it goes or is replaced.
#pragma once

#include <windows.h>

#include <utility>

namespace dialer::win32 {

// Owns one handle of any type DeleteObject accepts. A move leaves the source holding null, so the
// handle is deleted by its new owner only.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  ~GdiObject() { Reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    // The self check keeps a self-move from deleting the handle it is about to keep.
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void Reset() {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = nullptr;
  }

  Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;

}  // namespace dialer::win32

// A socket the phone link server owns: closed when it goes or is replaced,
// after its notices to the window are stopped, so that none of those already
// queued can reach a later socket that reuses the handle.
#pragma once

#include <winsock2.h>

#include <utility>

namespace dialer::win32 {

class OwnedSocket {
 public:
  OwnedSocket() = default;
  OwnedSocket(SOCKET socket, HWND noticeWindow) : socket_(socket), window_(noticeWindow) {}
  ~OwnedSocket() { Reset(); }
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  OwnedSocket(OwnedSocket&& other) noexcept
      : socket_(std::exchange(other.socket_, INVALID_SOCKET)), window_(other.window_) {}
  OwnedSocket& operator=(OwnedSocket&& other) noexcept {
    if (this != &other) {
      Reset();
      socket_ = std::exchange(other.socket_, INVALID_SOCKET);
      window_ = other.window_;
    }
    return *this;
  }

  SOCKET Get() const { return socket_; }
  explicit operator bool() const { return socket_ != INVALID_SOCKET; }

  void Reset() {
    if (socket_ == INVALID_SOCKET) return;
    WSAAsyncSelect(socket_, window_, 0, 0);
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  HWND window_ = nullptr;
};

}  // namespace dialer::win32

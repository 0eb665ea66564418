// The link server contract over the Windows server, its notices going to a
// message-only window of the test's own.
#include <winsock2.h>
// after winsock2.h
#include <windows.h>

#include "contract/link_server_contract.h"
#include "win32/phone_link_server.h"

namespace dialer::contract {
namespace link_server_contract_driver {

// Ids in the WM_APP range, so they cannot clash with system messages. The retry timer id is what
// WindowProc matches in WM_TIMER's wParam.
constexpr UINT kListenerMessage = WM_APP + 1;
constexpr UINT kConnectionMessage = WM_APP + 2;
constexpr UINT_PTR kRetryTimer = 1;

// Owns a message-only window whose procedure hands socket notices and the retry timer to the
// server. The driver also serves as the server's LinkEvents sink and records each callback in
// `events`.
class Win32LinkServerDriver final : public LinkServerDriver, private win32::LinkEvents {
 public:
  // Winsock must be started before the server opens any socket. Storing `this` in the window's
  // user data lets the static WindowProc find the driver; messages arriving earlier see null and
  // go straight to DefWindowProcW.
  Win32LinkServerDriver() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LinkServerContract";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // The server is reset first so its sockets close while the window and Winsock still exist;
  // WSACleanup balances the constructor's WSAStartup.
  ~Win32LinkServerDriver() override {
    server_.reset();
    DestroyWindow(window_);
    WSACleanup();
  }

  // Port 0 lets the system pick a free port; 0 is returned when listening fails. A second Start
  // replaces the earlier server.
  std::uint16_t Start(const LinkPolicy& policy) override {
    server_ = std::make_unique<win32::PhoneLinkServer>(
        win32::NoticeTarget{window_, kListenerMessage, kConnectionMessage, kRetryTimer},
        static_cast<win32::LinkEvents&>(*this), policy);
    return server_->Listen(0) ? server_->Port() : 0;
  }

  bool Send(std::string_view client, std::string_view bytes) override {
    return server_->Send(client, bytes);
  }

  // Pumps messages so that notices reach the server, giving up after five seconds with false.
  bool RunUntil(const std::function<bool()>& done) override {
    const ULONGLONG until = GetTickCount64() + 5000;
    while (!done()) {
      if (GetTickCount64() > until) return false;
      Pump();
    }
    return true;
  }

  void RunFor(int milliseconds) override {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    RunUntil([until] { return GetTickCount64() >= until; });
  }

  // Windows has no way to read SIO_KEEPALIVE_VALS back (and wine none for
  // the newer per-option reads): what the system took, as the server saw it.
  KeepAliveTimings AppliedKeepAlive(std::string_view client) override {
    return server_->KeepAliveOf(client);
  }

 private:
  // Each event is stored as kind, client and bytes, in arrival order.
  void ClientEntered(std::string_view client) override {
    events.push_back({"entered", Text(client), {}});
  }
  void DataArrived(std::string_view client, std::string_view bytes) override {
    events.push_back({"data", Text(client), Text(bytes)});
  }
  void ClientLeft(std::string_view client) override {
    events.push_back({"left", Text(client), {}});
  }

  // Drains every queued message, then sleeps 1 ms so the wait loops do not spin a core.
  void Pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(1);
  }

  // Every message, handled or not, still goes on to DefWindowProcW.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32LinkServerDriver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->server_) {
      if (message == kListenerMessage) self->server_->OnListenerNotice(wParam, lParam);
      if (message == kConnectionMessage) self->server_->OnConnectionNotice(wParam, lParam);
      if (message == WM_TIMER && wParam == kRetryTimer) self->server_->ResumeAccepting();
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::unique_ptr<win32::PhoneLinkServer> server_;
};

}  // namespace link_server_contract_driver

// The factory through which the shared contract tests obtain the Windows driver.
std::unique_ptr<LinkServerDriver> MakeLinkServerDriver() {
  return std::make_unique<link_server_contract_driver::Win32LinkServerDriver>();
}

}  // namespace dialer::contract

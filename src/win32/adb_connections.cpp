/*
 * Carries the adb link's streams to the adb server on the loopback port over non-blocking sockets.
 * Their notices, posted open failures and the link's tick all arrive as messages to a message-only
 * window, so calls into the program come from its message loop. Send queues bytes in a
 * connection's pending buffer; Flush writes them after FD_CONNECT and on each FD_WRITE, and
 * FD_READ and FD_CLOSE drain the socket into AdbBytes. Close drops an entry silently, while Lost
 * drops it and reports AdbClosed.
 */
#include "win32/adb_connections.h"

#include <windows.h>
// after windows.h
#include <ws2tcpip.h>

#include <stdexcept>

namespace dialer::win32 {
namespace {

constexpr UINT kAdbNoticeMessage = WM_APP + 1;
// A connection that could not even be started: closed, told from the loop.
constexpr UINT kAdbFailedMessage = WM_APP + 2;
constexpr UINT_PTR kAdbTickTimer = 1;
constexpr wchar_t kAdbClassName[] = L"BatchDialerAdbLink";
constexpr int kAdbReadSize = 64 * 1024;

// An argument that is non-empty and has no space, tab or quote passes as it is; any other is
// wrapped in quotes with a backslash before each quote, so an empty one becomes two quotes.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

}  // namespace

AdbConnections::AdbConnections(DialerProgram& core, std::uint16_t port) : core_(core), port_(port) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kAdbClassName;
  RegisterClassExW(&windowClass);  // already there from an earlier copy: fine
  window_ = CreateWindowExW(0, kAdbClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, this);
  if (window_ == nullptr) throw std::runtime_error("the adb link's window cannot be made");
}

// The program stops using the server before its connections close; zeroing the window's pointer
// then sends any message still queued to DefWindowProc instead of this object.
AdbConnections::~AdbConnections() {
  core_.StopUsingAdbServer();
  connections_.clear();
  KillTimer(window_, kAdbTickTimer);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void AdbConnections::Start() {
  SetTimer(window_, kAdbTickTimer, adb::AdbLink::kTickPeriodMs, nullptr);
}

void AdbConnections::Open(adb::ConnectionId id) {
  const SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (raw == INVALID_SOCKET) {
    // Posted, not handled here, so the program hears AdbClosed from the message loop and not
    // inside its own Open call.
    PostMessageW(window_, kAdbFailedMessage, static_cast<WPARAM>(id), 0);
    return;
  }
  Connection& connection = connections_[id];
  connection.socket = OwnedSocket(raw, window_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Non-blocking from here: the connect's outcome comes as FD_CONNECT.
  if (WSAAsyncSelect(raw, window_, kAdbNoticeMessage, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) !=
          0 ||
      (connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
       WSAGetLastError() != WSAEWOULDBLOCK)) {
    // Erased before the failure is posted, so OnNotice ignores any late notice for this socket.
    connections_.erase(id);
    PostMessageW(window_, kAdbFailedMessage, static_cast<WPARAM>(id), 0);
  }
}

void AdbConnections::Send(adb::ConnectionId id, std::string_view bytes) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  found->second.pending.append(bytes);
  if (found->second.connected) Flush(found->second);
}

void AdbConnections::Flush(Connection& connection) {
  while (!connection.pending.empty()) {
    const int sent = send(connection.socket.Get(), connection.pending.data(),
                          static_cast<int>(connection.pending.size()), 0);
    // What the system does not take now goes on FD_WRITE; a broken
    // connection tells its end with FD_CLOSE.
    if (sent <= 0) return;
    // A partial send drops only what went: with 10 bytes pending and 4 taken, the loop offers the
    // remaining 6.
    connection.pending.erase(0, static_cast<std::size_t>(sent));
  }
}

void AdbConnections::Close(adb::ConnectionId id) { connections_.erase(id); }

void AdbConnections::Lost(adb::ConnectionId id) {
  // An id already removed by Close or by an earlier Lost reports nothing, so AdbClosed comes at
  // most once per connection and never for one the program closed.
  if (connections_.erase(id) == 0) return;
  core_.Handle(events::AdbClosed{id});
}

bool AdbConnections::Read(adb::ConnectionId id) {
  std::string buffer(kAdbReadSize, '\0');
  for (;;) {
    // Found again on each pass because Handle may close the connection and invalidate an earlier
    // iterator.
    const auto found = connections_.find(id);
    if (found == connections_.end()) return false;
    const int got = recv(found->second.socket.Get(), buffer.data(), kAdbReadSize, 0);
    if (got > 0) {
      core_.Handle(
          events::AdbBytes{id, std::string_view(buffer.data(), static_cast<std::size_t>(got))});
      continue;
    }
    // True means drained with the socket still open; a zero return is the peer's orderly close and
    // any other error a broken link, and both end through Lost.
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return true;
    Lost(id);
    return false;
  }
}

void AdbConnections::OnNotice(SOCKET socket, LPARAM notice) {
  adb::ConnectionId id = 0;
  bool known = false;
  for (const auto& [connectionId, connection] : connections_) {
    if (connection.socket.Get() != socket) continue;
    id = connectionId;
    known = true;
    break;
  }
  // A notice queued before its socket was closed.
  if (!known) return;
  const int error = WSAGETSELECTERROR(notice);
  switch (WSAGETSELECTEVENT(notice)) {
    case FD_CONNECT:
      if (error != 0) {
        Lost(id);
        return;
      }
      connections_[id].connected = true;
      core_.Handle(events::AdbConnected{id});
      // Looked up again because the AdbConnected handler may have closed it.
      if (const auto found = connections_.find(id); found != connections_.end())
        Flush(found->second);
      return;
    case FD_READ:
      Read(id);
      return;
    case FD_WRITE:
      Flush(connections_[id]);
      return;
    // True from Read means the entry is still there after draining, so Lost ends it; false means
    // it is already gone.
    case FD_CLOSE:
      // The rest of a shell's output may come with the close.
      if (Read(id)) Lost(id);
      return;
    default:
      return;
  }
}

LRESULT CALLBACK AdbConnections::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
  }
  // Messages before WM_NCCREATE, or after the destructor zeroed the pointer, get the default
  // handling.
  auto* self = reinterpret_cast<AdbConnections*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case kAdbNoticeMessage:
      self->OnNotice(static_cast<SOCKET>(wParam), lParam);
      return 0;
    case kAdbFailedMessage:
      self->core_.Handle(events::AdbClosed{static_cast<adb::ConnectionId>(wParam)});
      return 0;
    case WM_TIMER:
      if (wParam == kAdbTickTimer)
        self->core_.Handle(events::AdbTick{static_cast<std::int64_t>(GetTickCount64())});
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  std::wstring commandLine = QuotedArgument(program.wstring());
  for (const std::string& argument : arguments)
    commandLine += L" " + QuotedArgument(std::wstring(argument.begin(), argument.end()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may modify the command line, so it gets the string's writable buffer.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &process))
    return false;
  // Closing both handles at once leaves the started program running, with nothing waiting on it or
  // reading its exit.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace dialer::win32

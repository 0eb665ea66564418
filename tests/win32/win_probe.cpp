// win-probe.exe: looks at the running batch-dialer.exe from outside, as
// another process of the same wine session, for the scenario scripts. It
// prints one record per line, fields separated by tabs, texts in UTF-8 with
// CR and LF written as \r and \n.
//
//   window              outer rect (screen), client origin (screen) and size,
//                       style, extended style, title
//   controls            per child in creation order: id, class, left, top,
//                       width, height (client coordinates), visible, text
//   point ID            the screen point at the middle of control ID
//   rows                the list's row count
//   cell ROW COLUMN     a cell's text, as the list shows it
//   row-point ROW       the screen point in the middle of a row's first cell
//   selected            the selected row, -1 for none
//   focus               the control id that has the keyboard focus
//   enabled             1 when the main window takes input (no modal box
//                       holds it), else 0
//   boxes               per visible dialog box (message boxes, the file
//                       dialog): title, then the texts of its static controls
//   file-name           the text of the file name field of the visible file
//                       dialog; exits with 1 when there is none
//   serve               answers the commands above read from stdin, one a
//                       line, each answer ended by a line "end STATUS"
//
// Exits with 1 when the main window is not there, 2 for a bad command line.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace win_probe {

constexpr wchar_t kMainWindowClass[] = L"BatchDialerMainWindow";
constexpr int kListId = 1008;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  std::string escaped;
  for (char c : bytes) {
    if (c == '\r')
      escaped += "\\r";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\t')
      escaped += "\\t";
    else
      escaped += c;
  }
  return escaped;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

void Print(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string Num(long long value) { return std::to_string(value); }

// Memory inside the program's process, for messages whose arguments point at
// memory: a pointer of this process means nothing there.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, std::size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ != nullptr)
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool Ok() const { return address_ != nullptr; }
  char* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return offset + size <= size_ &&
           WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    return offset + size <= size_ &&
           ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  std::size_t size_;
};

std::wstring CellText(HWND list, int row, int column) {
  constexpr std::size_t kTextChars = 4096;
  RemoteBlock block(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!block.Ok()) return L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = static_cast<int>(kTextChars);
  item.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(LVITEMW)));
  block.Write(0, &item, sizeof item);
  const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                      reinterpret_cast<LPARAM>(block.At(0)));
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (length > 0) block.Read(sizeof(LVITEMW), text.data(), text.size() * sizeof(wchar_t));
  return text;
}

RECT RowRect(HWND list, int row) {
  RemoteBlock block(list, sizeof(RECT));
  RECT rect{};
  rect.left = LVIR_LABEL;
  if (block.Ok() && block.Write(0, &rect, sizeof rect) &&
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(block.At(0))) != 0)
    block.Read(0, &rect, sizeof rect);
  else
    rect = RECT{};
  return rect;
}

void PrintPoint(HWND relativeTo, POINT point) {
  ClientToScreen(relativeTo, &point);
  Print({Num(point.x), Num(point.y)});
}

void PrintControls(HWND window) {
  // Children come in creation order, the first created first.
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (HWND child : children) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    Print({Num(GetDlgCtrlID(child)), Utf8(ClassName(child)), Num(rect.left), Num(rect.top),
           Num(rect.right - rect.left), Num(rect.bottom - rect.top),
           Num(IsWindowVisible(child) ? 1 : 0), Utf8(WindowText(child))});
  }
}

struct BoxSearch {
  std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM context) {
  if (IsWindowVisible(window) && ClassName(window) == L"#32770")
    reinterpret_cast<BoxSearch*>(context)->boxes.push_back(window);
  return TRUE;
}

void PrintBoxes() {
  BoxSearch search;
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.boxes) {
    std::vector<std::string> fields{Utf8(WindowText(box))};
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
      if (ClassName(child) == L"Static" && !WindowText(child).empty())
        fields.push_back(Utf8(WindowText(child)));
    Print(fields);
  }
}

// The file dialog's name field: the combo box cmb13 of the Explorer-style
// dialog, or the edit edt1 of the old one.
int PrintFileName() {
  BoxSearch search;
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
  for (HWND box : search.boxes) {
    HWND field = GetDlgItem(box, 0x47c);
    if (field == nullptr) field = GetDlgItem(box, 0x480);
    if (field == nullptr) continue;
    // GetWindowText does not ask a window of another process for its text;
    // WM_GETTEXT does, and the system carries it across.
    std::wstring text(static_cast<std::size_t>(SendMessageW(field, WM_GETTEXTLENGTH, 0, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(field, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    Print({Utf8(text)});
    return 0;
  }
  return 1;
}

// One command's answer; its exit status.
int Answer(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  const std::size_t argc = args.size() + 1;
  if (command == "boxes") {
    PrintBoxes();
    return 0;
  }
  if (command == "file-name") return PrintFileName();
  HWND window = FindWindowW(kMainWindowClass, nullptr);
  if (window == nullptr) return 1;
  HWND list = GetDlgItem(window, kListId);
  const auto number = [&args](std::size_t i) { return std::atoi(args[i].c_str()); };

  if (command == "window") {
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    Print({Num(outer.left), Num(outer.top), Num(outer.right - outer.left),
           Num(outer.bottom - outer.top), Num(origin.x), Num(origin.y), Num(client.right),
           Num(client.bottom), Num(GetWindowLongW(window, GWL_STYLE)),
           Num(GetWindowLongW(window, GWL_EXSTYLE)), Utf8(WindowText(window))});
  } else if (command == "controls") {
    PrintControls(window);
  } else if (command == "point" && argc == 3) {
    HWND control = GetDlgItem(window, number(1));
    if (control == nullptr) return 2;
    RECT rect{};
    GetClientRect(control, &rect);
    PrintPoint(control, POINT{rect.right / 2, rect.bottom / 2});
  } else if (command == "rows") {
    Print({Num(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))});
  } else if (command == "cell" && argc == 4) {
    Print({Utf8(CellText(list, number(1), number(2)))});
  } else if (command == "row-point" && argc == 3) {
    const RECT rect = RowRect(list, number(1));
    PrintPoint(list, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  } else if (command == "selected") {
    Print({Num(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))});
  } else if (command == "enabled") {
    Print({Num(IsWindowEnabled(window) ? 1 : 0)});
  } else if (command == "focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    Print({Num(info.hwndFocus != nullptr ? GetDlgCtrlID(info.hwndFocus) : 0)});
  } else {
    std::fprintf(stderr,
                 "usage: win-probe window|controls|point ID|rows|cell ROW COLUMN|"
                 "row-point ROW|selected|enabled|focus|boxes|file-name|serve\n");
    return 2;
  }
  return 0;
}

// Answers commands read from stdin, one a line, until it ends; each answer is
// followed by a line "end STATUS". One wine process serves a whole walk: a
// wine start per question costs more than the question.
int Serve() {
  char line[4096];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::vector<std::string> args;
    std::string word;
    for (const char* c = line; *c != '\0'; ++c) {
      if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
        if (!word.empty()) args.push_back(std::move(word));
        word.clear();
      } else {
        word += *c;
      }
    }
    if (!word.empty()) args.push_back(std::move(word));
    const int status = Answer(args);
    std::printf("end %d\n", status);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace win_probe

int main(int argc, char** argv) {
  // Lines end in LF alone, as the scripts that read them expect.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  if (argc == 2 && std::string(argv[1]) == "serve") return win_probe::Serve();
  return win_probe::Answer(std::vector<std::string>(argv + 1, argv + argc));
}

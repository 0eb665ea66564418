#include "win32/message_boxes.h"

#include <string>

#include "core/text/fixed_texts.h"
#include "win32/gbk_codec.h"

namespace dialer::win32 {
namespace {

// The static text of a system message box.
constexpr int kBoxTextId = 0xFFFF;
constexpr wchar_t kDialogClass[] = L"#32770";

// A box is found as the system creates it, through a hook that MessageBoxW
// gives no other way to reach. The hook has no user data, so the one pending
// search of the thread is kept here; it lives only while MessageBoxW is
// creating its box.
struct PendingSearch {
  MessageBoxes* boxes = nullptr;
  std::size_t slot = 0;
  HHOOK hook = nullptr;
};
thread_local PendingSearch tPending;

void EndSearch() {
  if (tPending.hook != nullptr) UnhookWindowsHookEx(tPending.hook);
  tPending = PendingSearch{};
}

LRESULT CALLBACK WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && tPending.boxes != nullptr) {
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    if (GetClassNameW(window, className, 16) > 0 && std::wstring_view(className) == kDialogClass) {
      MessageBoxes* boxes = tPending.boxes;
      const std::size_t slot = tPending.slot;
      const HHOOK hook = tPending.hook;
      tPending = PendingSearch{};
      boxes->Found(slot, window);
      const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
      UnhookWindowsHookEx(hook);
      return result;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

MessageResult MessageBoxes::Show(std::string_view text, MessageButtons buttons,
                                 std::string_view title) {
  const std::wstring wideText = GbkToWide(text);
  const std::wstring wideTitle = GbkToWide(title);
  const UINT style = MB_TASKMODAL | (buttons == MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK);

  const std::size_t slot = open_.size();
  open_.push_back(nullptr);
  EndSearch();
  tPending.boxes = this;
  tPending.slot = slot;
  tPending.hook = SetWindowsHookExW(WH_CBT, WatchBoxCreation, nullptr, GetCurrentThreadId());
  if (tPending.hook == nullptr) tPending = PendingSearch{};

  const int pressed = MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), style);

  if (tPending.boxes == this && tPending.slot == slot) EndSearch();
  open_.resize(slot);
  // A box that could not be shown counts as OK.
  return pressed == IDCANCEL ? MessageResult::Cancel : MessageResult::Ok;
}

void MessageBoxes::Found(std::size_t slot, HWND box) {
  if (slot < open_.size()) open_[slot] = box;
}

bool MessageBoxes::ChangeInnermost(std::string_view text) {
  if (open_.empty() || open_.back() == nullptr) return false;
  HWND box = open_.back();
  if (!IsWindow(box) || GetDlgItem(box, kBoxTextId) == nullptr) return false;
  return SetDlgItemTextW(box, kBoxTextId, GbkToWide(text).c_str()) != FALSE;
}

void MessageBoxes::ShowFatal(std::string_view text) {
  const std::wstring wideText = GbkToWide(text);
  const std::wstring wideTitle = GbkToWide(texts::kFatalTitle);
  MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace dialer::win32

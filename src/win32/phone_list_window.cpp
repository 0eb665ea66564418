/*
 * Creates the phone list as a top-level report-style list view owned by the main window. Its
 * caption, size and columns come from the design table, scaled to the owner's DPI. Show refreshes
 * the rows in place. Open must come first: Show does nothing until the window exists, and nothing
 * again once the user has closed it, because IsOpen also checks that the handle is still a window.
 */
#include "win32/phone_list_window.h"

#include <commctrl.h>

#include <string>

#include "core/program/window_design.h"
#include "win32/dpi.h"
#include "win32/gbk_codec.h"

namespace dialer::win32 {

void PhoneListWindow::Open(HWND owner) {
  if (IsOpen()) {
    ShowWindow(list_, SW_SHOWNORMAL);
    SetForegroundWindow(list_);
    return;
  }
  const PhoneListDesign& design = PhoneListWindowDesign();
  // Without an owner the system DPI scales the design sizes, so the window matches the screen
  // rather than a window that is not there.
  const UINT dpi = owner != nullptr ? DpiOfWindow(owner) : SystemDpi();
  list_ = CreateWindowExW(0, WC_LISTVIEWW, GbkToWide(design.caption).c_str(),
                          WS_OVERLAPPEDWINDOW | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL,
                          CW_USEDEFAULT, CW_USEDEFAULT, Scale(design.outerWidth, dpi),
                          Scale(design.outerHeight, dpi), owner, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (list_ == nullptr) return;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < static_cast<int>(design.columns.size()); ++column) {
    const PhoneListDesign::Column& columnDesign = design.columns[static_cast<std::size_t>(column)];
    std::wstring header = GbkToWide(columnDesign.caption);
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.cx = Scale(columnDesign.width, dpi);
    info.pszText = header.data();
    info.iSubItem = column;
    ListView_InsertColumn(list_, column, &info);
  }
  ShowWindow(list_, SW_SHOWNORMAL);
}

void PhoneListWindow::Show(const std::vector<TextList>& rows) {
  if (!IsOpen()) return;
  const int count = static_cast<int>(rows.size());
  while (ListView_GetItemCount(list_) > count) ListView_DeleteItem(list_, count);
  for (int row = 0; row < count; ++row) {
    // A row beyond the current end gets an empty item first, and existing rows are rewritten cell
    // by cell. A row with fewer cells than columns therefore keeps its old text in the columns it
    // does not reach.
    if (row >= ListView_GetItemCount(list_)) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(L"");
      ListView_InsertItem(list_, &item);
    }
    const TextList& cells = rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
      std::wstring text = GbkToWide(cells[static_cast<std::size_t>(column)]);
      ListView_SetItemText(list_, row, column, text.data());
    }
  }
}

}  // namespace dialer::win32

#include "win32/number_list_view.h"

#include <windowsx.h>

#include <utility>

#include "core/program/window_design.h"
#include "win32/dpi.h"
#include "win32/gbk_codec.h"

namespace dialer::win32 {
namespace {

int Format(ColumnAlignment alignment) {
  return alignment == ColumnAlignment::Center ? LVCFMT_CENTER : LVCFMT_LEFT;
}

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

NumberListView::NumberListView(const RowStore& rows, PopupMenu popupMenu, ListKey listKey)
    : rows_(rows), popupMenu_(std::move(popupMenu)), listKey_(std::move(listKey)) {}

NumberListView::~NumberListView() {
  if (list_ != nullptr) RemoveWindowSubclass(list_, SubclassProc, kSubclassId);
}

bool NumberListView::Create(HWND parent, int id) {
  // Single full-row selection, shown only while the list has the focus; no
  // sorting, no editing, no icons.
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                          nullptr);
  if (list_ == nullptr) return false;
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < static_cast<int>(MainWindowDesign().columns.size()); ++column) {
    const ColumnDesign& design = MainWindowDesign().columns[static_cast<std::size_t>(column)];
    std::wstring header = GbkToWide(design.header);
    LVCOLUMNW columnInfo{};
    columnInfo.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    columnInfo.fmt = Format(design.alignment);
    columnInfo.cx = design.width;
    columnInfo.pszText = header.data();
    columnInfo.iSubItem = column;
    if (ListView_InsertColumn(list_, column, &columnInfo) != column) return false;
  }
  return SetWindowSubclass(list_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) !=
         FALSE;
}

void NumberListView::ApplyDpi(UINT dpi) {
  for (std::size_t column = 0; column < MainWindowDesign().columns.size(); ++column)
    ListView_SetColumnWidth(list_, static_cast<int>(column),
                            Scale(MainWindowDesign().columns[column].width, dpi));
}

void NumberListView::SetRowCount(int rows) {
  // Only rows in view are painted again, and the view stays where it is.
  ListView_SetItemCountEx(list_, rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void NumberListView::RedrawRow(int row) { ListView_RedrawItems(list_, row, row); }

int NumberListView::SelectedRow() const { return ListView_GetNextItem(list_, -1, LVNI_SELECTED); }

void NumberListView::SelectRow(int row) {
  if (row < 0 || row >= ListView_GetItemCount(list_)) return;
  ListView_EnsureVisible(list_, row, FALSE);
  // One row at a time (LVS_SINGLESEL): selecting it lets go of the one before,
  // without a pass over every row (which wine makes for a state set on all).
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list_);
}

bool NumberListView::IsRowVisible(int row) const {
  if (row < 0 || row >= ListView_GetItemCount(list_)) return false;
  RECT item{};
  RECT client{};
  RECT both{};
  if (!ListView_GetItemRect(list_, row, &item, LVIR_BOUNDS)) return false;
  GetClientRect(list_, &client);
  // The header covers the top of the client area.
  if (HWND header = ListView_GetHeader(list_)) {
    RECT headerRect{};
    if (GetWindowRect(header, &headerRect)) client.top += headerRect.bottom - headerRect.top;
  }
  return IntersectRect(&both, &item, &client) != FALSE;
}

void NumberListView::ShowRow(int row) {
  if (row >= 0 && row < ListView_GetItemCount(list_)) ListView_EnsureVisible(list_, row, FALSE);
}

bool NumberListView::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != list_) return false;
  // Each notice is its own structure with NMHDR as its first member.
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      FillCell(info.item);
      result = 0;
      return true;
    }
    case LVN_ODFINDITEMW:
      result = FindRow(reinterpret_cast<const NMLVFINDITEMW&>(header));
      return true;
    default:
      return false;
  }
}

int NumberListView::FindRow(const NMLVFINDITEMW& find) const {
  // Keys typed into the list look for a row whose first column starts with
  // them, as in any list; without an answer the control would take row 0.
  if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr) return -1;
  const std::wstring_view wanted(find.lvfi.psz);
  const int count = rows_.RowCount();
  if (count == 0 || wanted.empty()) return -1;
  const int start = find.iStart >= 0 && find.iStart < count ? find.iStart : 0;
  const int steps = (find.lvfi.flags & LVFI_WRAP) != 0 ? count : count - start;
  for (int step = 0; step < steps; ++step) {
    const int row = (start + step) % count;
    const std::wstring text =
        GbkToWide(rows_.CellTextUpTo(row, SerialColumn, MainWindowDesign().shownCellBytes));
    if (text.size() >= wanted.size() &&
        CompareStringOrdinal(text.data(), static_cast<int>(wanted.size()), wanted.data(),
                             static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL)
      return row;
  }
  return -1;
}

void NumberListView::FillCell(LVITEMW& item) {
  if ((item.mask & LVIF_TEXT) == 0) return;
  cell_ =
      GbkToWide(rows_.CellTextUpTo(item.iItem, item.iSubItem, MainWindowDesign().shownCellBytes));
  // The control copies the text before it asks again.
  item.pszText = cell_.data();
}

LRESULT CALLBACK NumberListView::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<NumberListView*>(self);
  if (message == WM_RBUTTONDOWN) return view->OnRightButtonDown(message, wParam, lParam);
  // The list's own search by typing never sees a key the design has taken.
  if (message == WM_CHAR && wParam < 0x80 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0 && LabelOfListKey(static_cast<char>(wParam)) >= 0 &&
      view->listKey_ && view->listKey_(static_cast<char>(wParam)))
    return 0;
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT NumberListView::OnRightButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  // The menu first, at the pointer; then the list takes the press as usual
  // (a row under it is selected, empty space clears the selection); the
  // chosen command comes last, queued, so it reads the selection the press
  // left. The button went up while the menu was open, so the list is told
  // so, or it would wait for it to start a drag.
  LVHITTESTINFO hit{};
  hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const bool onRow = ListView_HitTest(list_, &hit) >= 0 && (hit.flags & LVHT_ONITEM) != 0;
  const int command = popupMenu_ ? popupMenu_(onRow) : 0;
  HWND list = list_;
  if (!IsWindow(list)) return 0;
  PostMessageW(list, WM_RBUTTONUP, wParam & ~static_cast<WPARAM>(MK_RBUTTON), lParam);
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  if (command != 0) PostMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return result;
}

}  // namespace dialer::win32

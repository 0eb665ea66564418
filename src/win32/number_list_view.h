// 超级列表框1: a report-style list view in virtual mode. The rows live in the
// program; the control asks for each cell it paints and keeps nothing per
// row but its selection, so a million rows cost it no memory.
#pragma once

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <functional>
#include <string>

#include "core/numbers/row_store.h"

namespace dialer::win32 {

class NumberListView {
 public:
  // Shows the popup menu at the pointer and returns the chosen command, or 0;
  // told whether the press was on a row.
  using PopupMenu = std::function<int(bool onRow)>;
  // A character typed on the list that the design gives a command (the keys
  // of the outcome labels); true when it was taken.
  using ListKey = std::function<bool(char key)>;

  NumberListView(const RowStore& rows, PopupMenu popupMenu, ListKey listKey);
  ~NumberListView();
  NumberListView(const NumberListView&) = delete;
  NumberListView& operator=(const NumberListView&) = delete;

  // The control as a child of `parent` with the ID, at design size for now.
  bool Create(HWND parent, int id);
  HWND Handle() const { return list_; }

  // Column widths at the DPI (the font comes with WM_SETFONT).
  void ApplyDpi(UINT dpi);
  // The program's list now has this many rows.
  void SetRowCount(int rows);
  void RedrawRow(int row);
  // -1 when no row is selected.
  int SelectedRow() const;
  // Scrolls the row into view and makes it the selected one.
  void SelectRow(int row);
  // Scrolls the row into view; the selection stays.
  void ShowRow(int row);
  bool IsRowVisible(int row) const;

  // The parent's WM_NOTIFY from this list; true when it answered it.
  bool OnNotify(const NMHDR& header, LRESULT& result);

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  LRESULT OnRightButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
  void FillCell(LVITEMW& item);
  int FindRow(const NMLVFINDITEMW& find) const;

  const RowStore& rows_;
  PopupMenu popupMenu_;
  ListKey listKey_;
  HWND list_ = nullptr;
  std::wstring cell_;  // the text of the cell asked for last
};

}  // namespace dialer::win32

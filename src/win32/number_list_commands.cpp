/*
 * Turns what is done to the list from the window into program events: a file imported through the
 * open dialog or by dropping, a popup menu built from the design's items, and a list key or menu
 * item applied to the row selected now. Both imports go through TimedImport, which writes the rows
 * added and the time to show them when diagnostics are on. ShowMenu only returns the chosen
 * command ID, which is kFirstMenuId plus the item's place; RunMenuItem takes an item by its place
 * and sends the program that item's command.
 */
#include "win32/number_list_commands.h"

#include <string>

#include "win32/gbk_codec.h"
#include "win32/window_ids.h"

namespace dialer::win32 {
NumberListCommands::NumberListCommands(MainWindow& window, DialerProgram& program,
                                       ShellServices& shell, const Diagnostics& diagnostics)
    : window_(window), program_(program), shell_(shell), diagnostics_(diagnostics) {}

template <typename Import>
void NumberListCommands::TimedImport(Import&& import) {
  if (!diagnostics_.Enabled()) {
    import();
    return;
  }
  // For support and measuring: how long the window was taken away, until the
  // list showed the new rows.
  LARGE_INTEGER frequency{}, start{}, end{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // Counted before the import, so the line written gives the rows added: 1200 before and 3700
  // after reads as 2500.
  const int before = program_.Rows().RowCount();
  import();
  // Forces the list's pending paint now, so the time includes the new rows being shown and not
  // only the program's work.
  if (NumberListView* list = window_.List()) UpdateWindow(list->Handle());
  QueryPerformanceCounter(&end);
  // Ticks become microseconds: 123456 ticks at a frequency of 10000000 give 12345, written as
  // "12.3 ms" (12345 / 1000 = 12, then 345 / 100 = 3).
  const long long micros = (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
  diagnostics_.Write("import: " + std::to_string(program_.Rows().RowCount() - before) +
                     " rows shown in " + std::to_string(micros / 1000) + "." +
                     std::to_string(micros % 1000 / 100) + " ms");
}

void NumberListCommands::ImportDropped(const std::vector<std::filesystem::path>& paths) {
  // The lambda is run before TimedImport returns, so capturing `paths` by reference is enough.
  TimedImport([this, &paths] { program_.Handle(events::FilesDropped{paths}); });
}

void NumberListCommands::ImportThroughDialog() {
  // Room for long paths; the dialog starts at the file chosen last.
  std::wstring file(32768, L'\0');
  const std::wstring last = program_.LastChosenFile().wstring();
  // The last path overwrites the start of the zero-filled buffer; the zeros after it end the
  // string.
  file.replace(0, last.size(), last);
  const std::wstring filter = DialogFilterText(MainWindowDesign().openFilters);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_.Handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  // The size is counted in characters.
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Nothing is imported when ShowOpenDialog returns false.
  if (!shell_.ShowOpenDialog(dialog)) return;
  // c_str() stops at the first null, so the 32768-character buffer is cut down to the chosen path.
  const std::filesystem::path chosen(file.c_str());
  TimedImport([this, &chosen] { program_.Handle(events::NumberFileChosen{chosen}); });
}

int NumberListCommands::ShowMenu(bool onRow) {
  POINT at{};
  GetCursorPos(&at);
  // Built for each showing from 菜单's items, and gone when it closes.
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return 0;
  const auto items = MainWindowDesign().menuItems;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::wstring caption = GbkToWide(items[i].caption);
    // An item that works on a row is greyed when the right press was not on one.
    const UINT grey = items[i].needsRow && !onRow ? MF_GRAYED : 0;
    AppendMenuW(menu, MF_STRING | grey, static_cast<UINT_PTR>(kFirstMenuId) + i, caption.c_str());
  }
  // TPM_RETURNCMD makes the call return the chosen ID, or 0 when the menu is dismissed, instead of
  // posting WM_COMMAND; TPM_NONOTIFY keeps menu notices from the window.
  const int chosen = static_cast<int>(TrackPopupMenu(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
      at.y, 0, window_.Handle(), nullptr));
  DestroyMenu(menu);
  return chosen;
}

void NumberListCommands::TypeKey(char key) {
  NumberListView* list = window_.List();
  // Without a list the program is told -1, the same value used when no row is selected.
  program_.Handle(events::ListKey{key, list != nullptr ? list->SelectedRow() : -1});
}

void NumberListCommands::RunMenuItem(std::size_t item) {
  // A place beyond the design's items is ignored.
  if (item >= MainWindowDesign().menuItems.size()) return;
  NumberListView* list = window_.List();
  program_.Handle(events::MenuChosen{MainWindowDesign().menuItems[item].command,
                                     list != nullptr ? list->SelectedRow() : -1});
}

}  // namespace dialer::win32

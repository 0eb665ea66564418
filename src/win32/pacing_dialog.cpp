/*
 * Runs the pacing settings as a modal dialog built at run time: an empty in-memory template,
 * filled on WM_INITDIALOG with labels, fields and buttons from the design, scaled to the dialog's
 * DPI and centred on its owner. RunPacingDialog hands a DialogState to the dialog through its user
 * data, and DialogProc reads it back on each message. On 确定 the values are gathered in design
 * order and passed to `accept`; only an accepted set is stored and closes the dialog, so the
 * result is empty after 取消, Esc or the close button.
 */
#include "win32/pacing_dialog.h"

#include <algorithm>
#include <string>

#include "core/program/window_design.h"
#include "win32/dpi.h"
#include "win32/gbk_codec.h"
#include "win32/gdi_object.h"

namespace dialer::win32 {
namespace {

// Lives on RunPacingDialog's stack for the whole modal loop, so the references to the caller's
// fields and check stay valid while the dialog runs.
struct DialogState {
  const std::vector<FieldText>& fields;
  const FrontEnd::AcceptFields& accept;
  std::optional<std::vector<FieldText>> result;
  // Owns the dialog's font; the controls only hold its handle through WM_SETFONT, and it is freed
  // after DialogBoxIndirectParamW returns, once the dialog is gone.
  Font font;
};

// A child window's ID travels in the HMENU parameter of CreateWindowExW.
HMENU IdMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

void Place(HWND control, const DesignRect& rect, UINT dpi, HFONT font) {
  SetWindowPos(control, nullptr, Scale(rect.left, dpi), Scale(rect.top, dpi),
               Scale(rect.width, dpi), Scale(rect.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  // FALSE: the control is not repainted now; it is painted when shown.
  if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

HWND Label(HWND dialog, std::string_view caption) {
  // Labels get no ID, since nothing reads them back.
  return CreateWindowExW(0, L"STATIC", GbkToWide(caption).c_str(),
                         WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX,
                         0, 0, 0, 0, dialog, nullptr, nullptr, nullptr);
}

void Build(HWND dialog, DialogState& state) {
  const SettingsDialogDesign& design = PacingDialogDesign();
  SetWindowTextW(dialog, GbkToWide(design.caption).c_str());
  const UINT dpi = DpiOfWindow(dialog);
  LOGFONTW look{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof look, &look);
  // The stock font's height is scaled from the system DPI to the dialog's: -12 at 96 becomes -18
  // at 144.
  look.lfHeight = MulDiv(look.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  state.font = Font(CreateFontIndirectW(&look));
  const HFONT font = state.font.Get();

  for (const DialogFieldDesign& field : design.fields)
    Place(Label(dialog, field.caption), field.labelRect, dpi, font);
  for (const DialogHintDesign& hint : design.hints)
    Place(Label(dialog, hint.caption), hint.rect, dpi, font);

  // Made in the Tab order, which the dialog follows.
  struct Focusable {
    int tabOrder;
    const DialogFieldDesign* field;
    const DialogButtonDesign* button;
  };
  // Fields and buttons are sorted by tabOrder and created in that order; the dialog's Tab moves
  // through controls in creation order.
  std::vector<Focusable> order;
  for (const DialogFieldDesign& field : design.fields)
    order.push_back({field.tabOrder, &field, nullptr});
  for (const DialogButtonDesign& button : design.buttons)
    order.push_back({button.tabOrder, nullptr, &button});
  std::sort(order.begin(), order.end(),
            [](const Focusable& a, const Focusable& b) { return a.tabOrder < b.tabOrder; });
  HWND first = nullptr;
  for (const Focusable& item : order) {
    HWND control = nullptr;
    if (item.field != nullptr) {
      // The field's place in the design gives its control ID, the same kFirstPacingFieldId + place
      // that Typed looks up.
      const auto index = static_cast<int>(item.field - design.fields.data());
      Text given;
      // The last entry for this field wins; a field not given starts empty.
      for (const FieldText& field : state.fields)
        if (field.field == item.field->field) given = field.text;
      if (KeyOf(item.field->field).kind == FieldKind::Check) {
        control = CreateWindowExW(0, L"BUTTON", L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0,
                                  dialog, IdMenu(kFirstPacingFieldId + index), nullptr, nullptr);
        // Only the exact text "1" checks the box.
        SendMessageW(control, BM_SETCHECK, given == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
      } else {
        control =
            CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", GbkToWide(given).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0,
                            0, dialog, IdMenu(kFirstPacingFieldId + index), nullptr, nullptr);
      }
      Place(control, item.field->editRect, dpi, font);
    } else {
      const bool accept = item.button->role == DialogButtonRole::Accept;
      // Enter presses 确定 (IDOK); Esc and the close button 取消 (IDCANCEL).
      control = CreateWindowExW(
          0, L"BUTTON", GbkToWide(item.button->caption).c_str(),
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | (accept ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0, 0,
          0, dialog, IdMenu(accept ? IDOK : IDCANCEL), nullptr, nullptr);
      Place(control, item.button->rect, dpi, font);
    }
    // The first control in tab order gets the focus at the end.
    if (first == nullptr) first = control;
  }

  const int width = Scale(design.outerWidth, dpi);
  const int height = Scale(design.outerHeight, dpi);
  RECT owner{};
  HWND parent = GetWindow(dialog, GW_OWNER);
  // Without an owner, or when its rectangle cannot be read, the dialog is centred on the primary
  // screen.
  if (parent == nullptr || !GetWindowRect(parent, &owner))
    owner = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
               owner.top + (owner.bottom - owner.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Set here, so WM_INITDIALOG returns FALSE to keep the dialog from moving the focus elsewhere.
  if (first != nullptr) SetFocus(first);
}

std::vector<FieldText> Typed(HWND dialog) {
  std::vector<FieldText> typed;
  const auto fields = PacingDialogDesign().fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    HWND edit = GetDlgItem(dialog, kFirstPacingFieldId + static_cast<int>(i));
    if (KeyOf(fields[i].field).kind == FieldKind::Check) {
      const bool checked = SendMessageW(edit, BM_GETCHECK, 0, 0) == BST_CHECKED;
      // A check box is written back as "1" or "0", the same texts Build reads.
      typed.push_back({fields[i].field, checked ? "1" : "0"});
      continue;
    }
    // One more character for the terminating null; the string is then cut to the length actually
    // copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    typed.push_back({fields[i].field, WideToGbk(text)});
  }
  return typed;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for any message before WM_INITDIALOG stores the state.
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the DialogState pointer passed to DialogBoxIndirectParamW.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      Build(dialog, *reinterpret_cast<DialogState*>(lParam));
      // The focus is set.
      return FALSE;
    case WM_COMMAND:
      if (state == nullptr) break;
      if (LOWORD(wParam) == IDOK) {
        std::vector<FieldText> typed = Typed(dialog);
        // A refused field leaves the dialog open as it is, for the user to mend.
        if (!state->accept(typed)) return TRUE;
        state->result = std::move(typed);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  // FALSE leaves the message to the dialog manager's default handling.
  return FALSE;
}

}  // namespace

std::optional<std::vector<FieldText>> RunPacingDialog(HWND owner, HINSTANCE instance,
                                                      const std::vector<FieldText>& fields,
                                                      const FrontEnd::AcceptFields& accept) {
  // An empty template: no menu, the default class, no title; the controls are
  // made from the design when the dialog starts.
  struct alignas(DWORD) Template {
    DLGTEMPLATE dialog;
    // Three zero WORDs after DLGTEMPLATE: no menu, the default dialog class, an empty title; cdit
    // is 0, so no item templates follow.
    WORD menu, windowClass, title;
  } blank{};
  // Without DS_SETFONT the template carries no font data after the title.
  blank.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DialogState state{fields, accept, std::nullopt, Font()};
  // Returns after EndDialog; the outcome is read from state.result, not from the return value.
  DialogBoxIndirectParamW(instance, &blank.dialog, owner, DialogProc,
                          reinterpret_cast<LPARAM>(&state));
  // Stays empty after cancelling or when the dialog could not be created.
  return std::move(state.result);
}

}  // namespace dialer::win32

// The window as data: its controls, the number list's columns, the list's
// popup menu and the open dialog. Both front ends build their window from
// these tables and scale the design pixels their own way; neither holds a
// place, size or caption of its own.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "core/numbers/number_list.h"
#include "core/pacing/pacing_settings.h"

namespace dialer {

enum class ControlRole {
  AddressEdit,        // 编辑框_IP: the PC's address
  AddressLabel,       // 标签1
  NumberEdit,         // 编辑框_号码: the number to test
  TestDialButton,     // 按钮1
  AddressListButton,  // 按钮2
  NumberLabel,        // 标签2
  ImportButton,       // 按钮3: import through the open dialog
  NumberList,         // 超级列表框1
  StatusLabel,        // 标签3: the phone's state
  StartButton,        // 按钮4
  CreditLabel,        // 标签4
  StopButton,         // 按钮5
  DialingLabel,       // below the list: the batch's dial, or what it waits for
};

enum class ControlKind { Edit, Label, Button, List };

// Design pixels, at 96 DPI.
struct DesignRect {
  int left;
  int top;
  int width;
  int height;
};

struct ControlDesign {
  ControlRole role;
  ControlKind kind;
  // The design name: the object name tests and tools find the control by.
  // UTF-8, never shown.
  std::string_view name;
  // GBK; empty for a control that starts without text.
  std::string_view caption;
  DesignRect rect;
  // Position in the Tab order from 1; 0 for a control that takes no focus.
  int tabOrder;
};

// A label that names the control it stands beside, for a screen reader.
struct ControlLabel {
  ControlRole label;
  ControlRole control;
};

struct ColumnDesign {
  std::string_view header;  // GBK
  int width;                // design pixels
  ColumnAlignment alignment;
};

// What a popup item asks the program to do.
enum class MenuCommand {
  Mark,
  Copy,
  StartHere,
  Export,
  RedialLabel,
  DoNotCall,
  PacingSettings,
  PhoneList,
};

struct MenuItemDesign {
  std::string_view name;     // UTF-8 design name, as for controls
  std::string_view caption;  // GBK
  MenuCommand command;
  // Offered only when the right press was on a row.
  bool needsRow;
};

// A key typed on the focused list: writes that outcome label (1 to 9) into
// the selected row's 标注, or clears it (0).
struct ListKeyDesign {
  char key;
  int label;
};

struct FileFilter {
  std::string_view caption;  // GBK, shown with the pattern after it
  std::string_view pattern;  // e.g. "*.txt"; several parted by semicolons
};

struct WindowDesign {
  std::string_view caption;  // GBK
  // The outer size, frame and title bar included.
  int outerWidth;
  int outerHeight;
  // In the order of creation, which is also the Tab order of those that take
  // the focus.
  std::span<const ControlDesign> controls;
  ControlRole firstFocus;
  // An edit box shows no name of its own: a screen reader reads it by the
  // label beside it.
  std::span<const ControlLabel> labels;
  // GBK; what a screen reader calls the number list, which no label names.
  std::string_view listName;
  std::span<const ColumnDesign> columns;
  // The most of a cell the list shows: far more than its widest column can
  // hold, and little enough that a cell of millions of bytes is painted as
  // quickly as any other. Copy and dial take the whole text.
  std::size_t shownCellBytes;
  std::string_view menuName;
  std::string_view menuCaption;  // GBK; the menu never shows on the window
  std::span<const MenuItemDesign> menuItems;
  std::span<const ListKeyDesign> listKeys;
  std::span<const FileFilter> openFilters;
  // The results export's save dialog; the first is the default.
  std::span<const FileFilter> exportFilters;
  std::string_view timerName;
  std::string_view serverName;
};

// The one window of the program.
const WindowDesign& MainWindowDesign();

// The control of that role (every role has one).
const ControlDesign& ControlOf(ControlRole role);
// The label a key typed on the list writes (0: clears); -1 for a key the
// list keeps for itself.
int LabelOfListKey(char key);

// Its place in the design's controls, which is its creation order.
int ControlIndex(ControlRole role);

// The extension a filter's pattern gives a name typed without one: "xlsx"
// for "*.xlsx"; empty for "*" or "*.*".
std::string_view DefaultExtension(const FileFilter& filter);

// The name with the filter's extension added when it has none of its own.
std::filesystem::path WithDefaultExtension(std::filesystem::path path, const FileFilter& filter);

// 拨号设置..., the popup item that opens the pacing dialog, and the dialog:
// a modal box with one edit per setting, 确定 and 取消. Its fields come back
// to the program as FieldText (core/pacing/pacing_settings.h).
struct DialogFieldDesign {
  SettingField field;
  std::string_view name;     // UTF-8 design name
  std::string_view caption;  // GBK, the label before the edit box
  DesignRect labelRect;
  DesignRect editRect;
  int tabOrder;
};

// A line of advice below or beside a field; takes no focus.
struct DialogHintDesign {
  std::string_view caption;  // GBK
  DesignRect rect;
};

enum class DialogButtonRole { Accept, Cancel };

struct DialogButtonDesign {
  DialogButtonRole role;
  std::string_view name;     // UTF-8 design name
  std::string_view caption;  // GBK
  DesignRect rect;
  int tabOrder;
};

struct SettingsDialogDesign {
  std::string_view name;     // UTF-8 design name
  std::string_view caption;  // GBK title
  // The outer size, frame and title bar included.
  int outerWidth;
  int outerHeight;
  std::span<const DialogFieldDesign> fields;
  std::span<const DialogHintDesign> hints;
  // Enter presses Accept, Esc and the close button Cancel.
  std::span<const DialogButtonDesign> buttons;
  // The popup item that opens it (offered with or without a row).
  std::string_view menuItemName;     // UTF-8
  std::string_view menuItemCaption;  // GBK
};

const SettingsDialogDesign& PacingDialogDesign();

// 手机列表: a window of its own, not modal, listing the phones of a team
// with what each does now; the program refreshes its rows as they change.
struct PhoneListDesign {
  std::string_view name;     // UTF-8 design name
  std::string_view caption;  // GBK
  int outerWidth;
  int outerHeight;
  struct Column {
    std::string_view caption;  // GBK
    int width;
  };
  std::span<const Column> columns;
};

const PhoneListDesign& PhoneListWindowDesign();

}  // namespace dialer

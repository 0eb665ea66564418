/*
 * Holds the main window, the pacing dialog and the phone list window as constexpr tables, and
 * hands them out by reference, so every front end reads the same data for the program's whole run.
 * kMainWindow and kPacingDialog join their smaller tables through spans, so an entry added to a
 * table shows up in the design without other changes. The lookups scan the tables from the start
 * and take the first match. The extension helpers work out the extension a save dialog adds from a
 * filter's pattern.
 */
#include "core/program/window_design.h"

#include <array>
#include <iterator>
#include <string>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// The tabOrder values rise with the array order (1 to 8, labels 0), matching the header's rule
// that creation order is Tab order. Moving an entry means renumbering them, and it changes what
// ControlIndex returns.
constexpr ControlDesign kControls[] = {
    {ControlRole::AddressEdit, ControlKind::Edit, "编辑框_IP", {}, {116, 7, 124, 24}, 1},
    {ControlRole::AddressLabel,
     ControlKind::Label,
     "标签1",
     texts::kLabel1Caption,
     {4, 7, 104, 24},
     0},
    {ControlRole::NumberEdit, ControlKind::Edit, "编辑框_号码", {}, {117, 48, 124, 24}, 2},
    {ControlRole::TestDialButton,
     ControlKind::Button,
     "按钮1",
     texts::kButton1Caption,
     {260, 48, 104, 24},
     3},
    {ControlRole::AddressListButton,
     ControlKind::Button,
     "按钮2",
     texts::kButton2Caption,
     {260, 7, 104, 24},
     4},
    {ControlRole::NumberLabel,
     ControlKind::Label,
     "标签2",
     texts::kLabel2Caption,
     {32, 45, 56, 24},
     0},
    {ControlRole::ImportButton,
     ControlKind::Button,
     "按钮3",
     texts::kButton3Caption,
     {32, 89, 280, 24},
     5},
    {ControlRole::NumberList, ControlKind::List, "超级列表框1", {}, {16, 130, 280, 224}, 6},
    {ControlRole::StatusLabel,
     ControlKind::Label,
     "标签3",
     texts::kStatusUnknown,
     {104, 372, 128, 24},
     0},
    {ControlRole::StartButton,
     ControlKind::Button,
     "按钮4",
     texts::kButton4Caption,
     {320, 128, 24, 224},
     7},
    {ControlRole::CreditLabel,
     ControlKind::Label,
     "标签4",
     texts::kLabel4Caption,
     {248, 392, 128, 24},
     0},
    {ControlRole::StopButton,
     ControlKind::Button,
     "按钮5",
     texts::kButton5Caption,
     {328, 88, 48, 32},
     8},
    // In the free strip between the list and 标签3, as wide as the list.
    {ControlRole::DialingLabel, ControlKind::Label, "标签_正在拨打", {}, {16, 355, 280, 17}, 0},
};

// Each entry ties a label to the edit box beside it, so a screen reader reads that edit by the
// label's caption.
constexpr ControlLabel kLabels[] = {
    {ControlRole::AddressLabel, ControlRole::AddressEdit},
    {ControlRole::NumberLabel, ControlRole::NumberEdit},
};

// The row schema's columns as the list shows them.
constexpr std::array<ColumnDesign, kColumnCount> ColumnsOfSchema() {
  // Copies caption, width and alignment from each of the first kColumnCount schema entries.
  // Because kColumns is constexpr, this runs at compile time.
  std::array<ColumnDesign, kColumnCount> columns{};
  for (std::size_t i = 0; i < columns.size(); ++i)
    columns[i] = {kRowSchema[i].caption, kRowSchema[i].width, kRowSchema[i].alignment};
  return columns;
}
constexpr std::array<ColumnDesign, kColumnCount> kColumns = ColumnsOfSchema();

// Items with needsRow true are offered only after a right press on a row. The other four are
// always offered.
constexpr MenuItemDesign kMenuItems[] = {
    {"标记", texts::kMenuMarkCaption, MenuCommand::Mark, false},
    {"复制", texts::kMenuCopyCaption, MenuCommand::Copy, false},
    {"从此号码开始拨号", texts::kMenuStartHereCaption, MenuCommand::StartHere, true},
    {"导出结果", texts::kMenuExportCaption, MenuCommand::Export, false},
    {"重拨此标注的号码", texts::kMenuRedialLabelCaption, MenuCommand::RedialLabel, true},
    {"加入免打扰", texts::kMenuDoNotCallCaption, MenuCommand::DoNotCall, true},
    {"拨号设置", texts::kMenuPacingCaption, MenuCommand::PacingSettings, false},
    {"手机列表", texts::kMenuPhoneListCaption, MenuCommand::PhoneList, false},
};

// Digits 1 to 9 write that label and 0 clears it. Any other key gets -1 from LabelOfListKey and
// stays with the list.
constexpr ListKeyDesign kListKeys[] = {
    {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5},
    {'6', 6}, {'7', 7}, {'8', 8}, {'9', 9}, {'0', 0},
};

// The design's 文本文件 first (selected at start), then the tables.
constexpr FileFilter kOpenFilters[] = {
    {texts::kFileFilterName, "*.txt"},   {texts::kXlsxFilterName, "*.xlsx"},
    {texts::kCsvFilterName, "*.csv"},    {texts::kListFilesFilterName, "*.txt;*.xlsx;*.csv"},
    {texts::kAllFilesFilterName, "*.*"},
};

// The first entry, xlsx, is the one the save dialog starts with.
constexpr FileFilter kExportFilters[] = {
    {texts::kXlsxFilterName, "*.xlsx"},
    {texts::kCsvFilterName, "*.csv"},
};

// The initializer is positional, so it must follow WindowDesign's member order. For example, 512
// is shownCellBytes, the most of a cell the list paints.
constexpr WindowDesign kMainWindow = {
    texts::kWindowCaption,
    392,
    442,
    kControls,
    ControlRole::AddressEdit,
    kLabels,
    texts::kNumberListName,
    kColumns,
    512,
    "菜单",
    texts::kMenuCaption,
    kMenuItems,
    kListKeys,
    kOpenFilters,
    kExportFilters,
    "时钟1",
    "服务器1",
};

// The tabOrder values 1 to 6 go on to the buttons' 7 and 8, so Tab walks the fields from top to
// bottom and then reaches 确定 and 取消.
constexpr DialogFieldDesign kPacingFields[] = {
    {SettingField::ShortestPause,
     "最短等待秒数",
     texts::kSettingShortestPause,
     {12, 14, 100, 20},
     {120, 12, 80, 24},
     1},
    {SettingField::LongestPause,
     "最长等待秒数",
     texts::kSettingLongestPause,
     {12, 46, 100, 20},
     {120, 44, 80, 24},
     2},
    {SettingField::WorkingHours,
     "工作时段",
     texts::kSettingWorkingHours,
     {12, 78, 100, 20},
     {120, 76, 276, 24},
     3},
    {SettingField::DailyCap,
     "每天最多拨打",
     texts::kSettingDailyCap,
     {12, 134, 100, 20},
     {120, 132, 80, 24},
     4},
    {SettingField::HangUpAfter,
     "无人接听挂断秒数",
     texts::kSettingHangUpAfter,
     {12, 166, 100, 20},
     {120, 164, 80, 24},
     5},
    // A check box: its edit rect is the box, the label before it names it.
    {SettingField::SeveralPhones,
     "多部手机同时拨号",
     texts::kSettingSeveralPhones,
     {12, 198, 100, 20},
     {120, 196, 20, 24},
     6},
};

// The working-hours hint sits just under its edit (top 102, edit bottom 76+24=100). The daily-cap
// hint sits beside its edit (left 208, edit right 120+80=200).
constexpr DialogHintDesign kPacingHints[] = {
    {texts::kWorkingHoursHint, {120, 102, 276, 20}},
    {texts::kDailyCapHint, {208, 134, 112, 20}},
};

constexpr DialogButtonDesign kPacingButtons[] = {
    {DialogButtonRole::Accept, "确定", texts::kOkButtonCaption, {226, 236, 80, 28}, 7},
    {DialogButtonRole::Cancel, "取消", texts::kCancelButtonCaption, {316, 236, 80, 28}, 8},
};

constexpr SettingsDialogDesign kPacingDialog = {
    "拨号设置", texts::kPacingDialogCaption, 412, 312, kPacingFields, kPacingHints, kPacingButtons,
    "拨号设置", texts::kMenuPacingCaption,
};

constexpr PhoneListDesign::Column kPhoneListColumns[] = {
    {texts::kPhoneListPhone, 120}, {texts::kPhoneListState, 90},    {texts::kPhoneListRow, 170},
    {texts::kPhoneListDials, 70},  {texts::kPhoneListWaiting, 170},
};

constexpr PhoneListDesign kPhoneList = {"手机列表", texts::kPhoneListCaption, 660, 260,
                                        kPhoneListColumns};

}  // namespace

// Each accessor returns a reference to a constexpr object at namespace scope, which stays valid
// for the whole run.
const WindowDesign& MainWindowDesign() { return kMainWindow; }

const PhoneListDesign& PhoneListWindowDesign() { return kPhoneList; }

const SettingsDialogDesign& PacingDialogDesign() { return kPacingDialog; }

// Returns the label of the first matching key. With the current table, that is the digit's own
// value.
int LabelOfListKey(char key) {
  for (const ListKeyDesign& design : kListKeys)
    if (design.key == key) return design.label;
  return -1;
}

// All thirteen roles appear in kControls, so each role finds its entry and the final return is not
// reached for them.
int ControlIndex(ControlRole role) {
  for (std::size_t i = 0; i < std::size(kControls); ++i)
    if (kControls[i].role == role) return static_cast<int>(i);
  return 0;
}

const ControlDesign& ControlOf(ControlRole role) { return kControls[ControlIndex(role)]; }

// Worked cases: "*.xlsx" gives "xlsx", and "*.*" gives empty because of the '*' left over.
// "*.txt;*.xlsx;*.csv" gives empty because of the ';', and "*" gives empty because it lacks "*.".
// The result views the filter's own pattern.
std::string_view DefaultExtension(const FileFilter& filter) {
  std::string_view pattern = filter.pattern;
  if (!pattern.starts_with("*.")) return {};
  pattern.remove_prefix(2);
  if (pattern.empty() || pattern.find_first_of("*?;") != std::string_view::npos) return {};
  return pattern;
}

// An empty path, as from a cancelled dialog, stays empty. "results" under the xlsx filter becomes
// "results.xlsx", while "results.csv" is left as it is.
std::filesystem::path WithDefaultExtension(std::filesystem::path path, const FileFilter& filter) {
  const std::string_view extension = DefaultExtension(filter);
  if (path.empty() || extension.empty() || path.has_extension()) return path;
  path += "." + std::string(extension);
  return path;
}

}  // namespace dialer

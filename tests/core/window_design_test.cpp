// The window's design tables: what both front ends rely on when they build
// the window from them.
#include "core/program/window_design.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text/fixed_texts.h"

namespace dialer {
namespace window_design_test {

TEST(WindowDesignTest, EveryRoleOnceAndTheTabOrderIsTheCreationOrder) {
  const WindowDesign& design = MainWindowDesign();
  std::set<ControlRole> roles;
  std::set<std::string_view> names;
  int lastTab = 0;
  for (const ControlDesign& control : design.controls) {
    EXPECT_TRUE(roles.insert(control.role).second) << control.name;
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
    EXPECT_EQ(&ControlOf(control.role), &control) << control.name;
    // The Windows window tabs in creation order; the table must say the same.
    if (control.tabOrder > 0) {
      EXPECT_EQ(control.tabOrder, lastTab + 1) << control.name;
      lastTab = control.tabOrder;
    }
    // Labels take no focus; everything else does.
    EXPECT_EQ(control.tabOrder == 0, control.kind == ControlKind::Label) << control.name;
    EXPECT_GE(control.rect.left, 0);
    EXPECT_LE(control.rect.left + control.rect.width, design.outerWidth) << control.name;
    EXPECT_LE(control.rect.top + control.rect.height, design.outerHeight) << control.name;
  }
  EXPECT_EQ(roles.size(), 13u);
  EXPECT_GT(ControlOf(design.firstFocus).tabOrder, 0);
  // The front ends make each label name its control; a label it is.
  for (const ControlLabel& label : design.labels) {
    EXPECT_EQ(ControlOf(label.label).kind, ControlKind::Label);
    EXPECT_EQ(ControlOf(label.control).kind, ControlKind::Edit);
  }
  EXPECT_FALSE(design.listName.empty());
  EXPECT_EQ(design.columns.size(), static_cast<std::size_t>(kColumnCount));
}

// The keys typed on the list: 1 to 9 write their label, 0 clears, nothing
// else is taken from the list's own keys.
TEST(WindowDesignTest, ListKeysAreTheDigits) {
  for (char key = '0'; key <= '9'; ++key) EXPECT_EQ(LabelOfListKey(key), key - '0') << key;
  for (char key : {'a', ' ', '+', '\r', '\x1B'}) EXPECT_EQ(LabelOfListKey(key), -1) << int(key);
}

TEST(WindowDesignTest, MenuItemsGiveTheirCommands) {
  struct Case {
    MenuCommand command;
    std::string_view caption;
    bool needsRow;
  };
  const Case cases[] = {
      {MenuCommand::Mark, texts::kMenuMarkCaption, false},
      {MenuCommand::Copy, texts::kMenuCopyCaption, false},
      {MenuCommand::StartHere, texts::kMenuStartHereCaption, true},
      {MenuCommand::Export, texts::kMenuExportCaption, false},
      {MenuCommand::RedialLabel, texts::kMenuRedialLabelCaption, true},
      {MenuCommand::DoNotCall, texts::kMenuDoNotCallCaption, true},
      {MenuCommand::PacingSettings, texts::kMenuPacingCaption, false},
      {MenuCommand::PhoneList, texts::kMenuPhoneListCaption, false},
  };
  const auto items = MainWindowDesign().menuItems;
  ASSERT_EQ(items.size(), std::size(cases));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].command, cases[i].command) << i;
    EXPECT_EQ(items[i].caption, cases[i].caption) << i;
    EXPECT_EQ(items[i].needsRow, cases[i].needsRow) << i;
  }
}

TEST(WindowDesignTest, DefaultExtensionOfAFilter) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"*.xlsx", "xlsx"}, {"*.txt", "txt"}, {"*.*", ""},   {"*", ""},
      {"", ""},           {"*.", ""},       {"a.csv", ""}, {"*.csv;*.txt", ""},
  };
  for (const auto& [pattern, extension] : cases)
    EXPECT_EQ(DefaultExtension(FileFilter{"x", pattern}), extension) << pattern;
}

TEST(WindowDesignTest, ANameSavedWithoutExtensionGetsTheFiltersOne) {
  const FileFilter xlsx{"x", "*.xlsx"};
  const FileFilter any{"x", "*"};
  struct Case {
    const char* typed;
    const FileFilter& filter;
    const char* saved;
  };
  const Case cases[] = {
      {"d/results", xlsx, "d/results.xlsx"},     {"d/results.xlsx", xlsx, "d/results.xlsx"},
      {"d/results.csv", xlsx, "d/results.csv"},  {"d/results", any, "d/results"},
      {"d.x/results", xlsx, "d.x/results.xlsx"}, {"", xlsx, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithDefaultExtension(c.typed, c.filter), std::filesystem::path(c.saved)) << c.typed;
}

// How wide a caption shows in the dialogs' font (9 points at 96 dpi, as the
// walks' screenshots measure it on both programs): 12 pixels a Chinese
// character, up to 7 a digit or Latin letter. A text wider than its control
// is cut off.
int CaptionWidth(std::string_view gbk) {
  int width = 0;
  for (const char c : gbk) width += static_cast<unsigned char>(c) < 0x80 ? 7 : 6;
  return width;
}

// The pacing dialog: one field per setting, named as the settings name it
// (the box for a bad field uses that name), the Tab order through the fields
// then the buttons, everything inside the dialog, every caption whole.
TEST(WindowDesignTest, PacingDialogHasAFieldForEverySetting) {
  const SettingsDialogDesign& dialog = PacingDialogDesign();
  ASSERT_EQ(dialog.fields.size(), SettingKeys().size());
  int tab = 0;
  const auto inside = [&](const DesignRect& rect) {
    // The frame and the title bar take 16 and 39 design pixels on Windows 10.
    return rect.left >= 0 && rect.top >= 0 && rect.left + rect.width <= dialog.outerWidth - 16 &&
           rect.top + rect.height <= dialog.outerHeight - 39;
  };
  for (std::size_t i = 0; i < dialog.fields.size(); ++i) {
    const DialogFieldDesign& field = dialog.fields[i];
    EXPECT_EQ(field.field, SettingKeys()[i].field);
    EXPECT_EQ(field.caption, KeyOf(field.field).name);
    EXPECT_EQ(field.tabOrder, ++tab);
    EXPECT_TRUE(inside(field.labelRect) && inside(field.editRect)) << field.name;
    EXPECT_LE(CaptionWidth(field.caption), field.labelRect.width) << field.name;
    EXPECT_LE(field.labelRect.left + field.labelRect.width, field.editRect.left) << field.name;
  }
  for (const DialogHintDesign& hint : dialog.hints) {
    EXPECT_TRUE(inside(hint.rect));
    EXPECT_LE(CaptionWidth(hint.caption), hint.rect.width)
        << hint.rect.left << ',' << hint.rect.top;
  }
  ASSERT_EQ(dialog.buttons.size(), 2u);
  EXPECT_EQ(dialog.buttons[0].role, DialogButtonRole::Accept);
  EXPECT_EQ(dialog.buttons[0].caption, texts::kOkButtonCaption);
  EXPECT_EQ(dialog.buttons[1].role, DialogButtonRole::Cancel);
  EXPECT_EQ(dialog.buttons[1].caption, texts::kCancelButtonCaption);
  for (const DialogButtonDesign& button : dialog.buttons) {
    EXPECT_EQ(button.tabOrder, ++tab);
    EXPECT_TRUE(inside(button.rect)) << button.name;
  }
  EXPECT_EQ(dialog.menuItemCaption, texts::kMenuPacingCaption);
}

}  // namespace window_design_test
}  // namespace dialer

// A row's columns, in one place: their order, captions and widths, and what
// the journal and the export hold of each. The list (both front ends), the
// journal and the export read this table; nothing else numbers the columns.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/text/fixed_texts.h"

namespace dialer {

enum Column : int {
  SerialColumn = 0,
  NumberColumn = 1,
  StatusColumn = 2,
  MarkColumn = 3,
  NameColumn = 4,
  RemarkColumn = 5,
  PhoneColumn = 6,
};

inline constexpr int kColumnCount = 7;

enum class ColumnAlignment { Left, Center };

// Where the journal finds a cell again after the program's end.
enum class JournalHolds : std::uint8_t {
  Import,      // from the import's own text (the serial and the number worked out from it)
  Cell,        // each text written into the cell (状态, 标注)
  TableTexts,  // from the table texts kept with the import; a later write as a cell
};

struct ColumnSchema {
  Column column;
  std::string_view caption;  // GBK
  int width;                 // design pixels
  ColumnAlignment alignment;
  JournalHolds journal;
  // The column of the results export that holds it (the call times sit
  // between 标注 and 姓名, where they were before names came).
  int exportColumn;
};

inline constexpr std::array<ColumnSchema, kColumnCount> kRowSchema = {{
    {SerialColumn, texts::kHeaderSerial, 40, ColumnAlignment::Left, JournalHolds::Import, 0},
    {NumberColumn, texts::kHeaderNumber, 100, ColumnAlignment::Center, JournalHolds::Import, 1},
    {StatusColumn, texts::kHeaderStatus, 45, ColumnAlignment::Center, JournalHolds::Cell, 2},
    // 标注 holds an outcome label of up to five characters (OutcomeLabels).
    {MarkColumn, texts::kHeaderMark, 75, ColumnAlignment::Center, JournalHolds::Cell, 3},
    {NameColumn, texts::kHeaderName, 80, ColumnAlignment::Left, JournalHolds::TableTexts, 9},
    {RemarkColumn, texts::kHeaderRemark, 160, ColumnAlignment::Left, JournalHolds::TableTexts, 10},
    // 手机: the address (or adb serial) of the phone that dialled the row last.
    {PhoneColumn, texts::kHeaderPhone, 100, ColumnAlignment::Left, JournalHolds::Cell, 11},
}};

// The columns an import fills from a table beside its number: name, remark.
inline constexpr int kTableTextColumns = 2;
constexpr bool IsTableTextColumn(int column) {
  return column == NameColumn || column == RemarkColumn;
}

}  // namespace dialer

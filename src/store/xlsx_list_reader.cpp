/*
 * Reads an .xlsx workbook (a zip of XML parts) as a list of rows for a table sink. Recognise looks
 * only at the first bytes and names to sort a file into table, encrypted table or not a table.
 * Read parses, in order, the workbook part for its sheets, the workbook relationships to turn each
 * sheet's id into a part name, and the shared strings into one pool. It then streams each
 * worksheet through a SheetPart. The SheetPart hands every row, with gaps filled as empty rows, to
 * a RowTaker, which samples rows for the chooser and then forwards them. The first sheet the
 * chooser takes ends the read, and every size is bounded by the XlsxLimits passed in.
 */
#include "store/xlsx_list_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "store/xml_part.h"
#include "store/zip_parts.h"

namespace dialer {
namespace store {
namespace {

// Whole numbers with more significant digits than this are marked rounded rather than kept as
// exact digit strings, since a double holds about 15 decimal digits exactly.
constexpr std::size_t kMaxExactDigits = 15;
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A missing attribute becomes an empty view, so callers can compare it or build a std::string from
// it without a null check.
std::string_view View(const XML_Char* text) { return text == nullptr ? "" : text; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A relationship's target as a part name: relative to the folder of the part
// that holds the relationships, or from the package's root with a slash.
std::string ResolvePart(std::string_view folder, std::string_view target) {
  // Examples: folder "xl" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml";
  // "/xl/a.xml" gives "xl/a.xml"; "../docProps/a.xml" gives "xl/../docProps/a.xml", which
  // collapses to "docProps/a.xml".
  std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(folder) + "/" + std::string(target);
  std::vector<std::string> segments;
  std::size_t at = 0;
  // The bound is <= so that the segment after the last slash is handled; find's npos is clamped to
  // the size, and the empty segment at the very end is dropped.
  while (at <= joined.size()) {
    const std::size_t slash = std::min(joined.find('/', at), joined.size());
    const std::string segment = joined.substr(at, slash - at);
    if (segment == "..") {
      // A ".." at the root is dropped, so a target can never climb above the package's root.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = slash + 1;
  }
  std::string part;
  for (const std::string& segment : segments) part += (part.empty() ? "" : "/") + segment;
  return part;
}

// 0 for "A", 26 for "AA"; the row digits after the letters are not looked at.
// Past the limit or with no letter: npos.
std::size_t ColumnIndex(std::string_view reference, std::size_t columns) {
  // Example "AB12": A gives 1, then B gives 1*26+2 = 28, and '1' stops the loop, so the result is
  // 27. The index is checked against the limit at each letter, and four letters are refused, so
  // the sum cannot overflow; lowercase letters count as uppercase.
  std::size_t index = 0;
  std::size_t letters = 0;
  for (char c : reference) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    index = index * 26 + static_cast<std::size_t>(c - 'A' + 1);
    if (++letters > 3 || index > columns) return std::string_view::npos;
  }
  return letters == 0 ? std::string_view::npos : index - 1;
}

// Succeeds only when the whole text is digits that fit in 64 bits, so "", "12x" and "-1" all fail.
bool ParseCount(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// xl/_rels/workbook.xml.rels: which part each sheet is, and where the
// shared strings are.
class RelationshipsPart final : public XmlPart {
 public:
  struct Relationship {
    std::string id;
    std::string part;
    std::string type;
  };
  explicit RelationshipsPart(std::string name) : XmlPart(std::move(name)) {}
  const std::vector<Relationship>& Relationships() const { return relationships_; }

 private:
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name != "Relationship") return;
    // External targets point outside the package and can never be a part to read.
    if (View(Attribute(attributes, "TargetMode")) == "External") return;
    if (relationships_.size() >= 100000)
      return Fail(TableError::kTooLarge, "too many relationships");
    // Targets are resolved against "xl", the folder of the only relationships part Read loads.
    relationships_.push_back({std::string(View(Attribute(attributes, "Id"))),
                              ResolvePart("xl", View(Attribute(attributes, "Target"))),
                              std::string(View(Attribute(attributes, "Type")))});
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

  std::vector<Relationship> relationships_;
};

// xl/workbook.xml: the sheets in their order.
class WorkbookPart final : public XmlPart {
 public:
  struct Sheet {
    std::string name;
    std::string relationship;
  };
  WorkbookPart() : XmlPart(std::string(kWorkbookPart)) {}
  const std::vector<Sheet>& Sheets() const { return sheets_; }

 private:
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name != "sheet") return;
    if (sheets_.size() >= 100000) return Fail(TableError::kTooLarge, "too many sheets");
    // The sheet's relationship id is what Read matches against a Relationship's id to find its
    // worksheet part.
    sheets_.push_back({std::string(View(Attribute(attributes, "name"))),
                       std::string(View(Attribute(attributes, "id", true)))});
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

  std::vector<Sheet> sheets_;
};

// The text of a string item (<si>) or an inline string (<is>): its <t>, or
// its runs' <t> joined, without the phonetic guide (<rPh>), which Excel does
// not show in the cell.
class StringItem {
 public:
  // Called at each <si> or <is>, so state from a previous item that ended badly cannot carry over.
  void Begin() {
    collecting_ = false;
    inPhonetic_ = false;
  }
  // Text is collected for each <t> outside a phonetic run; several runs' <t> texts are appended in
  // turn, which joins them.
  void Start(std::string_view name) {
    if (name == "rPh") inPhonetic_ = true;
    if (name == "t" && !inPhonetic_) collecting_ = true;
  }
  void End(std::string_view name) {
    if (name == "rPh") inPhonetic_ = false;
    if (name == "t") collecting_ = false;
  }
  bool Collecting() const { return collecting_; }

 private:
  bool collecting_ = false;
  bool inPhonetic_ = false;
};

// xl/sharedStrings.xml, kept whole (cells refer to it by index) in one pool.
class SharedStringsPart final : public XmlPart {
 public:
  // ends_ starts with 0 so that string i spans pool_[ends_[i], ends_[i+1]); for "ab", "" and "c"
  // the pool is "abc" and ends_ is {0,2,2,3}.
  SharedStringsPart(std::string name, const XlsxLimits& limits)
      : XmlPart(std::move(name)), limits_(limits) {
    ends_.push_back(0);
  }
  std::size_t Count() const { return ends_.size() - 1; }
  std::string_view At(std::size_t index) const {
    return std::string_view(pool_).substr(ends_[index], ends_[index + 1] - ends_[index]);
  }

 private:
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name == "sst") {
      // The count is a hint only: a file may claim anything.
      std::uint64_t count = 0;
      // The reservation is capped at 2^20 entries, so a huge claimed count cannot force a huge
      // allocation.
      if (ParseCount(View(Attribute(attributes, "uniqueCount")), count))
        ends_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 1 << 20)) + 1);
    } else if (name == "si") {
      inItem_ = true;
      item_.Begin();
    } else if (inItem_) {
      item_.Start(name);
    }
  }
  void End(std::string_view name) override {
    if (name == "si" && inItem_) {
      inItem_ = false;
      // The count is checked before the item's end is pushed, so the pool never holds more than
      // limits_.sharedStrings strings.
      if (Count() >= limits_.sharedStrings)
        return Fail(TableError::kTooLarge,
                    "more than " + std::to_string(limits_.sharedStrings) + " strings");
      ends_.push_back(pool_.size());
    } else if (inItem_) {
      item_.End(name);
    }
  }
  void Text(std::string_view text) override {
    if (!inItem_ || !item_.Collecting()) return;
    // The whole pool is bounded here, and the current item by the next check: pool_.size() minus
    // ends_.back() is the bytes it has so far.
    if (pool_.size() + text.size() > limits_.sharedStringBytes)
      return Fail(TableError::kTooLarge,
                  "more than " + std::to_string(limits_.sharedStringBytes) + " bytes");
    if (pool_.size() + text.size() - ends_.back() > limits_.cellBytes)
      return Fail(TableError::kTooLarge, "a string past a cell's size");
    pool_.append(text);
  }

  const XlsxLimits& limits_;
  std::string pool_;
  std::vector<std::size_t> ends_;
  bool inItem_ = false;
  StringItem item_;
};

// Where a sheet's rows go: first a sample for the chooser, then, when it
// takes the sheet, the sample and every row after it to the sink.
class RowTaker {
 public:
  RowTaker(const SheetChooser& choose, TableSink& sink) : choose_(choose), sink_(sink) {}

  // False when the chooser passed the sheet over or the sink stopped.
  bool Take(HeldRow& row) {
    // Once the chooser has decided, rows skip the sample and go straight to the sink.
    if (decided_) return Hand(row);
    sample_.push_back(std::move(row));
    // While sampling this returns true; the kSampledRows-th row triggers Decide, whose false ends
    // the sheet's parse.
    return sample_.size() < kSampledRows || Decide();
  }
  // At the sheet's end: whether the sheet was taken.
  bool Decide() {
    if (decided_) return taken_;
    decided_ = true;
    // When called from Read at a sheet's end, the chooser may see fewer than kSampledRows rows.
    taken_ = choose_(std::span<const HeldRow>(sample_));
    if (taken_)
      for (const HeldRow& row : sample_)
        if (!Hand(row)) break;
    // The sample is dropped whether or not the sheet was taken, freeing its rows.
    sample_ = {};
    // Repeated calls return taken_ alone, so Read's call after the parse only reports the decision
    // already made.
    return taken_ && !stopped_;
  }
  bool Taken() const { return taken_; }
  bool Stopped() const { return stopped_; }

 private:
  bool Hand(const HeldRow& row) {
    if (stopped_) return false;
    cells_.clear();
    // cells_ is reused from row to row to avoid an allocation per row; stopped_ stays set once the
    // sink refuses.
    for (const HeldCell& cell : row) cells_.push_back({cell.text, cell.kind});
    stopped_ = !sink_.Row(cells_);
    return !stopped_;
  }

  const SheetChooser& choose_;
  TableSink& sink_;
  std::vector<HeldRow> sample_;
  std::vector<TableCell> cells_;
  bool decided_ = false;
  bool taken_ = false;
  bool stopped_ = false;
};

// A worksheet, row by row. Rows and cells the file leaves out (it writes only
// those that hold something) come as empty ones, so that a row's place and a
// cell's column are the ones the user sees.
class SheetPart final : public XmlPart {
 public:
  SheetPart(std::string name, const XlsxLimits& limits, const SharedStringsPart* strings,
            RowTaker& taker)
      : XmlPart(std::move(name)), limits_(limits), strings_(strings), taker_(taker) {}
  std::size_t Rows() const { return rows_; }

 private:
  void Start(std::string_view name, const XML_Char** attributes) override {
    if (name == "row") {
      std::uint64_t number = 0;
      // A row number that is missing, unparsable or not past the last row becomes the next row, so
      // row numbers only rise.
      if (!ParseCount(View(Attribute(attributes, "r")), number) || number <= rows_)
        number = rows_ + 1;
      if (number > limits_.rows)
        return Fail(TableError::kTooManyRows,
                    "more than " + std::to_string(limits_.rows) + " rows");
      // Gaps become empty rows: with rows_ at 3 and r="7", rows 4, 5 and 6 are delivered empty
      // before row 7 starts.
      while (rows_ + 1 < number)
        if (!Deliver()) return;
      inRow_ = true;
      row_.clear();
      // npos marks "no cell yet", so a first cell without a reference gets npos + 1, which wraps
      // to column 0.
      column_ = std::string_view::npos;
    } else if (name == "c" && inRow_) {
      const std::string_view reference = View(Attribute(attributes, "r"));
      std::size_t column =
          reference.empty() ? column_ + 1 : ColumnIndex(reference, limits_.columns);
      if (column == std::string_view::npos || column >= limits_.columns)
        return Fail(TableError::kDamaged, "a cell past the last column");
      // A cell at or before the previous one is moved just past it, so columns strictly rise: B
      // then A places the second cell in C.
      if (column_ != std::string_view::npos && column <= column_) column = column_ + 1;
      column_ = column;
      type_ = View(Attribute(attributes, "t"));
      text_.clear();
      inCell_ = true;
      inValue_ = false;
      inInline_ = false;
    } else if (inCell_) {
      // Only <v> and an inline string's <t> feed text_; a formula's <f> text is ignored.
      if (name == "v") {
        inValue_ = true;
      } else if (name == "is") {
        inInline_ = true;
        item_.Begin();
      } else if (inInline_) {
        item_.Start(name);
      }
    }
  }

  void End(std::string_view name) override {
    if (name == "row" && inRow_) {
      inRow_ = false;
      Deliver();
    } else if (name == "c" && inCell_) {
      inCell_ = false;
      Place();
    } else if (inCell_) {
      if (name == "v") inValue_ = false;
      if (name == "is") inInline_ = false;
      // "is" has already cleared inInline_ above, so only elements inside the inline string reach
      // item_.End.
      if (inInline_) item_.End(name);
    }
  }

  void Text(std::string_view text) override {
    // Text is bounded per cell, across all the pieces the parser delivers for it.
    if (!inCell_ || !(inValue_ || (inInline_ && item_.Collecting()))) return;
    if (text_.size() + text.size() > limits_.cellBytes)
      return Fail(TableError::kTooLarge, "a cell past a cell's size");
    text_.append(text);
  }

  void Place() {
    HeldCell cell;
    // A shared-string cell holds an index into the pool; a missing pool or an index past its end
    // counts as damage.
    if (type_ == "s") {
      std::uint64_t index = 0;
      if (strings_ == nullptr || !ParseCount(text_, index) || index >= strings_->Count())
        return Fail(TableError::kDamaged, "a shared string that is not there");
      cell.text = strings_->At(static_cast<std::size_t>(index));
      cell.kind = CellKind::kText;
    } else if (type_ == "b") {
      // Booleans become TRUE or FALSE; any other value is kept as written.
      cell.text = text_ == "1" ? "TRUE" : text_ == "0" ? "FALSE" : text_;
      cell.kind = CellKind::kText;
    } else if (type_.empty() || type_ == "n") {
      // An empty number text leaves the cell empty, so it is not stored.
      if (!text_.empty()) cell = XlsxNumberCell(text_);
    } else {
      // str (a formula's text), inlineStr, e (an error such as #N/A), d (a date)
      cell.text = text_;
      cell.kind = CellKind::kText;
    }
    // Empty cells are not stored, so a row only grows up to its last cell that holds something.
    if (cell.text.empty()) return;
    // Slots count the gaps too: with row_ of size 2 and column_ 4, three slots are used. Comparing
    // against the limit minus the slots used so far keeps the sum from overflowing, since cells_
    // never passes the limit.
    if (column_ + 1 - row_.size() > limits_.cells - cells_)
      return Fail(TableError::kTooLarge, "more than " + std::to_string(limits_.cells) + " cells");
    cells_ += column_ + 1 - row_.size();
    row_.resize(column_ + 1);
    row_[column_] = std::move(cell);
  }

  // rows_ grows before the hand-off, so Rows() counts gap rows as well; on refusal the part is
  // ended early, and false stops the gap loop.
  bool Deliver() {
    ++rows_;
    if (!taker_.Take(row_)) {
      EndEarly();
      return false;
    }
    row_.clear();
    return true;
  }

  const XlsxLimits& limits_;
  const SharedStringsPart* strings_;
  RowTaker& taker_;
  HeldRow row_;
  std::size_t rows_ = 0;
  // Counts cell slots across the whole sheet, not per row.
  std::uint64_t cells_ = 0;
  std::size_t column_ = std::string_view::npos;
  std::string type_;
  std::string text_;
  bool inRow_ = false;
  bool inCell_ = false;
  bool inValue_ = false;
  bool inInline_ = false;
  StringItem item_;
};

// `inflated` is told of each piece before it is parsed.
PartFailure ReadPart(ZipParts& zip, XmlPart& part, const std::string& name,
                     const std::stop_token& stop,
                     const std::function<void(std::string_view)>& inflated = {}) {
  // Each inflated piece is passed to inflated before the parser sees it; a zip failure is returned
  // before any parse failure.
  PartFailure read = zip.Read(
      name,
      [&part, &inflated](std::string_view bytes) {
        if (inflated) inflated(bytes);
        return part.Feed(bytes);
      },
      stop);
  if (read.failure != TableError::kNone) return read;
  // A part that ended itself, as a sheet does when its rows are refused, is not finished;
  // otherwise Finish completes the parse and its failure, if any, is returned.
  if (part.Ended()) return {};
  part.Finish();
  return part.Failure();
}

// An OLE compound file: how Office stores a workbook it encrypted (and how
// the old .xls format is stored).
constexpr std::array<unsigned char, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0,
                                                        0xA1, 0xB1, 0x1A, 0xE1};

enum class Signature { Zip, CompoundFile, Other };

// The first bytes, and whether the file's first 64 KiB (its first local
// headers) name the workbook part.
Signature ReadSignature(std::FILE* file, bool& namesWorkbook, bool& namesEncryptedPackage) {
  // Reads at most 64 KiB, and less from a short file. The workbook name shows up there in a zip's
  // uncompressed local headers, and the encrypted stream's name is written with a zero byte after
  // each letter.
  std::vector<char> head(std::size_t{1} << 16);
  const std::size_t got = std::fread(head.data(), 1, head.size(), file);
  const std::string_view bytes(head.data(), got);
  namesWorkbook = bytes.find(kWorkbookPart) != std::string_view::npos;
  static constexpr char kEncryptedPackage[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
  namesEncryptedPackage =
      bytes.find(std::string_view(kEncryptedPackage, sizeof kEncryptedPackage - 1)) !=
      std::string_view::npos;
  // Rewound so the zip reader that takes the file next starts at its first byte.
  std::rewind(file);
  if (bytes.starts_with("PK\x03\x04")) return Signature::Zip;
  // The length is checked first so that memcmp never reads past what was read.
  if (got >= kCompoundFile.size() && std::memcmp(head.data(), kCompoundFile.data(), 8) == 0)
    return Signature::CompoundFile;
  return Signature::Other;
}

bool NamedXlsx(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Only ASCII letters are lowered, so ".XLSX" matches as well.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return extension == ".xlsx";
}

}  // namespace

// Examples: "1.5E3" gives digits "15" with exponent -1+3 = 2, so "1500"; "12.0" drops its trailing
// zero to give "12"; "0.25" is rounded; "1e20" is rounded, since 21 digits exceed the limit; "-0"
// gives "0"; "1e" and "abc" become text.
HeldCell XlsxNumberCell(std::string_view written) {
  const auto asText = [written] { return HeldCell{std::string(written), CellKind::kText}; };
  std::size_t at = 0;
  const bool negative = at < written.size() && written[at] == '-';
  if (at < written.size() && (written[at] == '-' || written[at] == '+')) ++at;
  std::string digits;
  long long exponent = 0;
  std::size_t mantissaDigits = 0;
  for (; at < written.size() && IsDigit(written[at]); ++at, ++mantissaDigits) digits += written[at];
  if (at < written.size() && written[at] == '.') {
    for (++at; at < written.size() && IsDigit(written[at]); ++at, ++mantissaDigits) {
      digits += written[at];
      --exponent;
    }
  }
  // At least one digit is needed, before or after the point; ".5" passes, while "." or "-" stays
  // text.
  if (mantissaDigits == 0) return asText();
  if (at < written.size() && (written[at] == 'e' || written[at] == 'E')) {
    ++at;
    const bool negativeExponent = at < written.size() && written[at] == '-';
    if (at < written.size() && (written[at] == '-' || written[at] == '+')) ++at;
    long long power = 0;
    const std::size_t from = at;
    for (; at < written.size() && IsDigit(written[at]); ++at)
      power = std::min<long long>(power * 10 + (written[at] - '0'), 100000);
    if (at == from) return asText();
    exponent += negativeExponent ? -power : power;
  }
  // Anything after the number, such as a space or a unit, makes the cell text.
  if (at != written.size()) return asText();

  const HeldCell rounded{std::string(written), CellKind::kRoundedNumber};
  // Leading zeros go, so "007" becomes "7"; a text of all zeros leaves nothing and becomes "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return {"0", CellKind::kNumber};
  // A fraction that is not all zeros cannot be a whole number.
  while (exponent < 0) {
    if (digits.back() != '0') return rounded;
    digits.pop_back();
    ++exponent;
  }
  // The exponent is zero or more here, so the cast is exact.
  if (digits.size() + static_cast<std::size_t>(exponent) > kMaxExactDigits) return rounded;
  digits.append(static_cast<std::size_t>(exponent), '0');
  return {negative ? "-" + digits : digits, CellKind::kNumber};
}

}  // namespace store

TableFileKind XlsxListReader::Recognise(const std::filesystem::path& path, const FileOpener& open) {
  FileHandle file = open(path);
  if (!file) return TableFileKind::NotTable;
  bool namesWorkbook = false;
  bool namesEncryptedPackage = false;
  const store::Signature signature =
      store::ReadSignature(file.get(), namesWorkbook, namesEncryptedPackage);
  // A compound file counts as an encrypted workbook only by its stream name or an .xlsx name, so
  // an old .xls is not a table.
  if (signature == store::Signature::CompoundFile)
    return namesEncryptedPackage || store::NamedXlsx(path) ? TableFileKind::EncryptedTable
                                                           : TableFileKind::NotTable;
  if (signature != store::Signature::Zip) return TableFileKind::NotTable;
  // A zip that cannot be opened whole is still taken when it looks like a
  // workbook, so that reading it says it is damaged.
  if (namesWorkbook || store::NamedXlsx(path)) return TableFileKind::Table;
  store::ZipParts zip(std::move(file), limits_);
  return zip.Opened() && zip.Has(std::string(store::kWorkbookPart)) ? TableFileKind::Table
                                                                    : TableFileKind::NotTable;
}

TableFileOutcome XlsxListReader::Read(const std::filesystem::path& path, const FileOpener& open,
                                      const SheetChooser& choose, TableSink& sink,
                                      std::stop_token stop) {
  using store::PartFailure;
  TableFileOutcome outcome;
  // Copies a failure into the outcome and returns it, so each early return carries its error and
  // detail.
  const auto failed = [&outcome](const PartFailure& failure) {
    outcome.failure = failure.failure;
    outcome.detail = failure.detail;
    return outcome;
  };
  FileHandle file = open(path);
  if (!file) return failed({TableError::kCannotOpen, "cannot be opened"});
  bool namesWorkbook = false;
  bool namesEncryptedPackage = false;
  // Other signatures than a compound file go on, and a zip directory that cannot be read reports
  // them as damaged.
  if (store::ReadSignature(file.get(), namesWorkbook, namesEncryptedPackage) ==
      store::Signature::CompoundFile)
    return failed({TableError::kEncrypted, "an OLE compound file, not a zip"});

  store::ZipParts zip(std::move(file), limits_);
  if (!zip.Opened()) return failed({TableError::kDamaged, "no readable zip directory"});
  if (zip.TooManyEntries())
    return failed({TableError::kTooLarge,
                   "more than " + std::to_string(limits_.zipEntries) + " zip entries"});

  store::WorkbookPart workbook;
  if (PartFailure read = ReadPart(zip, workbook, std::string(store::kWorkbookPart), stop);
      read.failure != TableError::kNone)
    return failed(read);
  const std::string relsName = "xl/_rels/workbook.xml.rels";
  store::RelationshipsPart rels(relsName);
  if (PartFailure read = ReadPart(zip, rels, relsName, stop); read.failure != TableError::kNone)
    return failed(read);

  // Returns the first relationship that matches, or null.
  const auto related =
      [&rels](const auto& matches) -> const store::RelationshipsPart::Relationship* {
    for (const auto& relationship : rels.Relationships())
      if (matches(relationship)) return &relationship;
    return nullptr;
  };
  std::unique_ptr<store::SharedStringsPart> strings;
  const auto* stringsRelationship =
      related([](const auto& r) { return store::EndsWith(r.type, "/sharedStrings"); });
  // With no relationship of the shared-strings type, the usual part name is tried instead.
  const std::string stringsName =
      stringsRelationship != nullptr ? stringsRelationship->part : "xl/sharedStrings.xml";
  // With no strings part, strings stays null and any cell of type "s" fails as damaged.
  if (zip.Has(stringsName)) {
    strings = std::make_unique<store::SharedStringsPart>(stringsName, limits_);
    if (PartFailure read = ReadPart(zip, *strings, stringsName, stop);
        read.failure != TableError::kNone)
      return failed(read);
  }

  bool sawSheet = false;
  // Sheets are tried in workbook order, and the first the chooser takes ends the read.
  for (const store::WorkbookPart::Sheet& sheet : workbook.Sheets()) {
    // Chart sheets and dialog sheets hold no cells.
    const auto* relationship = related([&sheet](const auto& r) {
      return r.id == sheet.relationship && store::EndsWith(r.type, "/worksheet");
    });
    if (relationship == nullptr) continue;
    store::RowTaker taker(choose, sink);
    store::SheetPart part(relationship->part, limits_, strings.get(), taker);
    // Progress uses the part's declared uncompressed size; a size of 0 reports nothing, and done
    // is clamped to the total.
    const std::uint64_t total = zip.DeclaredSize(relationship->part);
    std::uint64_t done = 0;
    const auto told = [&sink, &done, total](std::string_view bytes) {
      done += bytes.size();
      if (total > 0) sink.Progress(std::min(done, total), total);
    };
    if (PartFailure read = ReadPart(zip, part, relationship->part, stop, told);
        read.failure != TableError::kNone)
      return failed(read);
    if (taker.Stopped()) return failed({TableError::kStopped, {}});
    // Deciding here asks the chooser about sheets shorter than the sample; a sheet taken while
    // sampling just reports taken again.
    if (taker.Decide()) {
      outcome.sheetName = sheet.name;
      outcome.rows = part.Rows();
      return outcome;
    }
    // Marks that a worksheet was read, even though it was passed over.
    sawSheet = true;
  }
  // No sheet taken: the rows are none, and the caller says no number column.
  if (!sawSheet) return failed({TableError::kNoSheet, "no worksheet"});
  return outcome;
}

}  // namespace dialer

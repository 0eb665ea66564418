// Lists kept as tables (.csv by name, workbooks by content): the number, the
// name and the remark of each row, and the boxes that say what was taken or
// why nothing was. A table is read on a worker while the window goes on;
// files that come meanwhile wait their turn, and its rows join the list here,
// on the event thread.
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "core/import/csv_file_reader.h"
#include "core/import/import_texts.h"
#include "core/import/table_import.h"
#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {

// Returns an empty label for a row outside the list. When the name cell is empty, the label is the
// dialing head followed by the number; otherwise it is the head, the name, a space and the number.
Text DialingLabelText(const NumberList& list, int row) {
  if (row < 0 || row >= list.RowCount()) return {};
  const Text name = list.CellText(row, NameColumn);
  const Text number = list.CellText(row, NumberColumn);
  return name.empty() ? ConcatText({texts::kDialingNow, number})
                      : ConcatText({texts::kDialingNow, name, " ", number});
}

// Gives the reader that recognises the file, or nullptr. A null result sends the file down the
// text path in ImportQueued. The reader in tableReader_, when set, is asked first and the CSV
// reader second; both are given an opener so they can look at the content.
TableFileReader* DialerProgram::TableReaderFor(const std::filesystem::path& path) {
  const FileOpener open = [this](const std::filesystem::path& file) {
    return frontEnd_.OpenForReading(file);
  };
  if (tableReader_ != nullptr && tableReader_->Recognise(path, open) != TableFileKind::NotTable)
    return tableReader_;
  // The CSV reader is made once, on first need, and kept for later files.
  if (!csvReader_)
    csvReader_ = std::make_unique<CsvFileReader>(frontEnd_.ConversionsForWorkers().decodePairs);
  if (csvReader_->Recognise(path, open) != TableFileKind::NotTable) return csvReader_.get();
  return nullptr;
}

// Only the last path marks the end of its group. For three paths the entries are false, false,
// true, so the imported rows are checked once, after the third file.
void DialerProgram::QueueImports(const std::vector<std::filesystem::path>& paths) {
  for (std::size_t i = 0; i < paths.size(); ++i)
    imports_.push_back({paths[i], i + 1 == paths.size()});
  ImportQueued();
}

void DialerProgram::ImportQueued() {
  // While a read runs on the worker, importing_ stays set, so files dropped meanwhile only join
  // imports_. The done handlers clear it and call back in.
  if (importing_) return;
  importing_ = true;
  while (!imports_.empty()) {
    currentImport_ = std::move(imports_.front());
    imports_.pop_front();
    // Each file in the order given, each with serials from 1; one check of
    // the files dropped at once after the last of them.
    if (groupFirst_ < 0) groupFirst_ = rows_.RowCount();
    const std::filesystem::path path = currentImport_.path;
    if (TableFileReader* reader = TableReaderFor(path)) {
      // The worker path returns with importing_ still set; OnTableReadDone resumes the loop.
      // Without a worker, the table is read on this thread before going on.
      if (work_ != nullptr) return StartTableRead(path, *reader);
      const WorkerConversions conversions = frontEnd_.ConversionsForWorkers();
      TableRead read = ReadTable(
          path, *reader,
          [this](const std::filesystem::path& file) { return frontEnd_.OpenForReading(file); },
          conversions.utf16ToGbk, nullptr, {});
      TakeTable(path, read);
    } else if (work_ != nullptr && LargeFile(path)) {
      return StartTextRead(path);
    } else {
      ImportTextFile(path);
    }
    // When EndImportGroup reports true, the loop returns with importing_ set and any later files
    // left in imports_.
    if (currentImport_.endsGroup && EndImportGroup()) return;
  }
  importing_ = false;
}

bool DialerProgram::EndImportGroup() {
  // groupFirst_ goes back to -1 whether or not a check runs, so the next file opens a new group.
  const int first = std::exchange(groupFirst_, -1);
  return first >= 0 && CheckImported(first);
}

void DialerProgram::StartTableRead(const std::filesystem::path& path, TableFileReader& reader) {
  // The file is opened here: no other thread asks the front end for anything.
  auto file = std::make_shared<FileHandle>(frontEnd_.OpenForReading(path));
  // The handle is handed over once: the first ask for this path moves it out, and any later ask
  // gets an empty FileHandle. It sits in a shared_ptr so the lambda can be copied.
  const FileOpener open = [file, path](const std::filesystem::path& asked) {
    return asked == path ? std::move(*file) : FileHandle();
  };
  const Utf16ToGbkFunction toGbk = frontEnd_.ConversionsForWorkers().utf16ToGbk;
  // Each read gets its own progress object and number. A progress event still pending for an
  // earlier read then finds the number changed and shows nothing.
  importProgress_ = std::make_shared<ImportProgress>();
  ++importNumber_;
  work_->PostThen(
      [&reader, path, open, toGbk, progress = importProgress_](std::stop_token stop) {
        return std::make_shared<TableRead>(ReadTable(path, reader, open, toGbk, progress, stop));
      },
      [this](WorkOutcome<std::shared_ptr<TableRead>> done) {
        if (!done.result) {
          // A reader that threw read nothing the list can trust.
          auto failed = std::make_shared<TableRead>();
          // Both the summary and the outcome carry the error, so TakeTable refuses the list and
          // shows the cannot-read box, with the worker's error as the detail.
          failed->summary.error = TableError::kCannotOpen;
          failed->outcome.failure = TableError::kCannotOpen;
          failed->outcome.detail = done.error;
          done.result = failed;
        }
        Handle(events::TableReadDone{**done.result});
      });
  // The first percentage appears after progressAfter_, and then every progressEvery_ until the
  // read ends.
  PostImportProgress(progressAfter_);
}

void DialerProgram::StartTextRead(const std::filesystem::path& path) {
  auto file = std::make_shared<FileHandle>(frontEnd_.OpenForReading(path));
  const FileOpener open = [file, path](const std::filesystem::path& asked) {
    return asked == path ? std::move(*file) : FileHandle();
  };
  const Utf16ToGbkFunction toGbk = frontEnd_.ConversionsForWorkers().utf16ToGbk;
  importProgress_ = std::make_shared<ImportProgress>();
  ++importNumber_;
  work_->PostThen(
      [path, open, toGbk, progress = importProgress_](std::stop_token stop) {
        return std::make_shared<TextRead>(ReadText(path, open, toGbk, progress, stop));
      },
      [this, path](WorkOutcome<std::shared_ptr<TextRead>> done) {
        if (!done.result) {
          frontEnd_.Diagnostic(u8"text read failed: " +
                               std::u8string(done.error.begin(), done.error.end()));
          // A failed read becomes an empty TextRead. With end at 0, OnTextReadDone appends
          // nothing.
          done.result = std::make_shared<TextRead>();
        }
        Handle(events::TextReadDone{**done.result});
      });
  PostImportProgress(progressAfter_);
}

void DialerProgram::OnTextReadDone(TextRead& read) {
  importProgress_.reset();
  importProgressText_.clear();
  ShowDialingText();
  if (read.outOfMemory) {
    importing_ = false;
    // The worker's allocation failure is rethrown on the event thread, after importing_ is cleared
    // and the label is reset.
    std::rethrow_exception(std::exchange(read.outOfMemory, nullptr));
  }
  const std::filesystem::path& path = currentImport_.path;
  const int first = rows_.RowCount();
  // Rows are appended only when the read reached past offset 0; otherwise added is 0.
  const int added = read.end > 0 ? AppendRecorded(first, std::move(read)) : 0;
  TextImported(path, first, added);
  if (currentImport_.endsGroup && EndImportGroup()) return;
  // importing_ must be cleared first, or ImportQueued would return at once.
  importing_ = false;
  ImportQueued();
}

void DialerProgram::PostImportProgress(std::chrono::milliseconds delay) {
  // The work itself does nothing. Its completion after the delay only raises the progress event,
  // tagged with the read that was current when it was posted.
  work_->PostThen([](std::stop_token) { return 0; },
                  [this, import = importNumber_](WorkOutcome<int>) {
                    Handle(events::ImportProgressDue{import});
                  },
                  delay);
}

void DialerProgram::OnImportProgressDue(std::uint64_t import) {
  // Due for a read that has ended since: nothing to show.
  if (import != importNumber_ || !importProgress_) return;
  importProgressText_ = ConcatText({texts::kImporting, IntToText(importProgress_->Percent()), "%"});
  ShowDialingText();
  // The event reschedules itself until the read ends and importProgress_ is reset.
  PostImportProgress(progressEvery_);
}

void DialerProgram::OnTableReadDone(TableRead& read) {
  // The progress pointer is reset before the rows are taken, so the label loses its percentage and
  // later progress events show nothing.
  importProgress_.reset();
  importProgressText_.clear();
  ShowDialingText();
  TakeTable(currentImport_.path, read);
  if (currentImport_.endsGroup && EndImportGroup()) return;
  importing_ = false;
  ImportQueued();
}

void DialerProgram::TakeTable(const std::filesystem::path& path, TableRead& read) {
  const Text fileName = frontEnd_.Utf16ToGbk(path.filename().u16string());
  const TableFileOutcome& outcome = read.outcome;
  const TableImportSummary& summary = read.summary;
  TableRows& collected = read.rows;
  const Utf16ToGbkFunction toGbk = [this](std::u16string_view units) {
    return frontEnd_.Utf16ToGbk(units);
  };

  // A list is taken whole or not at all: rows read before a failure go.
  if (summary.error != TableError::kNone) {
    frontEnd_.Diagnostic(u8"table not imported from " + path.u8string() + u8": " +
                         std::u8string(outcome.detail.begin(), outcome.detail.end()));
    ShowBox(CannotReadText(fileName, summary.error, summary.errorRow), MessageButtons::Ok,
            texts::kDefaultMessageTitle);
    return;
  }
  // Without a number column the whole table is refused, like any other error.
  if (summary.columns.number == kNoColumn) {
    frontEnd_.Diagnostic(u8"table not imported from " + path.u8string() + u8": no number column");
    ShowBox(ConcatText({texts::kCannotRead, texts::kFileOpen, fileName, texts::kFileClose,
                        texts::kNoNumberColumn}),
            MessageButtons::Ok, texts::kDefaultMessageTitle);
    return;
  }

  const int first = rows_.RowCount();
  if (collected.rows > 0) {
    // The journal keeps the rows before they are shown, as for a text file.
    journal_->RecordImport(first, collected.numbers);
    journal_->RecordTableTexts(first, collected.texts.bytes);
    RowStore::LinedText lined;
    // The numbers are copied into the row store's block, and the collected copy is then emptied.
    lined.bytes = ByteBlock::Copy(collected.numbers);
    lined.ends32 = std::move(collected.lineEnds);
    collected.numbers = {};
    rows_.AppendTable(std::move(lined), std::move(collected.texts));
    // Bad rows are counted from the table's first row, so they are offset by first.
    for (int row : collected.badRows)
      list_.SetCellText(first + row, StatusColumn, texts::kRowBadNumber);
    // The import folder moves only when rows were taken.
    importFolder_ = path.parent_path();
    frontEnd_.RowsAppended(first, collected.rows);
  }
  // The summary box is shown even when the table gave no rows.
  ShowBox(TableImportSummaryText(summary, toGbk), MessageButtons::Ok, texts::kDefaultMessageTitle);
}

}  // namespace dialer

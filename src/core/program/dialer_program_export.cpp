// 导出结果: the list with its call times to a .xlsx or .csv file the user
// chooses. The rows are copied when the command is chosen, and a worker
// writes the copy, so ticks and phone reports go on being handled meanwhile.

#include "core/program/dialer_program.h"
#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

// 拨号结果_YYYYMMDD_HHMM in local time, without an extension: the dialog adds
// the chosen type's.
Text ExportFileName(std::int64_t now, const LocalTimeOf& localTime) {
  const std::string stamp = LocalTimeText(now, localTime);  // YYYY-MM-DD HH:MM:SS
  if (stamp.size() < 16) return Text(texts::kExportFileNamePrefix);
  return ConcatText({texts::kExportFileNamePrefix, stamp.substr(0, 4), stamp.substr(5, 2),
                     stamp.substr(8, 2), "_", stamp.substr(11, 2), stamp.substr(14, 2)});
}

// The type follows the name's extension: the dialog gives the chosen type's
// to a name typed without one, and a name typed with ".csv" means CSV.
ExportFormat FormatOf(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".csv" ? ExportFormat::Csv : ExportFormat::Xlsx;
}

std::string_view ReasonText(ExportFailure failure) {
  switch (failure) {
    case ExportFailure::NoPermission:
      return texts::kExportNoPermission;
    case ExportFailure::DiskFull:
      return texts::kExportDiskFull;
    case ExportFailure::FileInUse:
      return texts::kExportFileInUse;
    case ExportFailure::NoFolder:
      return texts::kExportNoFolder;
    default:
      return texts::kExportOther;
  }
}

}  // namespace

void DialerProgram::OnExportChosen() {
  if (resultsWriter_ == nullptr || work_ == nullptr) return;
  // One file at a time: a second choice while the first is written is
  // refused, and the first one's outcome still comes.
  if (exporting_) {
    frontEnd_.Diagnostic(u8"export refused: the one chosen before is still being written");
    return;
  }
  // What is on screen now is what gets written, whatever the batch does
  // while the dialog is open.
  auto snapshot = std::make_shared<const ResultsSnapshot>(rows_, times_);
  // The worker converts with functions of its own, never through the front end.
  const WorkerConversions conversions = frontEnd_.ConversionsForWorkers();
  const auto decodePairs = conversions.decodePairs;
  const auto localTime = conversions.localTime;
  const std::string name = GbkToUtf8(ExportFileName(clock_(), localTime), decodePairs);
  SaveFileRequest request;
  request.startFolder = importFolder_;
  request.suggestedName = std::filesystem::path(std::u8string(name.begin(), name.end()));
  request.filters.assign(MainWindowDesign().exportFilters.begin(),
                         MainWindowDesign().exportFilters.end());
  const std::filesystem::path path = frontEnd_.ChooseSaveFile(request);
  if (path.empty()) return;
  // The dialog runs the events; another choice may have started meanwhile.
  if (exporting_) return;

  exporting_ = true;
  const ExportFormat format = FormatOf(path);
  ResultsWriter& writer = *resultsWriter_;
  work_->PostThen(
      [&writer, snapshot, decodePairs, localTime, path, format](std::stop_token stop) {
        const ResultsTable table(snapshot, decodePairs, localTime);
        return writer.Write(table, path, format, stop);
      },
      [this](WorkOutcome<ExportOutcome> done) {
        ExportOutcome outcome;
        if (done.result) {
          outcome = std::move(*done.result);
        } else {
          // A writer that threw wrote no file the user can trust.
          outcome.failure = ExportFailure::Other;
          outcome.detail = done.error;
        }
        Handle(events::ExportWritten{outcome});
      });
}

void DialerProgram::OnExportWritten(const ExportOutcome& outcome) {
  exporting_ = false;
  if (outcome.failure == ExportFailure::None) {
    frontEnd_.Diagnostic(u8"export written");
    return;
  }
  frontEnd_.Diagnostic(u8"export failed: " +
                       std::u8string(outcome.detail.begin(), outcome.detail.end()));
  ShowBox(ConcatText({texts::kExportFailed, ReasonText(outcome.failure)}), MessageButtons::Ok,
          texts::kDefaultMessageTitle);
}

}  // namespace dialer

/*
 * Converts paths between Qt strings and the system's byte names and runs a save dialog built from
 * a request's filters. Each filter becomes a Qt name filter, and the dialog's default suffix
 * follows whichever filter is selected. After acceptance, the chosen name also gets the selected
 * filter's extension through WithDefaultExtension.
 */
#include "qt/save_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "qt/gbk_codec.h"

namespace dialer {
namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::filesystem::path NativePath(const QString& path) {
  const QByteArray local = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(local.constData(), static_cast<std::size_t>(local.size())));
}

QString QtPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// For example, a caption with the pattern "*.txt;*.csv" becomes "caption (*.txt *.csv)".
QString NameFilter(const FileFilter& filter) {
  // Qt parts several patterns by spaces, the design (as Windows does) by ';'.
  return GbkToQString(filter.caption) + QStringLiteral(" (") +
         Latin1(filter.pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(")");
}

std::filesystem::path RunSaveFileDialog(QWidget* parent, const SaveFileRequest& request) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList names;
  for (const FileFilter& filter : request.filters) names << NameFilter(filter);
  if (!names.isEmpty()) {
    dialog.setNameFilters(names);
    dialog.selectNameFilter(names.first());
    dialog.setDefaultSuffix(Latin1(DefaultExtension(request.filters.front())));
  }
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &names, &request](const QString& chosen) {
                     const qsizetype index = names.indexOf(chosen);
                     if (index >= 0)
                       dialog.setDefaultSuffix(Latin1(
                           DefaultExtension(request.filters[static_cast<std::size_t>(index)])));
                   });
  if (!request.startFolder.empty()) dialog.setDirectory(QtPath(request.startFolder));
  if (!request.suggestedName.empty()) dialog.selectFile(QtPath(request.suggestedName));
  // Anything but acceptance, or no file chosen, gives the empty path that stands for a cancel.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return {};
  std::filesystem::path chosen = NativePath(files.first());
  // A system dialog may leave the suffix to us.
  const qsizetype filter = names.indexOf(dialog.selectedNameFilter());
  if (filter >= 0)
    chosen = WithDefaultExtension(chosen, request.filters[static_cast<std::size_t>(filter)]);
  return chosen;
}

}  // namespace dialer

// Imports one file into a shown main window's list, the way the dialog and a
// drop do, brings the view up to date at its top and its bottom, and prints
// what that cost: time, and the process's resident size before and at its
// peak; then the time of a type-ahead search through all rows. One file per
// process, so that each peak is that file's alone.
// Usage: hostile_import FILE (bench/hostile_files.sh runs it on each file).
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "common/process_status.h"
#include "core/numbers/row_store.h"
#include "core/program/front_end.h"
#include "qt/message_boxes.h"
#include "qt/number_list_model.h"
#include "start/qt/qt_program.h"

namespace {

class SilentBoxes : public dialer::MessageBoxes {
 public:
  dialer::MessageResult Show(std::string_view, dialer::MessageButtons, std::string_view) override {
    return dialer::MessageResult::Ok;
  }
};

// Starts the peak resident size afresh, so that it shows the import only.
void ResetPeakResident() {
  if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", file);
    std::fclose(file);
  }
}

// Processor time of this thread, which is the window's: on a shared machine
// steadier than the clock on the wall.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BringViewUpToDate(QTableView* view) {
  QCoreApplication::processEvents();
  view->viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const QString path = QString::fromLocal8Bit(argv[1]);

  SilentBoxes boxes;
  dialer::QtProgramOptions options;
  options.boxes = &boxes;
  options.port = 0;
  options.localAddresses = [] { return dialer::TextList{"192.168.1.20"}; };
  dialer::QtProgram program(std::move(options));
  program.Window().show();
  QTableView* view = program.Window().numberList;
  BringViewUpToDate(view);  // fonts and the empty view, before measuring

  ResetPeakResident();
  const long startKiB = StatusKiB("VmRSS");
  QElapsedTimer clock;
  clock.start();
  const double cpuStart = ThreadCpuMs();
  program.Numbers().OnNumberFileChosen(path);
  const qint64 importMs = clock.elapsed();
  const double importCpuMs = ThreadCpuMs() - cpuStart;
  BringViewUpToDate(view);
  view->scrollToBottom();
  BringViewUpToDate(view);
  const qint64 totalMs = clock.elapsed();
  const long peakKiB = StatusKiB("VmHWM");

  // A key typed into the list starts the view's type-ahead search; one that
  // no row starts with makes it ask every row for its text.
  view->setCurrentIndex(view->model()->index(0, 0));
  clock.restart();
  view->keyboardSearch(QStringLiteral("x"));
  const qint64 searchMs = clock.elapsed();

  const auto fileBytes = static_cast<double>(QFileInfo(path).size());
  const int rows = program.Model().rowCount();
  const double growthBytes = (peakKiB - startKiB) * 1024.0;
  std::printf(
      "file_MiB=%.1f rows=%d import_ms=%lld import_cpu_ms=%.0f shown_ms=%lld "
      "start_MiB=%.1f peak_MiB=%.1f growth_MiB=%.1f growth_per_file_byte=%.3f "
      "held_MiB=%.1f search_ms=%lld\n",
      fileBytes / 1048576, rows, static_cast<long long>(importMs), importCpuMs,
      static_cast<long long>(totalMs), startKiB / 1024.0, peakKiB / 1024.0, growthBytes / 1048576,
      fileBytes > 0 ? growthBytes / fileBytes : 0.0,
      static_cast<double>(program.Core().Rows().HeldBytes()) / 1048576,
      static_cast<long long>(searchMs));
  return 0;
}

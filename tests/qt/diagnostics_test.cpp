// The support log: the "batchdialer" logging category, silent unless switched on.
#include "qt/diagnostics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>

#include "qt_test_support.h"

namespace dialer {
namespace diagnostics_test {

using test::ProgramFixture;

// Collects what reaches the log in the category while it lives.
class LogCapture {
 public:
  explicit LogCapture(const char* rules) {
    lines_ = &lines;
    previous_ = qInstallMessageHandler(&Record);
    QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
  }
  ~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    lines_ = nullptr;
  }
  bool Has(const QString& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const QString& line) { return line.contains(part); });
  }

  QStringList lines;

 private:
  static void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (lines_ != nullptr && context.category != nullptr &&
        QByteArray(context.category) == "batchdialer")
      lines_->append(message);
  }
  static inline QStringList* lines_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

// A port that is taken, and a file that is not there: a failed listen from the
// front end and a refused file from the program.
void ListenOnTakenPortAndImportNothing(QStringList& ports) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  ports << QString::number(other.serverPort());
  QtProgramOptions options;
  options.port = other.serverPort();
  ProgramFixture f(std::move(options));
  ASSERT_EQ(f.Port(), 0);
  QTemporaryDir dir;
  f.Import(dir.filePath(QStringLiteral("missing.txt")));
}

TEST(DiagnosticsTest, SilentByDefault) {
  ASSERT_FALSE(lcDialer().isDebugEnabled());
  LogCapture log("");
  QStringList ports;
  ListenOnTakenPortAndImportNothing(ports);
  EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST(DiagnosticsTest, SwitchedOnTheyTellWhyTheLinkOrAFileFailed) {
  LogCapture log("batchdialer.debug=true");
  QStringList ports;
  ListenOnTakenPortAndImportNothing(ports);
  ASSERT_EQ(ports.size(), 1);
  EXPECT_TRUE(log.Has(QStringLiteral("cannot listen on port ") + ports[0]))
      << log.lines.join('\n').toStdString();
  // The toolkit's own reason comes with it.
  EXPECT_TRUE(log.Has(QStringLiteral("address"))) << log.lines.join('\n').toStdString();
  EXPECT_TRUE(log.Has(QStringLiteral("missing.txt"))) << log.lines.join('\n').toStdString();
}

// A path in a folder with a Chinese name reads as it is named, whoever writes
// the line: the program (a file it found nothing in) or the journal (an
// earlier one it set aside).
TEST(DiagnosticsTest, PathsInAChineseFolderReadRight) {
  LogCapture log("batchdialer.debug=true");
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("客户名单"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString journal = folder + QStringLiteral("/journal-20250101-000000-00000000.db");
  QFile bad(journal);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("13800000000\n");
  bad.close();
  QtProgramOptions options;
  options.dataFolder = std::filesystem::path(folder.toStdU16String());
  ProgramFixture f(std::move(options));
  f.program->KeepJournal();
  f.Import(folder + QStringLiteral("/missing.txt"));
  EXPECT_TRUE(log.Has(QStringLiteral("no rows from ") + folder + QStringLiteral("/missing.txt")))
      << log.lines.join('\n').toStdString();
  EXPECT_TRUE(log.Has(QStringLiteral("journal ") + journal + QStringLiteral(" set aside")))
      << log.lines.join('\n').toStdString();
}

}  // namespace diagnostics_test
}  // namespace dialer

// The program's two ends, seen from outside as exit codes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace program_exit_test {

struct ProbeRun {
  int exitCode;
  QString out;
  QString err;
};

ProbeRun RunProbe(const QString& mode) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("batchdialer.debug=true"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(DIALER_BIN_DIR "/program_probe"), {mode});
  EXPECT_TRUE(process.waitForFinished(30000)) << mode.toStdString();
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(ProgramExitTest, ClosingTheWindowEndsWithZeroAndRunsTheExitStepOnce) {
  for (const char* mode : {"close", "esc"}) {
    const ProbeRun run = RunProbe(QString::fromLatin1(mode));
    EXPECT_EQ(run.exitCode, 0) << mode;
    EXPECT_TRUE(run.out.contains(QStringLiteral("shown 1 1"))) << mode;
    EXPECT_EQ(run.out.count(QStringLiteral("exit-step")), 1) << mode;
  }
}

TEST(ProgramExitTest, FatalErrorEndsWithMinusOneAndNoExitStep) {
  const ProbeRun run = RunProbe(QStringLiteral("fatal"));
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_FALSE(run.out.contains(QStringLiteral("exit-step")));
  // The box: title, stop icon, OK only, and the text laid out line by line.
  EXPECT_TRUE(run.out.contains(QString::fromUtf8("title 错误\nicon 3 buttons 1\n")))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QString::fromUtf8(
      "text 运行时出错!\n\n错误代码：1\n\n错误信息：数组成员引用下标超出定义范围\n|")))
      << run.out.toStdString();
  // Once the error is up, the window's handlers (here a fast timer) stop.
  const QString afterRaise = run.out.mid(run.out.indexOf(QStringLiteral("fatal-raised")));
  EXPECT_FALSE(afterRaise.contains(QStringLiteral("tick"))) << run.out.toStdString();
}

TEST(ProgramExitTest, FailedAllocationInAHandlerIsFatal) {
  const ProbeRun run = RunProbe(QStringLiteral("alloc"));
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(run.out.contains(QString::fromUtf8("box 错误"))) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("exit-step")));
}

TEST(ProgramExitTest, AnotherExceptionInAHandlerIsLoggedAndTheProgramGoesOn) {
  const ProbeRun run = RunProbe(QStringLiteral("throw"));
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("unexpected error in a handler: probe")))
      << run.err.toStdString();
  // The window's close, queued before the throw, still ends it the normal way.
  EXPECT_EQ(run.out.count(QStringLiteral("exit-step")), 1) << run.out.toStdString();
}

TEST(ProgramExitTest, RealProgramIgnoresItsCommandLine) {
  // Started with arguments the toolkit would otherwise act on, the program
  // still comes up; it is then killed, since nothing closes it offscreen.
  QProcess process;
  process.start(QStringLiteral(DIALER_BIN_DIR "/batch-dialer"),
                {QStringLiteral("-platform"), QStringLiteral("nonexistent")});
  ASSERT_TRUE(process.waitForStarted(10000));
  EXPECT_FALSE(process.waitForFinished(1500));
  process.kill();
  process.waitForFinished(5000);
}

}  // namespace program_exit_test

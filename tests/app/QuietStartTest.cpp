// A normal start of the window program writes nothing on stderr, also as
// root without a login session (no XDG_RUNTIME_DIR) under LANG=C.UTF-8;
// a real warning still shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Outcome {
  int exitCode = -1;
  QString err;
};

// This executable as the window program (see main.cpp), in a home of its
// own, offscreen, without a runtime folder.
Outcome StartTapwright(const QStringList& extra) {
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.remove(QStringLiteral("LC_ALL"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(home.path());
  process.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--run-tapwright")} + extra);
  Outcome run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the window program did not end";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(QuietStart, ANormalStartWritesNothingOnStderr) {
  const Outcome run = StartTapwright({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err.toStdString(), "");
}

TEST(QuietStart, ARealWarningStillShows) {
  const Outcome run = StartTapwright({QStringLiteral("--warn")});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err.toStdString(), "tapwright: a warning that must be seen\n");
}

}  // namespace

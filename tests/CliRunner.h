#pragma once
// Runs the bitloom-cli the build made (BITLOOM_CLI) as a child process and keeps what it wrote.
// The event loop turns while it runs, so a test's own peers (the far end of a serial line) are
// served meanwhile.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

namespace testsupport {

struct CliRun {
    int exitCode = -1; // -1 when the tool did not exit normally
    QByteArray out;
    QByteArray err;
};

struct CliRunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString stdoutFile; // standard output into this file instead of out
};

inline CliRun runCliProcess(const QStringList& args, const CliRunOptions& options = {}) {
    QProcess p;
    p.setProcessEnvironment(options.environment);
    if (!options.stdoutFile.isEmpty())
        p.setStandardOutputFile(options.stdoutFile);
    p.start(QStringLiteral(BITLOOM_CLI), args);
    if (!p.waitForStarted(30000) ||
        !QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 120000))
        qFatal("bitloom-cli did not finish");
    CliRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace testsupport

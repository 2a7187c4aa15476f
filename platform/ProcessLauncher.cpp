#include "ProcessLauncher.h"

#include <QProcess>

bool TProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

int TProcessLauncher::runAndWait(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {
TProcessLauncher g_builtInLauncher;
TProcessLauncher* g_launcher = &g_builtInLauncher;
}  // namespace

TProcessLauncher& processLauncher()
{
    return *g_launcher;
}

TProcessLauncher* setProcessLauncher(TProcessLauncher* launcher)
{
    TProcessLauncher* previous = g_launcher;
    g_launcher = launcher ? launcher : &g_builtInLauncher;
    return previous;
}

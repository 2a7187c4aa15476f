/*
 * Starts external programs through QProcess in three ways: detached, blocking until they end, or
 * in the background with a single later report. A process-wide pointer decides which launcher
 * processLauncher returns, so another TProcessLauncher subclass can take over every call made
 * through it.
 */
#include "ProcessLauncher.h"

#include <QProcess>

#include <memory>

bool TProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

int TProcessLauncher::runAndWait(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // The timeout applies to starting and to finishing separately, so the call can wait up to
    // about twice timeoutMs before it kills the program.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    // A crashed program gives -1, even though exitCode still holds a value.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TProcessLauncher::startAndTell(const QString& program, const QStringList& arguments,
                                    std::function<void(bool succeeded)> done)
{
    // No parent: a process object deleted at exit would kill its program.
    auto* process = new QProcess();
    // errorOccurred and finished may both fire. The shared flag lets only the first one reach done
    // and schedule the deletion.
    auto told = std::make_shared<bool>(false);
    const auto tell = [process, told, done](bool succeeded) {
        if (*told)
            return;
        *told = true;
        if (done)
            done(succeeded);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [tell](QProcess::ProcessError error) {
        // Other errors, such as a crash, are left to the finished signal.
        if (error == QProcess::FailedToStart)
            tell(false);
    });
    QObject::connect(process, &QProcess::finished, process, [tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0);
    });
    process->start(program, arguments);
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
    // nullptr restores the built-in instance, so the global pointer is never null.
    g_launcher = launcher ? launcher : &g_builtInLauncher;
    return previous;
}

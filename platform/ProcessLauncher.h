#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts other programs; tests install one that only records.
class TProcessLauncher
{
public:
    virtual ~TProcessLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments);
    // Runs a program to its end; returns its exit code, or -1 when it could not
    // be started or did not finish in time.
    virtual int runAndWait(const QString& program, const QStringList& arguments, int timeoutMs);
    // Starts a program without waiting and tells later whether it did its job:
    // started and ended with exit code 0. A program still running when this
    // one ends keeps running.
    virtual void startAndTell(const QString& program, const QStringList& arguments,
                              std::function<void(bool succeeded)> done);
};

TProcessLauncher& processLauncher();
// Installs a launcher (not owned) and returns the one it replaces; nullptr puts the built-in one back.
TProcessLauncher* setProcessLauncher(TProcessLauncher* launcher);

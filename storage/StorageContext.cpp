#include "StorageContext.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>

void TConsoleTalk::showInformation(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void TConsoleTalk::showError(const QString& text)
{
    std::fprintf(stderr, "Error: %s\n", qPrintable(text));
}

TAnswer TConsoleTalk::askQuestion(const QString& text)
{
    std::fprintf(stderr, "%s [answered: no]\n", qPrintable(text));
    return TAnswer::No;
}

TUserTalk& TStorageContext::talk()
{
    return m_consoleTalk;
}

void TStorageContext::setBusyCursor(bool) {}

void TStorageContext::sleepMs(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool TStorageContext::renameFile(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

void TStorageContext::emergencyExit()
{
    std::_Exit(3);
}

bool TStorageContext::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

int TStorageContext::runAndWait(const QString& program, const QStringList& arguments, int timeoutMs)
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
TStorageContext g_builtInContext;
TStorageContext* g_context = &g_builtInContext;
}  // namespace

TStorageContext& storageContext()
{
    return *g_context;
}

void setStorageContext(TStorageContext* context)
{
    g_context = context ? context : &g_builtInContext;
}

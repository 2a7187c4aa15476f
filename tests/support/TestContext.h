#pragma once

#include "ScriptedTalk.h"
#include "StorageContext.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// A storage context for tests: scripted user, recorded waits and programs,
// renames that can be made to fail, and an emergency exit that is only noted.
class TTestContext : public TStorageContext
{
public:
    TTestContext() : m_previous(setStorageContext(this)) {}
    ~TTestContext() override { setStorageContext(m_previous); }
    TTestContext(const TTestContext&) = delete;
    TTestContext& operator=(const TTestContext&) = delete;

    TUserTalk& talk() override { return scripted; }
    void setBusyCursor(bool busy) override { busyChanges.append(busy); }
    void sleepMs(int milliseconds) override { sleeps.append(milliseconds); }
    bool renameFile(const QString& from, const QString& to) override
    {
        ++renameCalls;
        if (failRename && failRename(renameCalls, from, to))
            return false;
        return TStorageContext::renameFile(from, to);
    }
    bool replaceFile(const QString& from, const QString& to) override
    {
        ++renameCalls;
        if (failRename && failRename(renameCalls, from, to))
            return false;
        return TStorageContext::replaceFile(from, to);
    }
    bool linkFile(const QString& existing, const QString& newName) override
    {
        ++linkCalls;
        if (failLink)
            return false;
        return TStorageContext::linkFile(existing, newName);
    }
    void emergencyExit() override
    {
        ++emergencyExits;
        if (onEmergencyExit)
            onEmergencyExit();
    }
    void showInFileManager(const QString& fileName) override { shownInFileManager << fileName; }
    bool openForReading(QFile& file) override
    {
        if (failRead && failRead(file.fileName()))
            return false;
        return TStorageContext::openForReading(file);
    }

    TScriptedTalk scripted;
    QList<bool> busyChanges;
    QList<int> sleeps;
    // Renames and replaces, counted together.
    int renameCalls = 0;
    int linkCalls = 0;
    // A file system without hard links: the save takes its two-rename path.
    bool failLink = false;
    std::function<bool(int call, const QString& from, const QString& to)> failRename;
    int emergencyExits = 0;
    std::function<void()> onEmergencyExit;
    QStringList shownInFileManager;
    // Files that exist but cannot be read, as for a user without the right to.
    std::function<bool(const QString& fileName)> failRead;

private:
    TStorageContext* m_previous = nullptr;
};

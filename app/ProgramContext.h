#pragma once

#include "StorageContext.h"

#include <functional>

// The storage context of the running program: its user talk, the busy cursor
// of the whole application and the emergency exit of the main window.
class TProgramContext : public TStorageContext
{
public:
    explicit TProgramContext(TUserTalk& talk) : m_talk(talk) {}

    // Once the session ends nobody is there to answer: boxes go to standard
    // error, questions are answered with no and nothing waits.
    TUserTalk& talk() override { return m_sessionEnding ? m_console : m_talk; }
    void setBusyCursor(bool busy) override;
    void sleepMs(int milliseconds) override;
    void setSessionEnding(bool ending) { m_sessionEnding = ending; }
    void emergencyExit() override;
    void showInFileManager(const QString& fileName) override;

    void setEmergencyExit(std::function<void()> exit) { m_emergencyExit = std::move(exit); }

private:
    TUserTalk& m_talk;
    TConsoleTalk m_console;
    bool m_sessionEnding = false;
    std::function<void()> m_emergencyExit;
    int m_busyDepth = 0;
};

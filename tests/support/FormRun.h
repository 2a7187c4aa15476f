#pragma once

#include "MainWindow.h"
#include "Startup.h"
#include "TestContext.h"
#include "pages/PageElements.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// A main window on a test folder with a scripted dialog library and user,
// whose start-up stages the test runs by hand.

class TScriptedLibrary : public TDialogLibrary
{
public:
    std::optional<QString> TestCongruency(const QString& version, const QString& language) override
    {
        calls << version + '/' + language;
        return answer;
    }
    std::optional<int> GetDesignPage(int current, const QString&, bool, QWidget*) override
    {
        designCalls << current;
        return designAnswer;
    }
    // The date editor: answers with getDate, or cancels when it is empty.
    TReminderDataRecord GetDate(bool newAppointment, const QString&, bool, QWidget*,
                                const TReminderDataRecord& record) override
    {
        dateCalls << record;
        if (getDate)
            return getDate(newAppointment, record);
        TReminderDataRecord cancelled = record;
        cancelled.reminderSubject = QStringLiteral("*Cancel*");
        return cancelled;
    }
    std::function<TReminderDataRecord(bool newAppointment, const TReminderDataRecord& record)> getDate;
    QList<TReminderDataRecord> dateCalls;
    std::optional<QString> answer = QString();
    QStringList calls;
    std::optional<int> designAnswer;
    QList<int> designCalls;
};

struct TRun
{
    TTestContext context;
    TScriptedLibrary library;
    QList<int> endings;
    QStringList restarts;
    int releases = 0;
    // "Now" of the appointments; the system clock when empty.
    std::function<QDateTime()> clock;
    std::unique_ptr<TMainWindow> form;

    void start(const QString& folder, const QStringList& arguments = {})
    {
        TMainWindow::TOptions options;
        options.dataFolder = folder;
        options.arguments = arguments;
        options.library = &library;
        options.endApplication = [this](int code) { endings << code; };
        options.startNewCopy = [this]() {
            restarts << "started";
            return true;
        };
        options.releaseSingleInstance = [this]() { ++releases; };
        options.previousDatabaseCandidates = QStringList();
        options.clock = clock;
        options.attached = [this](TMainWindow& created) {
            context.onEmergencyExit = [&created]() { created.emergencyExitWithoutSaving(false); };
        };
        form = std::make_unique<TMainWindow>(options);
    }
    void runStartUpStages()
    {
        if (form->startup().startTimer()->isActive())
            form->startup().tmrStartUpTimer();
        if (form->startup().secondStartTimer()->isActive())
            form->startup().tmrSecondStartUpStageTimer();
    }
};

inline void putTutorial(const QString& folder)
{
    QDir().mkpath(folder + "/Tutorial");
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("t01-0%1-Category.nbw").arg(i);
        QVERIFY(QFile::copy(QStringLiteral(FV_SOURCE_DIR "/Tutorial/") + name, folder + "/Tutorial/" + name));
    }
}

inline void startedFolder(QTemporaryDir& dir)
{
    TRun run;
    run.start(dir.path());
    run.runStartUpStages();
    run.form->ExitFolivo(false);
}

// A window on a fresh folder that has been started once with the tutorial,
// its start-up stages run: where most window tests begin.
inline std::unique_ptr<TRun> startOnTutorialFolder(QTemporaryDir& folder)
{
    putTutorial(folder.path());
    startedFolder(folder);
    auto run = std::make_unique<TRun>();
    run->start(folder.path());
    run->runStartUpStages();
    return run;
}

// The first text field of the page shown.
inline QTextEdit* firstFieldOfShownPage(TMainWindow& form)
{
    TPageElements& elements = form.pageElements();
    return elements.textField(elements.pageOfTab(elements.tabs()->currentIndex()) + 1, 1);
}


#include "ProgramEntry.h"

#include "MainWindow.h"
#include "FolivoApplication.h"
#include "MessageBoxTalk.h"
#include "ProgramContext.h"
#include "RunningInstances.h"
#include "ScriptedTalk.h"
#include "SingleInstance.h"
#include "shell/SessionEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// FV_SCRIPTED_TALK names a log file: boxes are written there instead of shown
// and questions are answered from FV_SCRIPTED_ANSWERS ("yes,no,..."). Used by
// the whole-program tests, which run without anybody to click.
std::unique_ptr<TUserTalk> createTalk()
{
    const QString log = qEnvironmentVariable("FV_SCRIPTED_TALK");
    if (!log.isEmpty())
        return std::make_unique<TScriptedTalk>(TScriptedTalk::parseAnswers(qEnvironmentVariable("FV_SCRIPTED_ANSWERS")),
                                               log);
    return std::make_unique<TMessageBoxTalk>();
}

void traceEvent(const QString& event)
{
    const QString log = qEnvironmentVariable("FV_SCRIPTED_TALK");
    if (log.isEmpty())
        return;
    QFile file(log);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write("event: " + event.toUtf8() + '\n');
}

}  // namespace

int runFolivo(int argc, char* argv[])
{
    TFolivoApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Folivo"));
    // No display name: the desktop would add it to every title ("Folivo 1.9.6 - Folivo").
    // Folivo ends through its exit paths only, never because its last visible
    // window closed (an alarm or a box while the main window is in the tray).
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<TUserTalk> talk = createTalk();
    TProgramContext context(*talk);
    setStorageContext(&context);

    TSingleInstance instance(TSingleInstance::defaultName());
    TMainWindow* form = nullptr;
    // Caught from here on, so a logout during start-up never ends the process
    // half way; the window's exit runs once the window is complete.
    TSessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &TSessionEnd::sessionEnding, &sessionEnd, [&context, &form](int signalNumber) {
        traceEvent(QStringLiteral("session-end %1").arg(signalNumber));
        context.setSessionEnding(true);
        if (form)
            form->runState().sessionEnding = true;
    });
    if (instance.start() == TSingleInstance::TOutcome::OtherCameForward) {
        traceEvent(QStringLiteral("handed-over"));
        setStorageContext(nullptr);
        return 0;
    }

    TMainWindow::TOptions options;
    options.dataFolder = QCoreApplication::applicationDirPath();
    // Tells a restore in another window that this one works on the same database.
    const TInstanceMark instanceMark(options.dataFolder);
    options.arguments = QCoreApplication::arguments().mid(1);
    options.releaseSingleInstance = [&instance]() { instance.stop(); };
    // Installed before the window's creation runs, which may already need the emergency exit.
    options.attached = [&context, &form](TMainWindow& created) {
        form = &created;
        context.setEmergencyExit([&created]() { created.emergencyExitWithoutSaving(false); });
    };

    int exitCode = 0;
    {
        TMainWindow mainWindow(options);
        if (auto* boxes = dynamic_cast<TMessageBoxTalk*>(talk.get()))
            boxes->setParentWindow(&mainWindow);
        app.setExceptionHandler([&mainWindow](const QString& message, const QString& className) {
            mainWindow.ApplicationEventsOnException(message, className);
        });
        QObject::connect(&mainWindow, &TMainWindow::startUpFinished, &mainWindow,
                         []() { traceEvent(QStringLiteral("started")); });
        // Only now is the window complete; earlier requests have waited for this.
        instance.setComeForwardHandler([&form]() {
            const bool came = form && form->comeForward();
            if (came)
                traceEvent(QStringLiteral("came-forward"));
            return came;
        });
        sessionEnd.setCloseRequest([&mainWindow]() { mainWindow.endSession(); });
        exitCode = mainWindow.hasEnded() ? mainWindow.exitCode() : app.exec();
        if (auto* boxes = dynamic_cast<TMessageBoxTalk*>(talk.get()))
            boxes->setParentWindow(nullptr);
        app.setExceptionHandler({});
        instance.setComeForwardHandler([]() { return false; });
        sessionEnd.setCloseRequest({});
        form = nullptr;
        context.setEmergencyExit({});
    }
    traceEvent(QStringLiteral("exit %1").arg(exitCode));
    setStorageContext(nullptr);
    return exitCode;
}

// The main window's ways to a backup and what it does after a restore:
// F9, "&Backup Now" and the tool button call the library's backup once the
// data files are complete; a restore ends in a new start that saves nothing.

#include "DatabaseFixture.h"
#include "FormRun.h"

#include <QAction>
#include <QToolButton>

namespace {

// Records each library call instead of acting on it. Backup counts the category files present at
// the moment of the call and, when button is set, notes whether the button was enabled then, so a
// test can see the window's state as the library saw it.
class TBackupLibrary : public TScriptedLibrary
{
public:
    void Backup(const QString& folder, const QString&, bool, QWidget*) override
    {
        backupFolders << folder;
        categoryFilesAtCall = 0;
        // The loop runs from 1 to kCategoryCount because the file name helper takes 1-based
        // indexes; each missing file lowers the count below kCategoryCount.
        for (int index = 1; index <= kCategoryCount; ++index)
            categoryFilesAtCall += QFileInfo::exists(folder + getCategoryFilenameFromIndex1to60(index)) ? 1 : 0;
        if (button)
            buttonEnabledAtCall = button->isEnabled();
    }
    // Records the start page and runs onConfigIt inside the call, so a test can change the data
    // folder while the dialog would be open. It then returns configAnswer: the restore test sets 2
    // and expects a restart, while the plain configuration test sets 1 and expects none.
    int ConfigIt(const QString& folder, int startPage, QWidget*) override
    {
        configPages << startPage;
        if (onConfigIt)
            onConfigIt(folder);
        return configAnswer;
    }

    QStringList backupFolders;
    // Stays -1 until Backup runs, which tells a test that never reached the library apart from one
    // that found zero files.
    int categoryFilesAtCall = -1;
    QAbstractButton* button = nullptr;
    bool buttonEnabledAtCall = true;
    QList<int> configPages;
    int configAnswer = 1;
    std::function<void(const QString&)> onConfigIt;
};

// Starts the main window on a folder with the scripted library, and with the end, new start and
// single-instance release replaced by recorders. A restore can then be observed without the
// process ending or a second copy starting.
struct TBackupRun : TRun
{
    TBackupLibrary backupLibrary;
    void startOn(const QString& folder)
    {
        TMainWindow::TOptions options;
        options.dataFolder = folder;
        options.library = &backupLibrary;
        options.endApplication = [this](int code) { endings << code; };
        options.startNewCopy = [this]() {
            restarts << "started";
            return true;
        };
        options.releaseSingleInstance = [this]() { ++releases; };
        options.previousDatabaseCandidates = QStringList();
        form = std::make_unique<TMainWindow>(options);
        runStartUpStages();
    }
};

}  // namespace

class BackupCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyBackupCommandCallsTheLibraryWithAllFiles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("F9") << "F9";
        QTest::newRow("menu item") << "menu";
        QTest::newRow("tool button") << "button";
    }
    void everyBackupCommandCallsTheLibraryWithAllFiles()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        putTutorial(dir.path());
        TBackupRun run;
        run.startOn(dir.path());
        // A category file lost after a visit to the configuration, which makes
        // the program look for missing files again: the backup still finds all sixty.
        const QString folder = withTrailingSeparator(dir.path());
        run.form->findChild<QAction*>("mnuConfiguration")->trigger();
        QVERIFY(QFile::remove(folder + "02-07-Category.nbw"));
        // Clears the busy changes recorded during start-up and the configuration visit, so the
        // final check sees only the backup's own on and off pair.
        run.context.busyChanges.clear();
        auto* button = run.form->findChild<QToolButton*>("tbnBackup");
        QVERIFY(button);
        run.backupLibrary.button = button;
        // A key click reaches the shortcut only in the active window, hence the show, the
        // activation and the wait before F9.
        if (command == "F9") {
            run.form->show();
            run.form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(run.form.get()));
            QTest::keyClick(run.form.get(), Qt::Key_F9);
        } else if (command == "menu") {
            auto* action = run.form->findChild<QAction*>("mnuBackupNow");
            QVERIFY(action);
            QCOMPARE(action->text(), "&Backup Now\tF9");
            action->trigger();
        } else {
            button->click();
        }
        QCOMPARE(run.backupLibrary.backupFolders, QStringList{folder});
        QCOMPARE(run.backupLibrary.categoryFilesAtCall, kCategoryCount);
        QCOMPARE(run.context.busyChanges, (QList<bool>{true, false}));
        // The button is expected to be disabled during the call only when the button itself
        // started the backup; F9 and the menu item leave it enabled.
        QCOMPARE(run.backupLibrary.buttonEnabledAtCall, command != "button");
        QVERIFY(button->isEnabled());
        run.form->ExitFolivo(true);
    }

    void restoreRestartsWithoutSavingAnything()
    {
        QTemporaryDir dir;
        putTutorial(dir.path());
        TBackupRun run;
        run.startOn(dir.path());
        const QString folder = withTrailingSeparator(dir.path());
        // The library replaces the database as a restore does.
        QMap<QString, QString> restored;
        run.backupLibrary.configAnswer = 2;
        // Builds a database in a separate temporary folder, copies each of its files over the data
        // folder's, and keeps their checksums. Equal checksums afterwards show that the window
        // wrote nothing over the restored files on its way to restarting.
        run.backupLibrary.onConfigIt = [&](const QString& dataFolder) {
            QTemporaryDir backup;
            QVERIFY(DatabaseFixture::make(backup.path(), "R"));
            for (const QString& name : QDir(backup.path()).entryList(QDir::Files)) {
                QFile::remove(dataFolder + name);
                QVERIFY(QFile::copy(backup.path() + "/" + name, dataFolder + name));
            }
            restored = DatabaseFixture::checksums(backup.path());
        };
        auto* action = run.form->findChild<QAction*>("mnuConfiguration");
        QVERIFY(action);
        action->trigger();
        // Answer 2 must lead to one new start, one release of the single-instance hold and one end
        // with code 0.
        QCOMPARE(run.backupLibrary.configPages, QList<int>{2});
        QCOMPARE(run.restarts, QStringList{"started"});
        QCOMPARE(run.releases, 1);
        QCOMPARE(run.endings, QList<int>{0});
        const QMap<QString, QString> now = DatabaseFixture::checksums(folder);
        // Only files of the restored database are compared; tutorial files the backup lacks are
        // not checked.
        for (auto it = restored.cbegin(); it != restored.cend(); ++it)
            QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    void configurationWithoutRestoreGoesOn()
    {
        QTemporaryDir dir;
        putTutorial(dir.path());
        TBackupRun run;
        run.startOn(dir.path());
        run.backupLibrary.configAnswer = 1;
        run.form->findChild<QToolButton*>("tbnConfig")->click();
        QCOMPARE(run.backupLibrary.configPages, QList<int>{2});
        // With answer 1 the window neither restarts nor ends.
        QVERIFY(run.restarts.isEmpty());
        QVERIFY(run.endings.isEmpty());
        run.form->ExitFolivo(true);
    }
};

QTEST_MAIN(BackupCommandsTest)
#include "BackupCommandsTest.moc"

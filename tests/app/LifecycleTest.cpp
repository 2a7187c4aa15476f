/*
 * Drives the whole application through first start, repair of damaged files, takeover of an old
 * database, page design changes and exit, each time inside a temporary folder, and checks the
 * files on disk and the message boxes shown. Each test builds a TRun, calls start on a folder and
 * usually runStartUpStages to finish the delayed startup. Answers are queued on context.scripted
 * before the call that asks, and the texts shown are read back by kind afterwards. startedFolder
 * and putTutorial prepare folders, and snapshot proves that a failing start wrote nothing. A
 * second TRun on the same folder checks what a later start reads back.
 */
#include "TestFiles.h"
#include "CategoryFile.h"
#include "PageDesignNames.h"
#include "Rtf.h"
#include "CodePage1252.h"
#include "MainWindow.h"
#include "OldDatabaseFixture.h"
#include "Startup.h"
#include "FileOperations.h"
#include "FolivoApplication.h"
#include "LoadSaveColumn.h"
#include "FormRun.h"
#include "TestContext.h"
#include "pages/PageElements.h"
#include "workspace/FirstStart.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Replaces the file's whole content with the bytes. If the open fails, nothing is written and
// nothing is reported.
void writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Every file below the folder with its checksum, to show that nothing changed.
QMap<QString, QString> snapshot(const QString& folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same folder compare equal,
    // and QMap keeps them sorted whatever order the iterator walks in.
    QMap<QString, QString> files;
    // Hidden entries and directories are included, so a new dot-file or a new folder also shows up
    // as a difference; a directory maps to the marker "dir" instead of a checksum.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = QFileInfo(path).isDir() ? "dir" : getFileChecksum(path);
    }
    return files;
}

// Used by the exception test: a QEvent::User event throws from inside event delivery, while a User
// + 1 event is only counted, which shows that the event loop kept delivering after the throw.
class TThrowingObject : public QObject
{
public:
    // Counts the User + 1 events that reached this object.
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("boom");
        if (e->type() == QEvent::User + 1)
            ++handled;
        return QObject::event(e);
    }
};

}  // namespace

class LifecycleTest : public QObject
{
    Q_OBJECT

private:
private Q_SLOTS:
    // Runs before every test; the C locale keeps compared numbers and dates independent of the
    // machine's locale.
    void init() { QLocale::setDefault(QLocale::c()); }

    // Starting on a folder that holds only the tutorial is a first start: no boxes are shown and
    // the full set of starting files is written.
    void firstStartWritesExactlyTheStartingFiles()
    {
        QTemporaryDir dir;
        putTutorial(dir.path());
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();

        QVERIFY(run.form->runState().firstStart);
        QVERIFY(run.context.scripted.boxes().isEmpty());
        // The library is asked exactly once, with the version and language string.
        QCOMPARE(run.library.calls, QStringList({"1.9.6/ENGLISCH"}));
        QCOMPARE(run.form->windowTitle(), QStringLiteral("Folivo 1.9.6"));

        // Seven XML files plus sixty category files, and nothing else. Because the listing
        // includes directories, the Tutorial folder must be gone once its files were copied.
        QStringList expected{"Calendar.xml", "Column1.xml",        "Column2.xml", "Column3.xml",
                             "ReminderConfig.xml", "ReminderData.xml", "User.xml"};
        // Category file names run over indexes 1 to 60.
        for (int i = 1; i <= 60; ++i)
            expected << getCategoryFilenameFromIndex1to60(i);
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                            QDir::Name),
                 expected);

        // 02-07 has no tutorial file, so it must hold the empty category: 11 CRLF line ends, the
        // last six of them lines holding a single space.
        const QByteArray empty = readAll(dir.filePath("02-07-Category.nbw"));
        QCOMPARE(empty, CodePage1252::joinLines(emptyCategoryFileLines(true)));
        QCOMPARE(empty.count("\r\n"), 11);
        QVERIFY(empty.endsWith(QByteArray(" \r\n").repeated(6)));
        // Tutorial rows 1 to 3 land byte for byte in column 1 as 01-01 to 01-03.
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(readAll(dir.filePath(QStringLiteral("01-0%1-Category.nbw").arg(i))),
                     readAll(QStringLiteral(FV_SOURCE_DIR "/Tutorial/t01-0%1-Category.nbw").arg(i)));
        }
        QCOMPARE(readAll(dir.filePath("Column1.xml")), readAll(FV_TEST_DATA "/Column1-default.xml"));
        QCOMPARE(readColumnFile(dir.filePath("Column2.xml")).category(1).categoryName, QStringLiteral("Column two"));
        QCOMPARE(readColumnFile(dir.filePath("Column3.xml")).category(1).categoryColor, uint8_t(CATEGORYYELLOW));

        // Pictures for a person to look at: the window on three pages of different designs.
        if (const QString shots = qEnvironmentVariable("FV_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            run.form->resize(1000, 720);
            // Tabs 0, 1 and 5 are saved as pictures 1, 2 and 6.
            for (int tab : {0, 1, 5}) {
                run.form->pageElements().tabs()->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                run.form->grab().save(QStringLiteral("%1/main-window-tab-%2.png").arg(shots).arg(tab + 1));
            }
        }

        // A later start is no first start and reads what the first one wrote.
        run.form->ExitFolivo(false);
        // A normal exit records exactly one ending, with code 0.
        QCOMPARE(run.endings, QList<int>({0}));
        // The second run on the same folder takes the files the first run wrote as existing data.
        TRun second;
        second.start(dir.path());
        second.runStartUpStages();
        QVERIFY(!second.form->runState().firstStart);
        QCOMPARE(second.form->columns().column(1).category(3).categoryName, QStringLiteral("Manual"));
        QVERIFY(second.context.scripted.boxes().isEmpty());
    }

    // A category the user already has is never overwritten by the tutorial. Its tutorial file
    // stays in Tutorial, while the copied rows are moved out.
    void tutorialStaysWhenItsCategoryExists()
    {
        QTemporaryDir dir;
        putTutorial(dir.path());
        // Row 2 already exists with user content.
        writeAll(dir.filePath("01-02-Category.nbw"), "mine");
        TRun run;
        run.start(dir.path());
        QCOMPARE(readAll(dir.filePath("01-02-Category.nbw")), QByteArray("mine"));
        QVERIFY(QFile::exists(dir.filePath("Tutorial/t01-02-Category.nbw")));
        // Row 1 was copied, so its tutorial source is gone; row 3 was still created.
        QVERIFY(!QFile::exists(dir.filePath("Tutorial/t01-01-Category.nbw")));
        QVERIFY(QFile::exists(dir.filePath("01-03-Category.nbw")));
    }

    // A folder that does not exist and is not created ends the start at once, with code 1.
    void folderWithoutRightsExplainsAndEnds()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("not-there");
        TRun run;
        // The one Yes answers the question about showing tips, which then shows five information
        // boxes.
        run.context.scripted.queueAnswer(TAnswer::Yes);  // show the tips
        run.start(missing);

        QCOMPARE(run.endings, QList<int>({1}));
        QVERIFY(run.form->runState().emergency);
        const auto errors = run.context.scripted.texts(TScriptedTalk::TKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith("Error: Folivo could not create any files!"));
        // The error names the folder path with a trailing slash.
        QVERIFY(errors[0].endsWith(missing + '/'));
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Question).size(), 1);
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Information).size(), 5);
        // The program must not create the folder on its own.
        QVERIFY(!QFileInfo::exists(missing));
        // With the start timer stopped, no later startup stage can run after the emergency.
        QVERIFY(!run.form->startup().startTimer()->isActive());
    }

    // A column file cut short is repaired: categories that were read keep their names, and the
    // missing ones are named by their number.
    void damagedColumnIsRepairedWithNumberedNames()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        // Lines are decoded from the code page before splitting. The first 59 lines are kept (3 +
        // 14 * 4), then the closing tag is added so the file still ends like a column file.
        QStringList lines = CodePage1252::splitLines(CodePage1252::decode(readAll(dir.filePath("Column2.xml"))));
        lines = lines.mid(0, 3 + 14 * 4) << "</FolivoColumn>";
        const QByteArray cut = CodePage1252::joinLines(lines);
        writeAll(dir.filePath("Column2.xml"), cut);

        TRun run;
        // Yes answers the repair question.
        run.context.scripted.queueAnswer(TAnswer::Yes);
        run.start(dir.path());
        QVERIFY(!run.form->runState().emergency);
        const TColumn column = readColumnFile(dir.filePath("Column2.xml"));
        // Categories after the cut get their number as name; 2, 15 and 20 are checked.
        QCOMPARE(column.category(1).categoryName, QStringLiteral("Column two"));  // read before the cut
        QCOMPARE(column.category(2).categoryName, QStringLiteral("2"));
        QCOMPARE(column.category(15).categoryName, QStringLiteral("15"));
        QCOMPARE(column.category(20).categoryName, QStringLiteral("20"));
        // The damaged file is set aside exactly once under a FolivoColumn_*.tmp name, byte for
        // byte as it was before the repair.
        const QStringList setAside = QDir(dir.path()).entryList({"FolivoColumn_*.tmp"});
        QCOMPARE(setAside.size(), 1);
        QCOMPARE(readAll(dir.filePath(setAside[0])), cut);
    }

    // The earlier product's database in the program's folder: its settings are
    // taken when the window is made, its categories after one question in the
    // first stage; a refusal ends the start with the old files as they were.
    void anOldDatabaseIsTakenOverAtStart_data()
    {
        // One row accepts the conversion, the other refuses it.
        QTest::addColumn<bool>("convert");
        QTest::newRow("converted") << true;
        QTest::newRow("declined") << false;
    }
    void anOldDatabaseIsTakenOverAtStart()
    {
        QFETCH(bool, convert);
        using namespace OldDatabaseFixture;
        QTemporaryDir dir;
        // Only the first name of the first column is set, so it can be traced into Column1.xml.
        TOldConfigContent config;
        config.columnNames[0][0] = QStringLiteral("Old first");
        QVERIFY(writeFile(dir.filePath("Config.zq8"), writeOldConfigFile(config)));
        QVERIFY(writeFile(dir.filePath("01 Site.ZQ8"), writeOldCategoryFile(labelledCategory("A"))));
        // Two old category files, 01 and 45, labelled A and B.
        QVERIFY(writeFile(dir.filePath("45 Site.ZQ8"), writeOldCategoryFile(labelledCategory("B"))));

        TRun run;
        run.context.scripted.queueAnswer(convert ? TAnswer::Yes : TAnswer::No);
        run.start(dir.path());
        run.runStartUpStages();
        // The question is asked once, whatever the answer.
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Question).size(), 1);
        // The settings were taken when the window was made, so this holds in both rows.
        QCOMPARE(readColumnFile(dir.filePath("Column1.xml")).category(1).categoryName, QStringLiteral("Old first"));
        // A refusal records an ending and leaves both old files in place.
        if (!convert) {
            QVERIFY(!run.endings.isEmpty());
            QVERIFY(QFile::exists(dir.filePath("01 Site.ZQ8")));
            QVERIFY(QFile::exists(dir.filePath("45 Site.ZQ8")));
            return;
        }
        // When converted, the start goes on and both old files are renamed with the -deprecated-
        // prefix.
        QVERIFY(run.endings.isEmpty());
        QVERIFY(QFile::exists(dir.filePath("-deprecated-01 Site.ZQ8")));
        QVERIFY(QFile::exists(dir.filePath("-deprecated-45 Site.ZQ8")));
        QCOMPARE(run.form->columns().selectedColumn(), 1);
        QCOMPARE(run.form->columns().selectedCategory(), 1);
        QCOMPARE(run.form->pageElements().tabs()->tabText(0), QStringLiteral("A tab 1"));
        // The content of file 45 is found in 03-05.
        QVERIFY(readAll(dir.filePath("03-05-Category.nbw")).contains("B 1.1"));
        run.form->ExitFolivo(false);

        // Nothing is left to ask about.
        TRun again;
        again.start(dir.path());
        again.runStartUpStages();
        QVERIFY(again.context.scripted.texts(TScriptedTalk::TKind::Question).isEmpty());
        QCOMPARE(again.form->pageElements().tabs()->tabText(0), QStringLiteral("A tab 1"));
        again.form->ExitFolivo(false);
    }

    // A power cut between "data file -> backup" and "temporary -> data file":
    // the next start brings the notes back instead of creating an empty category.
    void interruptedSaveIsPutBackAtStart()
    {
        // putTutorial followed by startedFolder gives a folder whose first category holds the
        // tutorial notes.
        QTemporaryDir dir;
        putTutorial(dir.path());
        startedFolder(dir);
        const QString data = dir.filePath("01-01-Category.nbw");
        const QByteArray notes = readAll(data);
        // The backup name is the data file name plus an _ds_ tag and .tmp, as it stands after the
        // first rename of a save.
        const QString backup = data + "_ds_{12345678-1234-1234-1234-123456789ABC}.tmp";
        // Leaves only the backup, as a power cut between the two renames would.
        QVERIFY(QFile::rename(data, backup));

        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(!run.form->runState().emergency);
        // The notes are back under the data name, and the backup is gone rather than kept twice.
        QCOMPARE(readAll(data), notes);
        QVERIFY(!QFile::exists(backup));
        QVERIFY(run.form->pageElements().pageCount() > 1);
        QVERIFY(!run.form->pageElements().tabs()->tabText(0).isEmpty());
        const QStringList told = run.context.scripted.texts(TScriptedTalk::TKind::Information);
        // Exactly one information box tells which file was put back.
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains("01-01-Category.nbw"));
        run.form->ExitFolivo(false);
        // The exit must not replace the restored notes with an empty category.
        QCOMPARE(readAll(data), notes);
    }

    // Three kinds of damage to User.xml, each of which must end the start without any file being
    // written.
    void refusedRepairAndLockedFilesWriteNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("end tag before start tag") << "order";
        QTest::newRow("too short") << "short";
        QTest::newRow("unreadable") << "locked";
    }
    void refusedRepairAndLockedFilesWriteNothing()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        startedFolder(dir);
        const QString user = dir.filePath("User.xml");
        // order puts the end tag before the start tag; short leaves only the XML header; locked
        // replaces the file by a directory of the same name, so it exists but cannot be opened.
        if (damage == "order") {
            writeAll(user, "<?xml?>\r\n<!-- -->\r\n</FolivoUser>\r\n<FolivoUser>\r\n");
        } else if (damage == "short") {
            writeAll(user, "<?xml?>\r\n");
        } else {
            QFile::remove(user);
            QDir().mkdir(user);
        }
        // Taken after the damage, so any write during the start shows up as a difference.
        const auto before = snapshot(dir.path());

        TRun run;
        run.start(dir.path());
        // The ending has code 1, the form is in emergency and the folder is unchanged.
        QCOMPARE(run.endings, QList<int>({1}));
        QVERIFY(run.form->runState().emergency);
        QCOMPARE(snapshot(dir.path()), before);
        const QString firstError = run.context.scripted.texts(TScriptedTalk::TKind::Error).value(0);
        // A locked file and a damaged file give different first errors; the message is printed if
        // the check fails.
        QVERIFY2(firstError.startsWith(damage == "locked" ? "Load Error! File " + user + " is in use and locked."
                                                          : "Load Error! File damaged:"),
                 qPrintable(firstError));
    }

    // An unreadable Column1 stops the start before the missing Column2 is created again.
    void anEmergencyDuringStartUpWritesNothingMore()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        QFile::remove(dir.filePath("Column1.xml"));
        // A directory under the file's name makes the file present but not readable.
        QDir().mkdir(dir.filePath("Column1.xml"));  // there but unreadable
        QFile::remove(dir.filePath("Column2.xml"));
        TRun run;
        run.start(dir.path());
        QCOMPARE(run.endings, QList<int>({1}));
        QVERIFY(!QFile::exists(dir.filePath("Column2.xml")));
        // Only the one locked message is shown; no later step adds a box.
        QCOMPARE(run.context.scripted.boxes().size(), 1);  // the locked message only
    }

    // A page whose design name is unknown is still shown, edited and saved with its fields and its
    // name unchanged.
    void pagesOfAnUnknownDesignKeepTheirFields()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        QByteArray category = readAll(FV_TEST_DATA "/Category-full.nbw");
        // Only the design name in the full category sample is changed.
        category.replace("\"TWO_FIELDS_VERTICAL\"", "\"SOME_FUTURE_DESIGN\"");
        writeAll(dir.filePath("01-01-Category.nbw"), category);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        QTextEdit* first = run.form->pageElements().textField(1, 1);
        QVERIFY(first && !first->isHidden());
        // Inserts text at the start of field 1 on page 1, so the save must carry the edit.
        QTextCursor(first->document()).insertText("More: ");
        run.form->ExitFolivo(false);
        TCategoryRecord saved;
        QCOMPARE(loadCategoryFile(dir.filePath("01-01-Category.nbw"), saved), RESULT_LOADSAVEOKAY);
        QCOMPARE(saved.pages[0].designName, QStringLiteral("SOME_FUTURE_DESIGN"));
        QCOMPARE(saved.pages[0].fields.size(), size_t(2));
        QVERIFY(Rtf::rtfToPlainText(saved.pages[0].fields[0].rtf).startsWith("More: Eggs"));
        // The unknown name is also written back in the file's raw text form.
        QVERIFY(readAll(dir.filePath("01-01-Category.nbw")).contains("= \"SOME_FUTURE_DESIGN\" </PageDesign>"));
    }

    // A normal exit saves the changed window position and page. A restart does not save, even with
    // the settings marked changed.
    void exitSavesChangedSettingsButRestartDoesNot()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        // Index 1 is the second page.
        run.form->pageElements().tabs()->setCurrentIndex(1);
        run.form->move(345, 67);
        QVERIFY(run.form->runState().dirty.user);  // moving and paging are remembered
        run.form->ExitFolivo(false);
        TUser user;
        loadUserFile(dir.filePath("User.xml"), dir.path(), user);
        QCOMPARE(user.userFormPositionLeft, 345);
        // The last page is stored counting from 1, so index 1 is saved as 2.
        QCOMPARE(user.userColumn1.columnLastSelectedPage, uint8_t(2));

        // The next start opens that page.
        TRun again;
        again.start(dir.path());
        again.runStartUpStages();
        QCOMPARE(again.form->pageElements().tabs()->currentIndex(), 1);
        again.form->ExitFolivo(true);
        // Still one ending for the first run, with code 0; the forced exit of again is counted on
        // again.
        QCOMPARE(run.endings, QList<int>({0}));

        // Restart records one start of the program, one release and ending 0, yet the position
        // saved earlier (345) stays in User.xml.
        TRun restarting;
        restarting.start(dir.path());
        restarting.form->move(900, 67);
        restarting.form->runState().dirty.user = true;
        restarting.form->runState().restart = true;
        restarting.form->Restart();
        QCOMPARE(restarting.restarts, QStringList({"started"}));
        QCOMPARE(restarting.releases, 1);
        QCOMPARE(restarting.endings, QList<int>({0}));
        loadUserFile(dir.filePath("User.xml"), dir.path(), user);
        QCOMPARE(user.userFormPositionLeft, 345);
    }

    // An alarm two hours ahead: the exit offers to stay in the background.
    void exitOffersToStayForANearAppointment_data()
    {
        // For each answer to the question: whether the program ends and whether it is minimised.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("yes: stays in the background") << int(TAnswer::Yes) << false << true;
        QTest::newRow("no: ends") << int(TAnswer::No) << true << false;
        // A box that could not be shown neither ends the program nor minimises it.
        QTest::newRow("box failed: neither") << int(TAnswer::Failed) << false << false;
    }
    void exitOffersToStayForANearAppointment()
    {
        QFETCH(int, answer);
        QFETCH(bool, ended);
        QFETCH(bool, minimised);
        QTemporaryDir dir;
        startedFolder(dir);
        // Two hours ahead of now; the date is taken from this point in time, so a change of day is
        // covered.
        const QDateTime soon = QDateTime::currentDateTime().addSecs(2 * 3600);
        TReminderDataRecord record;
        record.reminderYear = soon.date().year();
        record.reminderMonth = uint8_t(soon.date().month());
        record.reminderDay = uint8_t(soon.date().day());
        record.reminderHour = uint8_t(soon.time().hour());
        record.reminderSubject = QStringLiteral("Dentist");
        record.reminderAlarmType = TReminderAlarmType::POPUP;
        QVERIFY(saveReminderDataFile({record}, dir.filePath("ReminderData.xml"), true));
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        // Clears the boxes of the start, so only the exit question is counted.
        run.context.scripted.clear();
        run.context.scripted.queueAnswer(TAnswer(answer));
        run.form->ExitFolivo(false);
        const QStringList questions = run.context.scripted.texts(TScriptedTalk::TKind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].startsWith("You wanted to be reminded to a date:\r\nAt "));
        QVERIFY(questions[0].contains(" o'clock Dentist\r\n"));
        QCOMPARE(run.form->hasEnded(), ended);
        QCOMPARE(run.form->isMinimized(), minimised);
        // A forced exit never asks.
        if (!ended)
            run.form->ExitFolivo(true);
        // A forced exit ends in every row without asking again; the count of questions stays 1.
        QVERIFY(run.form->hasEnded());
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Question).size(), 1);
    }

    // Two emergency exits in a row: one error box, the changed flags are cleared, no file is
    // written and the read-only flag is removed again.
    void emergencyExitReportsOnceAndWritesNothing()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.form->runState().dirty.user = true;
        run.form->runState().dirty.column2 = true;
        setFileReadOnly(dir.filePath("Column2.xml"), true);  // our own lock: given back, never left behind
        const auto before = snapshot(dir.path());
        // The second call must neither report again nor add a second failing exit.
        run.form->emergencyExitWithoutSaving(true);
        run.form->emergencyExitWithoutSaving(true);
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Error).size(), 1);
        QVERIFY(run.context.scripted.texts(TScriptedTalk::TKind::Error)[0].startsWith("A File Error has occured!"));
        QVERIFY(!run.form->runState().dirty.any());
        QCOMPARE(snapshot(dir.path()), before);
        // Column2 is writable again afterwards.
        QVERIFY(!isFileReadOnly(dir.filePath("Column2.xml")));
        QCOMPARE(run.endings.value(0), 1);
    }

    // A failed library call and a library answer that does not match each show their own error,
    // and the start still goes on.
    void libraryMismatchIsShownAndStartGoesOn_data()
    {
        QTest::addColumn<bool>("callFails");
        QTest::addColumn<QString>("shown");
        QTest::newRow("failed call") << true << "Attention! The used DLL is not compatible!";
        QTest::newRow("library answer") << false << "DLL - Wrong language!";
    }
    void libraryMismatchIsShownAndStartGoesOn()
    {
        QFETCH(bool, callFails);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        // Resetting the answer makes the library call fail.
        if (callFails)
            run.library.answer.reset();
        else
            run.library.answer = QStringLiteral("DLL - Wrong language! \r\n\r\nExpected:  X\r\nFound:  ENGLISH");
        run.start(dir.path());
        run.runStartUpStages();
        QVERIFY(run.context.scripted.texts(TScriptedTalk::TKind::Error).value(0).startsWith(shown));
        // No ending: the mismatch is only reported.
        QVERIFY(run.endings.isEmpty());
    }

    // An exception thrown inside event delivery is reported once through the handler, and the
    // program keeps delivering events.
    void unhandledExceptionIsReportedAndTheProgramGoesOn()
    {
        // The cast relies on main having built a TFolivoApplication.
        auto* app = static_cast<TFolivoApplication*>(QCoreApplication::instance());
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        // Routes each caught exception to the form's own report, which shows it as an error box.
        app->setExceptionHandler([&run](const QString& message, const QString& className) {
            run.form->ApplicationEventsOnException(message, className);
        });
        TThrowingObject object;
        // Both events are posted before one processEvents call, so the counted event is delivered
        // only if the loop survives the throw.
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&object, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::processEvents();
        // Clears the handler before run goes out of scope, so no later exception reaches a
        // destroyed form.
        app->setExceptionHandler({});
        // The report holds the exception text and its class name in parentheses.
        QCOMPARE(run.context.scripted.texts(TScriptedTalk::TKind::Error),
                 QStringList({"An unknown error occured:\r\nboom (std::runtime_error)"}));
        // The event posted after the throw was still delivered.
        QCOMPARE(object.handled, 1);
    }

    // With the one-instance setting, a running program answers a second start and stops answering
    // once it has ended. Without the setting, it never answers, and the title changes.
    void secondStartsComeForwardOnlyWithTheSetting()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        {
            TRun run;
            run.start(dir.path());
            QVERIFY(run.form->comeForward());
            run.form->ExitFolivo(true);
            QVERIFY(!run.form->comeForward());
        }
        TUser user;
        loadUserFile(dir.filePath("User.xml"), dir.path(), user);
        // Turns off the one-instance setting in User.xml.
        user.userStartOneInstance = false;
        QVERIFY(saveUserFile(user, dir.filePath("User.xml"), true));
        TRun run;
        run.start(dir.path());
        QCOMPARE(run.form->windowTitle(), QStringLiteral("Folivo Organizer"));
        QVERIFY(!run.form->comeForward());
    }

    // -m minimises the start only when it is the first argument.
    void startMinimisedOnlyWithTheFirstArgument()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun minimised;
        minimised.start(dir.path(), {"-m"});
        // The two startup timers are fired by hand: after the first stage the window is still
        // hidden, after the second it is minimised.
        minimised.form->startup().tmrStartUpTimer();
        QVERIFY(!minimised.form->isVisible());
        minimised.form->startup().tmrSecondStartUpStageTimer();
        QVERIFY(minimised.form->isMinimized());

        TRun normal;
        // -m as second argument is ignored.
        normal.start(dir.path(), {"x", "-m"});
        normal.runStartUpStages();
        QVERIFY(normal.form->isVisible());
        QVERIFY(!normal.form->isMinimized());
    }

    // Changing the page design keeps the text of every filled field in the same order. A design
    // with too few fields for the filled ones is refused.
    void pageDesignCommandKeepsTheTextOfFieldsThatStay()
    {
        QTemporaryDir dir;
        putTutorial(dir.path());
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        // The second tab shows page 2, whose three fields are all filled.
        run.form->pageElements().tabs()->setCurrentIndex(1);  // three filled fields side by side
        TPageElements& elements = run.form->pageElements();
        QStringList before;
        for (int f = 1; f <= 3; ++f)
            before << elements.textField(2, f)->toPlainText();
        TCategoryRecord original;
        QCOMPARE(loadCategoryFile(dir.filePath("01-01-Category.nbw"), original), RESULT_LOADSAVEOKAY);
        QStringList originalTexts;
        // Non-empty fields of page 2 as stored in the file, to compare with the file written at
        // exit.
        for (const TCategoryField& field : original.pages[1].fields) {
            if (!field.empty)
                originalTexts << Rtf::rtfToPlainText(field.rtf);
        }
        QCOMPARE(originalTexts.size(), 3);

        // designAnswer is the design the design dialog returns.
        run.library.designAnswer = pageDesignFromName("NINE_FIELDS_THREE_COLUMNS");
        run.form->PageDesignClick();
        // The dialog was opened once, with the page's current design.
        QCOMPARE(run.library.designCalls, QList<int>({pageDesignFromName("THREE_FIELDS_VERTICAL")}));
        QCOMPARE(elements.layout(2).design, uint8_t(pageDesignFromName("NINE_FIELDS_THREE_COLUMNS")));
        // The new ninth field is shown.
        QVERIFY(!elements.textField(2, 9)->isHidden());
        QStringList after;
        for (int f = 1; f <= 9; ++f) {
            const QString text = elements.textField(2, f)->toPlainText();
            if (!text.isEmpty())
                after << text;
        }
        QCOMPARE(after, before);
        QVERIFY(run.form->runState().dirty.category);

        // Three filled fields do not fit one: nothing changes.
        run.library.designAnswer = pageDesignFromName("ONE_FIELD");
        run.form->PageDesignClick();
        QCOMPARE(elements.layout(2).design, uint8_t(pageDesignFromName("NINE_FIELDS_THREE_COLUMNS")));

        run.form->ExitFolivo(false);
        TCategoryRecord saved;
        QCOMPARE(loadCategoryFile(dir.filePath("01-01-Category.nbw"), saved), RESULT_LOADSAVEOKAY);
        // The saved page has nine fields, and its non-empty ones hold the original texts in their
        // original order.
        QCOMPARE(saved.pages[1].design, pageDesignFromName("NINE_FIELDS_THREE_COLUMNS"));
        QCOMPARE(saved.pages[1].fields.size(), size_t(9));
        QStringList savedTexts;
        for (const TCategoryField& field : saved.pages[1].fields) {
            if (!field.empty)
                savedTexts << Rtf::rtfToPlainText(field.rtf);
        }
        QCOMPARE(savedTexts, originalTexts);
    }

    // previousDatabaseCandidates lists the program folder, the home folder and the data folder's
    // parent in a fixed order.
    void previousDatabases()
    {
        QCOMPARE(FirstStart::previousDatabaseCandidates("/srv/notes/Folivo", "/home/ann"),
                 QStringList({"/opt/Folivo/", "/home/ann/Folivo/", "/opt/ZQ8/", "/home/ann/ZQ8/", "/srv/notes/ZQ8/"}));
        // The folder beside a data folder in /opt is the program-files candidate already.
        QCOMPARE(FirstStart::previousDatabaseCandidates("/opt/Folivo/", "/root").last(), QStringLiteral("/root/ZQ8/"));

        // Here old holds categories at its top level, older only in its Backup folder, and data is
        // the current folder.
        QTemporaryDir dir;
        const QString root = dir.path() + '/';
        QDir().mkpath(root + "old/Backup");
        QDir().mkpath(root + "older/Backup");
        QDir().mkpath(root + "data");
        writeAll(root + "old/01-01-Category.nbw", "x");
        writeAll(root + "old/Backup/01-01-Category.nbw", "x");
        writeAll(root + "older/Backup/01 Site.ZQ8", "x");
        writeAll(root + "data/01-01-Category.nbw", "x");
        // Out of five candidates, only old and older give a notice; missing has no files, and data
        // is the folder itself.
        const QStringList notices = FirstStart::previousDatabaseNotices(
            root + "data/", {root + "missing/", root + "old/", root + "older/", root + "DATA/", root + "data/"});
        QCOMPARE(notices.size(), 2);
        QVERIFY(notices[0].contains("installation in " + root + "old/\r\n"));
        QVERIFY(notices[1].contains(root + "older/Backup/"));
    }
};

// The application object must exist before qExec, because the exception test casts the running
// instance to TFolivoApplication.
int main(int argc, char* argv[])
{
    TFolivoApplication app(argc, argv);
    LifecycleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LifecycleTest.moc"

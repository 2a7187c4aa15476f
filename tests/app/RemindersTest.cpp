/*
 * Tests the reminder appointment list (TReminders): loading and saving ReminderData.xml, repairing
 * damaged or impossible data, deleting and inserting appointments in date order, and the commands
 * that open the date editor. Each test builds a TFixture, which owns a temporary data folder, a
 * run state and a TReminders whose clock is fixed at 29 February 2024, 10:00. Its hooks stand in
 * for the window's calls and record their names in order, so a test checks both the resulting list
 * and the sequence of window callbacks. Message boxes, sleeps and emergency exits are read back
 * from the test context, and written files are compared byte for byte with the golden file.
 */
#include "TestFiles.h"
#include "AppMessages.h"
#include "CodePage1252.h"
#include "LoadSaveReminder.h"
#include "ReminderFixtures.h"
#include "RunState.h"
#include "TestContext.h"
#include "XMLHelperLibrary.h"
#include "reminder/ReminderEvents.h"
#include "reminder/Reminders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected bytes of the default example list written for the fixed date. Both a load that
// finds no file and a successful save of createDefaultReminderData(fixedNow()) must produce
// exactly this.
const char* const kGolden = FV_TEST_DATA "/ReminderData-default-2024-02-29.xml";


// Handed to TReminders as its clock, so the examples, next events and date repairs come out the
// same on every run. 29 February 2024 is a leap day, and the yearly example is repaired to 28
// February.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 2, 29), QTime(10, 0));
}

// Every record falls on 1 March 2024, so records built here sort only by hour. The tests use hours
// 10, 12 and 14 for "a", "b" and "c".
TReminderDataRecord appointmentAt(const QString& subject, int hour, TReminderAlarmType alarm = TReminderAlarmType::OFF)
{
    TReminderDataRecord record;
    record.reminderYear = 2024;
    record.reminderMonth = 3;
    record.reminderDay = 1;
    record.reminderHour = uint8_t(hour);
    record.reminderSubject = subject;
    record.reminderPriority = QStringLiteral("Normal");
    record.reminderAlarmType = alarm;
    return record;
}


// A data folder with its appointment list, a fixed clock and hooks that note their calls.
struct TFixture
{
    // reminders is declared after dir and state, so both exist when its constructor reads
    // dir.path() and binds state. Declaring it earlier would hand it an unbuilt folder.
    TFixture() : reminders(dir.path(), state, fixedNow)
    {
        TReminderHooks hooks;
        // Each hook captures this, so a TFixture must stay where it was built. The name pointer is
        // stored as given, so only string literals are passed.
        auto note = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        hooks.loadReminderConfig = note("loadReminderConfig");
        hooks.saveReminderConfig = note("saveReminderConfig");
        hooks.refreshReminder = note("refreshReminder");
        hooks.RefreshPreviewDate = note("RefreshPreviewDate");
        hooks.clearReminderSelection = note("clearReminderSelection");
        hooks.spreadColumnsEvenly = note("spreadColumnsEvenly");
        hooks.startReminderTimer = note("startReminderTimer");
        // Receives grid rows, not record indexes. Row 0 is the header, so the record at index i
        // shows at row i + 1.
        hooks.showInsertedReminderRow = [this](int row) { shownRows << row; };
        reminders.setHooks(hooks);
    }
    QString file() const { return dir.filePath("ReminderData.xml"); }
    void writeFile(const ReminderRecords& records)
    {
        // A failing QVERIFY returns only from this helper. The failure is still recorded, but the
        // calling test runs on.
        QVERIFY(saveReminderDataFile(records, file(), true));
    }

    TTestContext context;
    QTemporaryDir dir;
    TRunState state;
    TReminders reminders;
    QStringList calls;
    QList<int> shownRows;
};

}  // namespace

class RemindersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The only difference between the rows is the single sleep recorded before the examples are
    // written: 1 on a first start, 10000 on a later one.
    void missingFileGetsTheExamples_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<int>("retryDelay");
        QTest::newRow("first start") << true << 1;
        QTest::newRow("later start") << false << 10000;
    }
    void missingFileGetsTheExamples()
    {
        QFETCH(bool, firstStart);
        QFETCH(int, retryDelay);
        TFixture f;
        f.state.firstStart = firstStart;
        // loadReminder is the full path, with config, timer and refreshes. The other tests call
        // loadReminderData, which covers only the list and its file.
        f.reminders.loadReminder();
        QCOMPARE(readAll(f.file()), readAll(kGolden));
        QCOMPARE(f.reminders.records().size(), size_t(2));
        QVERIFY(!f.state.dirty.reminderData);
        QVERIFY(f.reminders.ReminderFileStamp() > 0);
        // The stamp must be the written file's own timestamp, so a later save can tell whether
        // another process changed the file.
        QCOMPARE(f.reminders.ReminderFileStamp(), getFileTimestamp(f.file()));
        QCOMPARE(f.context.sleeps, QList<int>({retryDelay}));
        QVERIFY(f.context.scripted.boxes().isEmpty());
        // The weekly example comes first; the yearly one was repaired to 28 February by the search.
        QVERIFY(f.reminders.nextEvent().has_value());
        QCOMPARE(f.reminders.nextEvent()->kind, nekRepetition);
        QCOMPARE(f.reminders.nextEvent()->index, 0);
        QCOMPARE(f.reminders.records()[1].reminderDay, uint8_t(28));
        // The config is loaded before the first refresh, saved before the timer starts, and the
        // preview refresh and selection clearing come last.
        QCOMPARE(f.calls, QStringList({"loadReminderConfig", "refreshReminder", "spreadColumnsEvenly",
                                       "saveReminderConfig", "startReminderTimer", "refreshReminder",
                                       "RefreshPreviewDate", "clearReminderSelection"}));
    }

    void damagedFileAsksForRepair_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::newRow("repaired") << true;
        QTest::newRow("refused") << false;
    }
    void damagedFileAsksForRepair()
    {
        QFETCH(bool, repair);
        TFixture f;
        // A count above the records: a parse error.
        QStringList lines = CodePage1252::splitLines(CodePage1252::decode(readAll(kGolden)));
        // Decoding as code page 1252 and joining again leaves every other line byte-identical, so
        // only the count differs from the golden file.
        lines[3] = "3";
        const QByteArray damaged = CodePage1252::joinLines(lines);
        QFile out(f.file());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(damaged);
        out.close();
        // This single queued answer decides the repair question that follows the two error boxes.
        f.context.scripted.queueAnswer(repair ? TAnswer::Yes : TAnswer::No);

        f.reminders.loadReminderData();
        const auto& boxes = f.context.scripted.boxes();
        // At least three boxes appear. Only the texts of the first two are fixed here.
        QVERIFY(boxes.size() >= 3);
        QCOMPARE(boxes[0].second, damagedFileMessage(f.file()));
        QCOMPARE(boxes[1].second, QStringLiteral("File \"ReminderData.xml\" containts your reminder appointments!"
                                                 "\r\n\r\nThis error has been found:\r\nXML parsing error"));
        const QStringList others =
            QDir(f.dir.path()).entryList({"ReminderData_*.tmp"}, QDir::Files);
        // On repair, the damaged bytes survive as exactly one ReminderData_*.tmp copy and the file
        // is rewritten as the examples. On refusal, the program takes one emergency exit, makes no
        // copy, leaves the file as found and has no next event.
        if (repair) {
            QCOMPARE(f.context.emergencyExits, 0);
            QCOMPARE(others.size(), 1);
            QCOMPARE(readAll(f.dir.filePath(others.first())), damaged);
            QCOMPARE(readAll(f.file()), readAll(kGolden));
            QCOMPARE(f.reminders.records().size(), size_t(2));
            QCOMPARE(f.reminders.ReminderFileStamp(), getFileTimestamp(f.file()));
        } else {
            QCOMPARE(f.context.emergencyExits, 1);
            QVERIFY(others.isEmpty());
            QCOMPARE(readAll(f.file()), damaged);
            QVERIFY(!f.reminders.nextEvent().has_value());
        }
    }

    void lockedFileEndsTheProgram()
    {
        TFixture f;
        // A directory at the file's path exists but cannot be opened as a file, so loading fails
        // without a parse error.
        QVERIFY(QDir().mkpath(f.file()));  // exists, but cannot be read as a file
        f.reminders.loadReminderData();
        QCOMPARE(f.context.scripted.texts(TScriptedTalk::TKind::Error), QStringList({lockedFileMessage(f.file())}));
        QCOMPARE(f.context.emergencyExits, 1);
        // One wait of 10000 happens before giving up.
        QCOMPARE(f.context.sleeps, QList<int>({10000}));
        QVERIFY(f.reminders.records().empty());
        QVERIFY(!f.calls.contains("startReminderTimer"));
    }

    void impossibleDateIsRepairedWhereUsed()
    {
        TFixture f;
        // 31 April does not exist. The expected result below is 30 April, and POPUP makes it the
        // next due event.
        ReminderRecords records{appointmentAt("dentist", 9, TReminderAlarmType::POPUP)};
        records[0].reminderMonth = 4;
        records[0].reminderDay = 31;
        f.writeFile(records);
        const QByteArray before = readAll(f.file());
        f.reminders.loadReminderData();
        QVERIFY(f.context.scripted.boxes().isEmpty());
        QCOMPARE(f.reminders.records()[0].reminderDay, uint8_t(30));
        QCOMPARE(f.reminders.nextEvent()->kind, nekDue);
        QCOMPARE(readAll(f.file()), before);  // the repair reaches the file with the next save
    }

    void failedSaveAsksOncePerStreak()
    {
        TFixture f;
        // A second list on a folder that does not exist, so every save fails until the folder is
        // made. It shares f.state, so the flags checked below are the ones this list sets.
        TReminders reminders(f.dir.filePath("gone"), f.state, fixedNow);
        reminders.records() = createDefaultReminderData(fixedNow());
        f.state.dirty.reminderData = true;
        // With one Yes queued, the question is asked, the save is retried and fails, and the
        // question is asked a second time. That gives two identical questions and two waits.
        f.context.scripted.queueAnswer(TAnswer::Yes);  // try again once
        reminders.saveReminderData();
        QCOMPARE(f.context.scripted.texts(TScriptedTalk::TKind::Question),
                 QStringList(2, AppMessages::saveRetryQuestion(reminders.reminderDataFileName())));
        QCOMPARE(f.context.sleeps, QList<int>({10000, 10000}));
        QVERIFY(f.state.SaveErrorShown);
        QVERIFY(f.state.exitNoSaveEnabled);
        QVERIFY(f.state.dirty.reminderData);  // still to be saved, at the latest on the way out
        // -1 marks that no file has been written or read by this list.
        QCOMPARE(reminders.ReminderFileStamp(), -1.0);

        // Later failures of the same streak neither wait nor ask; the list stays.
        f.context.scripted.clear();
        f.context.sleeps.clear();
        f.state.dirty.reminderData = true;
        reminders.saveReminderData();
        QVERIFY(f.context.scripted.boxes().isEmpty());
        QVERIFY(f.context.sleeps.isEmpty());
        QCOMPARE(reminders.records().size(), size_t(2));

        // The next success ends the streak.
        QVERIFY(QDir().mkpath(f.dir.filePath("gone")));
        f.state.dirty.reminderData = true;
        reminders.saveReminderData();
        QVERIFY(!f.state.SaveErrorShown);
        QVERIFY(!f.state.dirty.reminderData);
        QCOMPARE(readAll(reminders.reminderDataFileName()), readAll(kGolden));
    }

    void savingWithoutChangeWritesNothing()
    {
        TFixture f;
        f.reminders.loadReminderData();
        // Deleting the file shows the next save is skipped purely because the data is not dirty;
        // the file's absence is not noticed.
        QVERIFY(QFile::remove(f.file()));
        f.reminders.saveReminderData();
        QVERIFY(!QFile::exists(f.file()));
        f.state.dirty.reminderData = true;
        f.reminders.saveReminderData();
        QVERIFY(QFile::exists(f.file()));
    }

    // Another instance's file is read before the save; an unsaved change of
    // this one goes on top of it when its original is still there, and
    // becomes an appointment of its own when it is not.
    void anotherInstancesFileIsReadBeforeAnUnsavedChangeIsSaved()
    {
        TFixture f;
        f.reminders.loadReminderData();
        QVERIFY(!f.reminders.testForReminderChange());

        const TReminderDataRecord original = f.reminders.records()[0];
        TReminderDataRecord changed = original;
        changed.reminderSubject = QStringLiteral("changed here");
        // This leaves an unsaved change that pairs the original with its replacement, as well as
        // setting the dirty flag.
        f.reminders.replaceReminderDate(0, original, changed);
        QVERIFY(f.state.dirty.reminderData);
        const ReminderRecords theirs{appointmentAt("written there", 8)};
        // The file is replaced by what another instance wrote; it no longer holds the original
        // record.
        f.writeFile(theirs);
        QFile touched(f.file());
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // The modification time is moved one hour back, so it differs from the stamp taken at load
        // while being older. The save must read the file anyway.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        touched.close();
        const QByteArray written = readAll(f.file());
        f.calls.clear();

        f.reminders.saveReminder();
        // Since the original is gone from their list, the change is expected as a new appointment,
        // inserted at its date position among theirs.
        ReminderRecords expected = theirs;
        expected.insert(expected.begin() + dateOrderInsertionIndex(expected, changed), changed);
        QVERIFY(f.reminders.records() == expected);
        QVERIFY(!f.state.dirty.reminderData);
        QVERIFY(f.reminders.unsavedChanges().empty());
        QVERIFY(readAll(f.file()) != written);
        ReminderRecords stored;
        QCOMPARE(readReminderDataFile(f.file(), 1, stored), RESULT_LOADSAVEOKAY);
        QVERIFY(stored == expected);
        QCOMPARE(f.reminders.ReminderFileStamp(), getFileTimestamp(f.file()));
        // The config is saved and then reloaded before the list is rewritten.
        QCOMPARE(f.calls.mid(0, 2), QStringList({"saveReminderConfig", "loadReminderConfig"}));
    }

    void deleteReminderDate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << QStringList{"b", "c"};
        QTest::newRow("last") << 2 << QStringList{"a", "b"};
        // The index follows the grid, so -1 stands for the header row. Both -1 and 3 are out of
        // range and must delete nothing.
        QTest::newRow("header row") << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("beyond the list") << 3 << QStringList{"a", "b", "c"};
    }
    void deleteReminderDate()
    {
        QFETCH(int, index);
        QFETCH(QStringList, left);
        TFixture f;
        f.writeFile({appointmentAt("a", 10), appointmentAt("b", 12, TReminderAlarmType::POPUP), appointmentAt("c", 14)});
        const QByteArray before = readAll(f.file());
        f.reminders.loadReminderData();
        // Set to check that every call resets the edited row to -1, including calls that delete
        // nothing.
        f.reminders.setEditedReminderRow(2);
        f.calls.clear();

        f.reminders.DeleteReminderDate(index);
        QCOMPARE(f.reminders.EditedReminderRow(), -1);
        QCOMPARE(subjectsOf(f.reminders.records()), left);
        const bool deleted = left.size() == 2;
        ReminderRecords saved;
        QCOMPARE(readReminderDataFile(f.file(), 0, saved), RESULT_LOADSAVEOKAY);
        QCOMPARE(subjectsOf(saved), left);
        // When nothing is deleted, the file is not rewritten at all.
        if (!deleted)
            QCOMPARE(readAll(f.file()), before);
        QCOMPARE(f.calls.contains("RefreshPreviewDate"), deleted);
        // The last four calls, in this order, come at the end of every case, valid index or not.
        QCOMPARE(f.calls.mid(f.calls.size() - 4),
                 QStringList({"refreshReminder", "spreadColumnsEvenly", "clearReminderSelection",
                              "startReminderTimer"}));
    }

    void insertDialogDateInReminder_data()
    {
        QTest::addColumn<int>("editedRow");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("shownRow");
        // editedRow and shownRow are grid rows. Hour 12 equals "b", and the new record goes before
        // it at grid row 2.
        QTest::newRow("before its equal") << -1 << 12 << QStringList{"a", "new", "b", "c"} << 2;
        QTest::newRow("first") << -1 << 9 << QStringList{"new", "a", "b", "c"} << 1;
        QTest::newRow("last") << -1 << 15 << QStringList{"a", "b", "c", "new"} << 4;
        // Editing grid row 1 removes "a". The hour-13 record then falls between "b" (12) and "c"
        // (14), at grid row 2.
        QTest::newRow("edited record moves") << 1 << 13 << QStringList{"b", "new", "c"} << 2;
        QTest::newRow("header row edits nothing") << 0 << 12 << QStringList{"a", "new", "b", "c"} << 2;
        QTest::newRow("row beyond the grid") << 9 << 12 << QStringList{"a", "new", "b", "c"} << 2;
    }
    void insertDialogDateInReminder()
    {
        QFETCH(int, editedRow);
        QFETCH(int, hour);
        QFETCH(QStringList, order);
        QFETCH(int, shownRow);
        TFixture f;
        f.writeFile({appointmentAt("a", 10), appointmentAt("b", 12), appointmentAt("c", 14)});
        f.reminders.loadReminderData();
        TReminderDataRecord dialog = appointmentAt("new", hour, TReminderAlarmType::POPUP);
        dialog.reminderHasBeenReminded = TReminderState::WARNED;
        f.reminders.DialogReminderRecord() = dialog;
        f.reminders.setEditedReminderRow(editedRow);

        f.reminders.insertDialogDateInReminder();
        QCOMPARE(subjectsOf(f.reminders.records()), order);
        QCOMPARE(f.shownRows, QList<int>({shownRow}));
        QVERIFY(f.reminders.records()[size_t(shownRow - 1)] == dialog);
        QVERIFY(f.state.dirty.reminderData);
        // Only the new record has an alarm, so the next event points at it.
        QCOMPARE(f.reminders.nextEvent()->index, shownRow - 1);
    }

    // New and changed appointments through the date editor, with its answer scripted.
    void appointmentCommands_data()
    {
        QTest::addColumn<bool>("newDate");
        QTest::addColumn<int>("editedRow");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("order");
        // The editor's answer is always an hour-13 record, which lands between "b" and "c".
        QTest::newRow("new") << true << -1 << "new" << QStringList{"a", "b", "new", "c"};
        // A returned subject of "*Cancel*" leaves the list and the file unchanged.
        QTest::newRow("new, cancelled") << true << -1 << "*Cancel*" << QStringList{"a", "b", "c"};
        QTest::newRow("change") << false << 1 << "new" << QStringList{"b", "new", "c"};
        QTest::newRow("change, cancelled") << false << 1 << "*Cancel*" << QStringList{"a", "b", "c"};
        // Grid row 0 is the header, so the editor is never opened.
        QTest::newRow("change of no row") << false << 0 << "new" << QStringList{"a", "b", "c"};
    }
    void appointmentCommands()
    {
        QFETCH(bool, newDate);
        QFETCH(int, editedRow);
        QFETCH(QString, answer);
        QFETCH(QStringList, order);
        TFixture f;
        f.writeFile({appointmentAt("a", 10), appointmentAt("b", 12), appointmentAt("c", 14)});
        f.reminders.loadReminderData();
        QList<TReminderDataRecord> handedIn;
        QList<bool> newFlags;
        TReminderHooks hooks;
        hooks.stopReminderTimer = [&f] { f.calls << "stopReminderTimer"; };
        // Records what the editor is handed, then answers with the subject from the data row.
        hooks.GetDate = [&](bool isNew, const TReminderDataRecord& record) {
            handedIn << record;
            newFlags << isNew;
            TReminderDataRecord result = appointmentAt(answer, 13);
            return result;
        };
        // The calendar shows 5 March, after the fixed today, so a new appointment starts there.
        hooks.selectedCalendarDate = [] { return std::optional<QDate>(QDate(2024, 3, 5)); };
        f.reminders.setHooks(hooks);
        f.reminders.setEditedReminderRow(editedRow);
        if (newDate)
            f.reminders.openNewAppointment();
        else
            f.reminders.openAppointmentForEditing();
        QCOMPARE(f.calls.value(0), QStringLiteral("stopReminderTimer"));
        QCOMPARE(subjectsOf(f.reminders.records()), order);
        // What is shown is what is on disk.
        ReminderRecords saved;
        QCOMPARE(readReminderDataFile(f.file(), 0, saved), RESULT_LOADSAVEOKAY);
        QCOMPARE(subjectsOf(saved), order);
        // No editor call means there is nothing more to check.
        if (editedRow == 0) {
            QVERIFY(handedIn.isEmpty());
            return;
        }
        QCOMPARE(newFlags, QList<bool>{newDate});
        const TReminderDataRecord& start = handedIn.at(0);
        if (newDate) {
            // The calendar's day after today, at noon, nothing set.
            QCOMPARE(QString::asprintf("%d-%d-%d %d:%02d", start.reminderYear, start.reminderMonth, start.reminderDay,
                                       start.reminderHour, start.reminderMinute),
                     QStringLiteral("2024-3-5 12:00"));
            QCOMPARE(start.reminderSubject.toString(), QStringLiteral("..."));
            QCOMPARE(start.reminderFree2.toString(), QStringLiteral("Free2"));
            QCOMPARE(start.reminderAlarmType, TReminderAlarmType::OFF);
        } else {
            QCOMPARE(start.reminderSubject.toString(), QStringLiteral("a"));
        }
    }

    void newAppointmentStartsTodayUnlessTheCalendarIsAhead()
    {
        TFixture f;
        TReminderHooks hooks;
        hooks.selectedCalendarDate = [] { return std::optional<QDate>(QDate(2024, 2, 1)); };
        f.reminders.setHooks(hooks);
        // The calendar's 1 February lies before the fixed today, so the new record starts on 29
        // February instead.
        const TReminderDataRecord record = f.reminders.newAppointmentRecord();
        QCOMPARE(QDate(record.reminderYear, record.reminderMonth, record.reminderDay), QDate(2024, 2, 29));
    }
};

// The reminder logic runs without widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(RemindersTest)
#include "RemindersTest.moc"

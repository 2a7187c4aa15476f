// What the user typed or confirmed survives a data file that changed under
// the window: touched by a sync tool, rewritten by another window, removed.
// Whatever the next step is, the user's version ends in the file or in a kept
// copy that a message names, and no read-only mark of the window outlives it.

#include "CategoryFile.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "LoadSaveReminder.h"
#include "SafeSave.h"
#include "pages/PageElements.h"
#include "reminder/Reminders.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryStore.h"
#include "workspace/ColumnLocks.h"
#include "workspace/Columns.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <QTabBar>
#include <QTextEdit>

namespace {

using TKind = TScriptedTalk::TKind;

enum class TDisturbance { Touched, Rewritten, Removed };
enum class TStep { LockCommand, Save, Exit };

// Returns an empty array when the file cannot be opened, so reading a removed file gives empty
// text instead of failing inside this helper.
QByteArray fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What another program does to the file while the window holds changes.
void disturb(const QString& file, TDisturbance disturbance)
{
    switch (disturbance) {
    // Opening read-only is enough to get a handle for setFileTime. Moving the modification time 30
    // seconds past now gives a stamp that differs from the one the file had before, while the
    // content stays the same.
    case TDisturbance::Touched: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
        break;
    }
    case TDisturbance::Rewritten: {
        // As another window saves: the same bytes, a new file under the name.
        const QByteArray bytes = fileText(file);
        // The read-only mark is cleared first because the window may hold the file marked, and the
        // replace or remove would then fail. A failing QVERIFY only returns from this helper, so
        // the test goes on with the file undisturbed.
        setFileReadOnly(file, false);
        QVERIFY(safeSaveBytes(file, bytes).ok());
        break;
    }
    case TDisturbance::Removed:
        setFileReadOnly(file, false);
        QVERIFY(QFile::remove(file));
        break;
    }
}

// Gives every conflict test the same three named disturbances. The callback decides how each name
// becomes one or more rows.
void addDisturbanceRows(const std::function<void(const QByteArray&, TDisturbance)>& add)
{
    add("touched", TDisturbance::Touched);
    add("rewritten by another window", TDisturbance::Rewritten);
    add("removed", TDisturbance::Removed);
}

// Lists only plain files whose names match the kept-copy pattern. The tests take a non-empty list
// to mean that the window set the user's version aside.
QStringList keptFiles(const QString& folder)
{
    return QDir(folder).entryList({"*-kept-*.nbw"}, QDir::Files);
}

// Builds an appointment at hour 9 on the given day of a fixed year and month, with normal
// priority. The subject is the only field the later checks search for.
TReminderDataRecord appointment(const QString& subject, int day)
{
    TReminderDataRecord record;
    record.reminderYear = 2031;
    record.reminderMonth = 5;
    record.reminderDay = uint8_t(day);
    record.reminderHour = 9;
    record.reminderSubject = subject;
    record.reminderPriority = QStringLiteral("Normal");
    return record;
}

// The result of readReminderDataFile is not looked at, so a missing or unreadable file gives
// whatever the list holds after the call, not a failure here.
ReminderRecords storedAppointments(const QString& file)
{
    ReminderRecords records;
    readReminderDataFile(file, 1, records);
    return records;
}

// Needs an exact string match of the subject. An empty list gives false.
bool holdsSubject(const ReminderRecords& records, const QString& subject)
{
    return std::any_of(records.begin(), records.end(), [&subject](const TReminderDataRecord& record) {
        return record.reminderSubject.toString() == subject;
    });
}

}  // namespace

// Registering both enums lets the QTest data columns carry them and QFETCH read them back.
Q_DECLARE_METATYPE(TDisturbance)
Q_DECLARE_METATYPE(TStep)

class ConflictTest : public QObject
{
    Q_OBJECT

private:
    // A fresh folder for each test function, made in init, and the run started on it. The helpers
    // below dereference both, so they work only between init and the point where a test resets
    // m_run.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;

    TMainWindow& form() { return *m_run->form; }
    TScriptedTalk& talk() { return m_run->context.scripted; }
    QString categoryFile() { return m_folder->filePath(categoryFileName(1, 1)); }
    QString reminderFile() { return m_folder->filePath(QStringLiteral("ReminderData.xml")); }
    QTextEdit* firstField() { return firstFieldOfShownPage(form()); }
    void type(const QString& text)
    {
        // Types at the end of the first field of the shown page, so its existing text stays in
        // front. If no field is shown, QVERIFY returns from this helper and the test fails.
        QTextEdit* field = firstField();
        QVERIFY(field);
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, text);
    }
    // The file itself or the one kept copy that the one message names.
    QByteArray userVersion(bool* named)
    {
        // With no kept copy, the file's own content is the user's version and named stays false.
        // Otherwise the first kept copy is returned. named is set only when exactly one copy
        // exists and exactly one error message was shown that contains its full path. Two copies
        // or two messages leave it false even if the text survived.
        const QByteArray inFile = fileText(categoryFile());
        const QStringList kept = keptFiles(m_folder->path());
        *named = false;
        if (kept.isEmpty())
            return inFile;
        const QString keptPath = m_folder->filePath(kept.first());
        const QStringList errors = talk().texts(TKind::Error);
        *named = kept.size() == 1 && errors.size() == 1 && errors.first().contains(keptPath);
        return fileText(keptPath);
    }

private Q_SLOTS:
    // Setting the default to the C locale means that formatting during the tests does not follow
    // the locale settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        // Every test starts from a new copy of the tutorial folder. The checks confirm that
        // start-up left no emergency state and no unset hooks. Clearing talk drops the start-up
        // messages, so later message counts see only the test's own.
        m_folder = std::make_unique<QTemporaryDir>();
        m_run = startOnTutorialFolder(*m_folder);
        QVERIFY(!form().runState().emergency);
        QVERIFY(form().unsetHooks().isEmpty());
        talk().clear();
    }

    void cleanup()
    {
        // An empty endings list is taken to mean that no test ended the window, so it is closed
        // here. A test that already reset m_run skips this.
        if (m_run && m_run->endings.isEmpty())
            form().ExitNoSaveClick();
        m_run.reset();
    }

    void categoryChangeSurvives_data()
    {
        QTest::addColumn<TDisturbance>("disturbance");
        QTest::addColumn<TStep>("step");
        // Each disturbance is paired with each step, which gives nine rows with names such as
        // "removed, then save".
        const std::pair<const char*, TStep> steps[] = {{"a command that takes the lock", TStep::LockCommand},
                                                       {"save", TStep::Save},
                                                       {"exit", TStep::Exit}};
        addDisturbanceRows([&steps](const QByteArray& name, TDisturbance disturbance) {
            for (const auto& [stepName, step] : steps)
                QTest::newRow((name + ", then " + stepName).constData()) << disturbance << step;
        });
    }

    void categoryChangeSurvives()
    {
        QFETCH(TDisturbance, disturbance);
        QFETCH(TStep, step);
        // The category is dirty before the file changes, so the window holds unsaved text at the
        // moment of the disturbance. Clearing talk afterwards leaves only the messages from the
        // step for userVersion to count.
        type(QStringLiteral("typed and not saved"));
        QVERIFY(form().runState().dirty.category);
        disturb(categoryFile(), disturbance);
        talk().clear();

        switch (step) {
        case TStep::LockCommand:
            // What bold from the tool bar does before it changes the page.
            form().lockActualCategory();
            form().ExitNoSaveClick();
            break;
        case TStep::Save:
            form().cbtSaveButtonClick();
            form().ExitNoSaveClick();
            break;
        case TStep::Exit:
            form().ExitFolivo(true);
            break;
        }
        bool named = false;
        const QByteArray version = userVersion(&named);
        QVERIFY2(version.contains("typed and not saved"), "the typing is lost");
        // A kept copy must be named in the one error message. The failure text joins every error
        // shown, so a failing row tells what the user was told.
        if (!keptFiles(m_folder->path()).isEmpty())
            QVERIFY2(named, qPrintable(talk().texts(TKind::Error).join(" | ")));
        // A file that is gone is accepted. A file that exists must not be left with the read-only
        // mark.
        QVERIFY(!QFile::exists(categoryFile()) || !isFileReadOnly(categoryFile()));
        m_run.reset();
    }

    // The window's own mark goes with every way out; a file another window
    // marked meanwhile keeps its mark.
    void noMarkOutlivesTheWindow_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::newRow("exit") << "exit";
        QTest::newRow("exit without saving") << "nosave";
        QTest::newRow("emergency exit") << "emergency";
        QTest::newRow("after a conflict, exit without saving") << "conflict";
    }

    void noMarkOutlivesTheWindow()
    {
        QFETCH(QString, exit);
        type(QStringLiteral("held"));
        // Taking the column lock is what puts the read-only mark on the category file, as the next
        // check confirms. Every way out below must remove it, and the mark on Column1.xml too.
        QVERIFY(form().columnLocks().lockColumn());
        QVERIFY(isFileReadOnly(categoryFile()));
        if (exit == "exit") {
            form().ExitFolivo(true);
        } else if (exit == "nosave") {
            form().ExitNoSaveClick();
        } else if (exit == "emergency") {
            form().emergencyExitWithoutSaving(false);
        } else {
            // The conflict row changes the file while it is marked, then takes the category lock
            // before leaving without saving.
            disturb(categoryFile(), TDisturbance::Touched);
            form().lockActualCategory();
            form().ExitNoSaveClick();
        }
        QVERIFY(!isFileReadOnly(categoryFile()));
        QVERIFY(!isFileReadOnly(m_folder->filePath(QStringLiteral("Column1.xml"))));
        m_run.reset();
    }

    void anotherWindowsMarkIsLeftAlone()
    {
        type(QStringLiteral("mine"));
        // Another window saved over this one's and holds the category now.
        disturb(categoryFile(), TDisturbance::Rewritten);
        // The mark is set after the rewrite, as the other window would set it. The exit must leave
        // it alone, and the test clears it itself afterwards.
        QVERIFY(setFileReadOnly(categoryFile(), true));
        form().ExitNoSaveClick();
        QVERIFY(isFileReadOnly(categoryFile()));
        setFileReadOnly(categoryFile(), false);
        m_run.reset();
    }

    void newAppointmentSurvives_data()
    {
        QTest::addColumn<TDisturbance>("disturbance");
        addDisturbanceRows([](const QByteArray& name, TDisturbance disturbance) {
            QTest::newRow(name.constData()) << disturbance;
        });
    }

    // "New Date", the file changes while the editor is open, OK.
    void newAppointmentSurvives()
    {
        QFETCH(TDisturbance, disturbance);
        const ReminderRecords before = storedAppointments(reminderFile());
        m_run->library.getDate = [&](bool, const TReminderDataRecord&) {
            disturb(reminderFile(), disturbance);
            return appointment(QStringLiteral("Dentist"), 3);
        };
        form().reminders().openNewAppointment();
        const ReminderRecords stored = storedAppointments(reminderFile());
        QVERIFY(holdsSubject(stored, QStringLiteral("Dentist")));
        // After a removal the file holds only what the window writes back, so only the subject is
        // checked, not the count.
        if (disturbance != TDisturbance::Removed)
            QCOMPARE(stored.size(), before.size() + 1);
        QVERIFY(!form().runState().dirty.reminderData);
    }

    // Editing an appointment while another window saves the list: the edit
    // replaces the original; an original the other window changed too stays,
    // and the edit becomes an appointment of its own, which the user is told.
    void editedAppointmentSurvives_data()
    {
        QTest::addColumn<bool>("otherChangedIt");
        QTest::newRow("other window saved the list unchanged") << false;
        QTest::newRow("other window changed the same appointment") << true;
    }

    void editedAppointmentSurvives()
    {
        QFETCH(bool, otherChangedIt);
        TReminders& reminders = form().reminders();
        // Two appointments are seeded and saved, so the file matches the list and the dirty flag
        // is clear before the edit begins.
        reminders.records() = {appointment(QStringLiteral("Meeting"), 1), appointment(QStringLiteral("Lunch"), 2)};
        form().runState().dirty.reminderData = true;
        reminders.saveReminder();
        QVERIFY(!form().runState().dirty.reminderData);
        talk().clear();

        bool savedByOther = false;
        // Plays the other window during the edit. It reads the file, may rename the first stored
        // appointment, saves, and moves the time ahead. It then returns the record being edited
        // under a new subject.
        m_run->library.getDate = [&](bool, const TReminderDataRecord& record) {
            ReminderRecords theirs = storedAppointments(reminderFile());
            if (otherChangedIt)
                theirs[0].reminderSubject = QStringLiteral("Meeting moved by the other window");
            double stamp = 0;
            // savedByOther is checked after the edit, so a failed save here fails the test instead
            // of letting it pass without any conflict.
            savedByOther = saveReminderDataFile(theirs, reminderFile(), true, &stamp);
            QFile f(reminderFile());
            f.open(QIODevice::ReadOnly);
            f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime);
            TReminderDataRecord edited = record;
            edited.reminderSubject = QStringLiteral("Meeting, edited");
            return edited;
        };
        reminders.setEditedReminderRow(1);
        reminders.openAppointmentForEditing();
        QVERIFY(savedByOther);

        const ReminderRecords stored = storedAppointments(reminderFile());
        QVERIFY(holdsSubject(stored, QStringLiteral("Meeting, edited")));
        QVERIFY(holdsSubject(stored, QStringLiteral("Lunch")));
        // When the other window changed the appointment, three remain: its version, the edit as an
        // appointment of its own, and Lunch, with one information message naming the edit.
        // Otherwise two remain and nothing is said. The untouched "Meeting" must be gone in both
        // cases.
        QCOMPARE(holdsSubject(stored, QStringLiteral("Meeting moved by the other window")), otherChangedIt);
        QVERIFY(!holdsSubject(stored, QStringLiteral("Meeting")));
        QCOMPARE(stored.size(), size_t(otherChangedIt ? 3 : 2));
        const QStringList told = talk().texts(TKind::Information);
        QCOMPARE(told.size(), otherChangedIt ? 1 : 0);
        if (otherChangedIt)
            QVERIFY(told.first().contains("Meeting, edited"));
    }

    // A change of the list still unsaved at exit goes on top of the file
    // another window wrote.
    void unsavedListChangeAtExitSurvives_data() { newAppointmentSurvives_data(); }

    void unsavedListChangeAtExitSurvives()
    {
        QFETCH(TDisturbance, disturbance);
        TReminders& reminders = form().reminders();
        const TReminderDataRecord original = reminders.records().front();
        TReminderDataRecord moved = original;
        moved.reminderSubject = QStringLiteral("Moved on");
        // The first record changes only in memory. The disturbance comes afterwards, and
        // ExitFolivo(true) must write the change over whatever file is there by then.
        reminders.replaceReminderDate(0, original, moved);
        disturb(reminderFile(), disturbance);
        form().ExitFolivo(true);
        QVERIFY(holdsSubject(storedAppointments(reminderFile()), QStringLiteral("Moved on")));
        m_run.reset();
    }

    // A rename asked for after the column file changed lands on the file as it is now.
    void columnRenameSurvives_data() { newAppointmentSurvives_data(); }

    void columnRenameSurvives()
    {
        QFETCH(TDisturbance, disturbance);
        const QString column = m_folder->filePath(QStringLiteral("Column1.xml"));
        // The column file changes before the lock is taken. The lock must still succeed, even on a
        // removed file, and the rename of category 3 in column 1 must reach the file when the
        // column is unlocked and saved.
        disturb(column, disturbance);
        QVERIFY(form().columnLocks().lockColumn());
        form().columns().column(1).category(3).categoryName = QStringLiteral("Renamed after the change");
        form().columnLocks().UNlockColumnAndSave();
        QVERIFY(fileText(column).contains("Renamed after the change"));
        QVERIFY(!isFileReadOnly(column));
    }
};

// QTEST_MAIN supplies main, which runs each private slot and calls init before each test function
// and cleanup after it.
QTEST_MAIN(ConflictTest)
#include "ConflictTest.moc"

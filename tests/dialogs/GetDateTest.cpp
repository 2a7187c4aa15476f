/*
 * Tests the date editor TGetDateForm and the GetDate export that shows it modally. Most tests
 * build the form directly with the fixed "now" from fixedNow(), change its controls, and read the
 * result back through storeDialogToRecord(). describe() flattens a whole record into one line, so
 * a failed comparison shows every field. The export test instead lets GetDate open the real modal
 * editor; a zero-delay timer set up by callGetDate drives that editor from inside the dialog's
 * event loop, then cancels it if the script left it open.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "GetDateSRC.h"
#include "ReminderFixtures.h"
#include "TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Friday 10 May 2024, 10:20.
QDateTime fixedNow()
{
    // The form is given this moment in place of the clock, so the date list labels and the raising
    // of past times do not depend on the day the tests run.
    return QDateTime(QDate(2024, 5, 10), QTime(10, 20));
}

// What the editor gives back for a record it can express: the record with
// the literal link and free texts and no alarm state.
TReminderDataRecord asStored(TReminderDataRecord record)
{
    // The editor writes these fixed texts whatever the input held;
    // otherTypesAndTextsComeBackAsTheEditorWritesThem checks this with "mine" and "03-04".
    record.reminderCategory = QStringLiteral("Category");
    record.reminderPage = QStringLiteral("Page");
    record.reminderField = QStringLiteral("Field");
    record.reminderFree1 = QStringLiteral("Free1");
    record.reminderFree2 = QStringLiteral("Free2");
    record.reminderHasBeenReminded = TReminderState::NOTALARMED;
    // Only an empty priority is mapped here, so rows compared against asStored must use a priority
    // the editor keeps, such as "High"; an unknown one like "Hoch" also comes back as "Normal".
    if (record.reminderPriority.isEmpty())
        record.reminderPriority = QStringLiteral("Normal");
    return record;
}

template <class T>
T* child(QWidget& form, const char* name)
{
    // findChild searches all descendants by object name; qFatal stops the whole run, so a renamed
    // control fails at once instead of crashing later on a null pointer.
    T* found = form.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QString describe(const TReminderDataRecord& r)
{
    // 22 placeholders, filled in order: each single arg() takes the lowest number left, and the
    // three-string arg() calls fill three numbers in a row.
    return QStringLiteral("%1-%2-%3 %4:%5 '%6' '%7' %8 type%9 %10/%11/%12 timing%13 %14 %15 %16 term%17 '%18' born%19 "
                          "%20 %21 state%22")
        .arg(r.reminderYear)
        .arg(r.reminderMonth)
        .arg(r.reminderDay)
        .arg(r.reminderHour)
        .arg(r.reminderMinute)
        .arg(r.reminderSubject.toString(), r.reminderLocation.toString(), r.reminderPriority.toString())
        .arg(int(r.reminderAlarmType))
        .arg(r.reminderAlarmBeforeDays)
        .arg(r.reminderAlarmBeforeHours)
        .arg(r.reminderAlarmBeforeMins)
        .arg(int(r.reminderAlarmRepeat))
        .arg(r.reminderCategory.toString(), r.reminderPage.toString(), r.reminderField.toString())
        .arg(int(r.reminderRepetitionTerm))
        .arg(r.reminderRepetitionDetail.toString())
        .arg(r.reminderBirthYear)
        .arg(r.reminderFree1.toString(), r.reminderFree2.toString())
        .arg(int(r.reminderHasBeenReminded));
}

TGetDateForm* openEditor()
{
    // The editor GetDate opens is the active modal widget while it runs; qobject_cast yields null
    // when nothing modal is open or it is some other widget.
    return qobject_cast<TGetDateForm*>(QApplication::activeModalWidget());
}

// Calls the export; drive acts on the open editor and must close it.
TReminderDataRecord callGetDate(bool isNew, const TReminderDataRecord& record,
                                const std::function<void(TGetDateForm&)>& drive, QString* title = nullptr)
{
    // A zero-delay timer fires only once an event loop runs, which happens inside the modal editor
    // that GetDate opens, so the lambda finds the editor already open. title points at the
    // caller's local, which outlives the lambda because GetDate blocks until the editor closes.
    QTimer::singleShot(0, qApp, [drive, title] {
        TGetDateForm* editor = openEditor();
        // Nothing to drive: title is left as it was.
        if (!editor)
            return;
        if (title)
            *title = editor->windowTitle();
        drive(*editor);
        if (editor->isVisible())
            editor->cancelDate();  // never leave the test waiting on a dialog
    });
    // isNew becomes the export's 1/0 flag; the record goes by address, and
    // exportGivesTheEditedRecordOrTheCancelMark checks the caller's copy is not changed.
    return GetDate(isNew ? 1 : 0, u"DejaVu Sans", 0, 0, &record);
}

}  // namespace

class GetDateTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;

private Q_SLOTS:
    // The C locale fixes English month and weekday names, so labels like "Friday (May.10)" can be
    // compared literally.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Every choice the editor offers survives loading and storing unchanged.
    void recordsComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("record");
        // Every row starts from the same appointment, Monday 13 May at 14:30; the rest of the row
        // adds alarm and repetition words for the appointment fixture.
        const QString day = "2024-05-13 14:30 ";
        // Each row is one choice the editor can express: alarm types and timing with their highest
        // counts (23 hours, 14 days), weekday sets and every-N counts for daily, weekly and
        // monthly repetition, and a yearly birthday.
        const QStringList rows{
            "OFF",
            "POPUP ATDATE",
            "BRISKO ATDATE",
            "POPUP BEFORE mins:15",
            "POPUP BOTH mins:1",
            "POPUP BOTH hours:2",
            "BRISKO BEFORE hours:23",
            "BRISKO BEFORE days:14",
            "POPUP BOTH days:1",
            "DAILY detail:MO;WE;FR;",
            "DAILY detail:MO;TU;WE;TH;FR;SA;SU;",
            "DAILY detail:SU;",
            "DAILY detail:2",
            "DAILY detail:99",
            "DAILY detail:100",
            "WEEKLY",
            "WEEKLY detail:2",
            "WEEKLY detail:52",
            "MONTHLY",
            "MONTHLY detail:3",
            "MONTHLY detail:36",
            "YEARLY",
            "YEARLY born:1970",
            "POPUP BOTH hours:3 WEEKLY detail:4",
        };
        // The row text is also the row's name, so a failure names the choice.
        for (const QString& row : rows)
            QTest::newRow(qPrintable(row)) << day + row;
    }
    void recordsComeBackUnchanged()
    {
        QFETCH(QString, record);
        TReminderDataRecord in = appointment(record + " subject:Dentist");
        in.reminderLocation = QStringLiteral("at work");
        in.reminderPriority = QStringLiteral("High");
        // false marks an existing record; the form is only built, never shown.
        TGetDateForm form(false, in, fixedNow());
        QCOMPARE(describe(form.storeDialogToRecord()), describe(asStored(in)));
    }

    void dateListReadsFromToday()
    {
        TGetDateForm form(true, appointment("2024-05-10 12:00"), fixedNow());
        auto* list = child<QComboBox>(form, "cmbDatum");
        // Indexes 0 to 2 read Today, Tomorrow and Day after tomorrow, 3 to 7 give weekday names,
        // and from 8 on full dates. Index 2007 is 2007 days after 10 May 2024: 1826 days reach 10
        // May 2029, and 181 more reach 7 November.
        QCOMPARE(list->count(), kDateListLength);
        QCOMPARE(list->itemText(0), QStringLiteral("Today:   Friday (May.10)"));
        QCOMPARE(list->itemText(1), QStringLiteral("Tomorrow: Saturday (May.11)"));
        QCOMPARE(list->itemText(2), QStringLiteral("Day after tomorrow: Sunday (May.12)"));
        QCOMPARE(list->itemText(7), QStringLiteral("Friday (May.17)"));
        QCOMPARE(list->itemText(8), QStringLiteral("May-18-2024 (Sat)"));
        QCOMPARE(list->itemText(2007), QStringLiteral("November-07-2029 (Wed)"));
    }

    void pastAppointmentBecomesNow()
    {
        // An appointment before now selects index 0, and the time is also replaced: the stored
        // moment is 10:20, not 08:00.
        TGetDateForm form(false, appointment("2024-04-01 08:00 subject:old"), fixedNow());
        QCOMPARE(child<QComboBox>(form, "cmbDatum")->currentIndex(), 0);
        const TReminderDataRecord out = form.storeDialogToRecord();
        QCOMPARE(text(appointmentMoment(out)), QStringLiteral("2024-05-10 10:20"));
    }

    void dateBeyondTheListSelectsNothingAndStoresToday()
    {
        // 2031 lies past the end of the list, so nothing is selected and the stored year falls
        // back to today's.
        TGetDateForm form(false, appointment("2031-01-01 08:00"), fixedNow());
        QCOMPARE(child<QComboBox>(form, "cmbDatum")->currentIndex(), -1);
        QCOMPARE(form.storeDialogToRecord().reminderYear, 2024);
    }

    void typedTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("time");
        // The rows show the rules: a four-digit entry splits as hours and minutes ("1234" is
        // 12:34), while "930" gives 23:00, not 09:30; hours past 24 end as 23:00, "24:10" wraps to
        // 00:10, minutes past 59 end at 59 ("10.75"), and unreadable text gives noon.
        QTest::newRow("7") << "7" << false << "07:00";
        QTest::newRow("9:30") << "9:30" << false << "09:30";
        QTest::newRow("1234") << "1234" << false << "12:34";
        QTest::newRow("930") << "930" << false << "23:00";
        QTest::newRow("25:00") << "25:00" << false << "23:00";
        QTest::newRow("24:10") << "24:10" << false << "00:10";
        QTest::newRow("letter") << "x" << false << "12:00";
        QTest::newRow("empty") << "" << false << "12:00";
        QTest::newRow("18") << "18" << false << "18:00";
        QTest::newRow(" 5") << " 5" << false << "05:00";
        QTest::newRow("10.75") << "10.75" << false << "10:59";
        QTest::newRow("10 - 5") << "10 - 5" << false << "12:00";
        QTest::newRow("10:3") << "10:3" << false << "10:03";
        // With today's time 10:20 as the floor, an earlier hour is raised to 10 and keeps its
        // minutes (08:45 gives 10:45), while an earlier minute in the same hour becomes 10:20.
        QTest::newRow("today, earlier hour") << "08:45" << true << "10:45";
        QTest::newRow("today, earlier minute") << "10:05" << true << "10:20";
        QTest::newRow("today, later") << "11:05" << true << "11:05";
    }
    void typedTimes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, today);
        QFETCH(QString, time);
        const TTimeOfDay result =
            normalizeTimeText(typed, today ? std::optional<QTime>(QTime(10, 20)) : std::nullopt);
        QCOMPARE(QString::asprintf("%02d:%02d", result.hour, result.minute), time);
    }

    void otherTypesAndTextsComeBackAsTheEditorWritesThem()
    {
        // MYOWN is an alarm type the editor does not offer and ALARMED a state it does not keep;
        // both come back as POPUP and NOTALARMED.
        TReminderDataRecord in = appointment("2024-05-13 14:30 MYOWN ATDATE WEEKLY ALARMED subject:x");
        in.reminderFree1 = QStringLiteral("mine");
        in.reminderCategory = QStringLiteral("03-04");
        in.reminderPriority = QStringLiteral("Hoch");
        TGetDateForm form(false, in, fixedNow());
        const TReminderDataRecord out = form.storeDialogToRecord();
        QCOMPARE(out.reminderAlarmType, TReminderAlarmType::POPUP);
        QCOMPARE(out.reminderFree1.toString(), QStringLiteral("Free1"));
        QCOMPARE(out.reminderCategory.toString(), QStringLiteral("Category"));
        QCOMPARE(out.reminderHasBeenReminded, TReminderState::NOTALARMED);
        QCOMPARE(out.reminderPriority.toString(), QStringLiteral("Normal"));
    }

    void alarmCountFollowsItsUnit()
    {
        // The alarm count list is rebuilt whenever the unit changes: days offer 14 counts and
        // hours 23.
        TGetDateForm form(true, appointment("2024-05-13 14:30 POPUP BEFORE mins:20"), fixedNow());
        auto* count = child<QComboBox>(form, "cmbAlarmCount");
        auto* unit = child<QComboBox>(form, "cmbAlarmCountArt");
        QCOMPARE(count->currentText(), QStringLiteral("20"));
        QCOMPARE(unit->itemText(2), QStringLiteral("Days before"));
        // Switching from minutes to days lowers 20 to the largest count the days list has.
        unit->setCurrentIndex(2);  // days: 20 cannot be chosen
        QCOMPARE(count->count(), 14);
        QCOMPARE(count->currentText(), QStringLiteral("14"));
        unit->setCurrentIndex(1);  // hours: 14 stays
        QCOMPARE(count->count(), 23);
        QCOMPARE(count->currentText(), QStringLiteral("14"));
        // Index 0 is the count 1, and the unit's label turns singular to match.
        count->setCurrentIndex(0);
        QCOMPARE(unit->itemText(1), QStringLiteral("Hour before"));
        const TReminderDataRecord out = form.storeDialogToRecord();
        QCOMPARE(out.reminderAlarmBeforeHours, uint8_t(1));
        // Storing with an hours unit writes the hours and leaves the minutes at zero.
        QCOMPARE(out.reminderAlarmBeforeMins, uint8_t(0));
    }

    void controlsFollowTheChoices()
    {
        TGetDateForm form(true, appointment("2024-05-13 14:30"), fixedNow());
        // isHidden, not isVisible, because the form is never shown and isVisible is false for
        // every child of a hidden window.
        auto shown = [&form](const char* name) { return !child<QWidget>(form, name)->isHidden(); };
        QVERIFY(!shown("cmbAlarmArt") && !shown("cmbAlarmCount") && !shown("cmbRepetitionTerm"));
        child<QCheckBox>(form, "cbxErinnern")->setChecked(true);
        QVERIFY(shown("cmbAlarmArt") && shown("cmbAlarmRepeat") && !shown("cmbAlarmCount"));
        child<QComboBox>(form, "cmbAlarmRepeat")->setCurrentIndex(1);
        QVERIFY(shown("cmbAlarmCount") && shown("cmbAlarmCountArt"));
        child<QCheckBox>(form, "cbxWiederholung")->setChecked(true);
        QVERIFY(shown("cmbRepetitionTerm") && shown("cmbReminderDetail") && shown("cbxFriday"));
        // Turning repetition on checks the box for the weekday of the fixed now, a Friday.
        QVERIFY(child<QCheckBox>(form, "cbxFriday")->isChecked());  // today's weekday
        QCOMPARE(child<QComboBox>(form, "cmbBirthyear")->count(), 121);
        // Detail index 3 hides the weekday boxes; term index 3 below swaps the detail list for the
        // birthday box, and the birth year list appears only once that box is checked.
        child<QComboBox>(form, "cmbReminderDetail")->setCurrentIndex(3);
        QVERIFY(!shown("cbxFriday"));
        child<QComboBox>(form, "cmbRepetitionTerm")->setCurrentIndex(3);
        QVERIFY(!shown("cmbReminderDetail") && shown("cbxBirthday") && !shown("cmbBirthyear"));
        child<QCheckBox>(form, "cbxBirthday")->setChecked(true);
        QVERIFY(shown("cmbBirthyear"));
        // Unchecking repetition hides the whole chain, including the birthday controls that were
        // shown.
        child<QCheckBox>(form, "cbxWiederholung")->setChecked(false);
        QVERIFY(!shown("cmbRepetitionTerm") && !shown("cbxBirthday") && !shown("cmbBirthyear"));
    }

    void lastWeekdayStaysChecked()
    {
        TGetDateForm form(true, appointment("2024-05-13 14:30 DAILY detail:TU;"), fixedNow());
        auto* tuesday = child<QCheckBox>(form, "cbxTuesday");
        QVERIFY(tuesday->isChecked());
        // The only checked weekday cannot be unchecked; the box checks itself again at once.
        tuesday->setChecked(false);
        QVERIFY(tuesday->isChecked());
        child<QCheckBox>(form, "cbxSunday")->setChecked(true);
        // With Sunday also checked, Tuesday can go, and the detail stores only the remaining day.
        tuesday->setChecked(false);
        QCOMPARE(form.storeDialogToRecord().reminderRepetitionDetail.toString(), QStringLiteral("SU;"));
    }

    void emptySubjectCannotBeAccepted()
    {
        TGetDateForm form(true, appointment("2024-05-13 14:30"), fixedNow());
        auto* subject = child<QLineEdit>(form, "edtBetreff");
        subject->clear();
        QVERIFY(!child<QPushButton>(form, "xpbOkayDate")->isEnabled());
        // Return with an empty subject neither accepts nor closes, so result() still holds an
        // empty subject.
        QTest::keyClick(subject, Qt::Key_Return);
        QVERIFY(form.result().reminderSubject.isEmpty());  // still open, nothing stored
        QTest::keyClick(subject, Qt::Key_Escape);
        // Escape leaves "*Cancel*" as the subject, the mark the export returns for a cancelled
        // edit.
        QCOMPARE(form.result().reminderSubject.toString(), QStringLiteral("*Cancel*"));
    }

    void exportGivesTheEditedRecordOrTheCancelMark()
    {
        const TReminderDataRecord in = appointment("2030-01-01 09:00 POPUP ATDATE subject:Dentist");
        QString title;
        // The export uses the real clock, not fixedNow, so the chosen day is checked against
        // QDate::currentDate().
        TReminderDataRecord out = callGetDate(
            false, in,
            [](TGetDateForm& editor) {
                child<QLineEdit>(editor, "edtBetreff")->setText(QStringLiteral("Dentist, Dr. Who"));
                child<QComboBox>(editor, "cmbDatum")->setCurrentIndex(3);
                // "1615" goes through the same time parsing as typedTimes and gives 16:15.
                child<QComboBox>(editor, "cmbUhrzeit")->setCurrentText(QStringLiteral("1615"));
                QTest::mouseClick(child<QPushButton>(editor, "xpbOkayDate"), Qt::LeftButton);
            },
            &title);
        QCOMPARE(title, QStringLiteral("Change Date"));
        QCOMPARE(out.reminderSubject.toString(), QStringLiteral("Dentist, Dr. Who"));
        QCOMPARE(out.reminderDay, uint8_t(QDate::currentDate().addDays(3).day()));
        QCOMPARE(out.reminderHour, uint8_t(16));
        QCOMPARE(out.reminderMinute, uint8_t(15));
        QCOMPARE(out.reminderAlarmType, TReminderAlarmType::POPUP);

        out = callGetDate(
            true, in, [](TGetDateForm& editor) { QTest::mouseClick(child<QPushButton>(editor, "xpbCancelDate"), Qt::LeftButton); },
            &title);
        QCOMPARE(title, QStringLiteral("New Date"));
        QCOMPARE(out.reminderSubject.toString(), QStringLiteral("*Cancel*"));
        QCOMPARE(in.reminderSubject.toString(), QStringLiteral("Dentist"));  // the caller's record is untouched
        // Both calls closed their editor, so no modal widget remains.
        QVERIFY(!openEditor());
    }
};

QTEST_MAIN(GetDateTest)
#include "GetDateTest.moc"

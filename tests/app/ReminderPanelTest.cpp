/*
 * Drives the main window through its reminder panel, preview strip, settings files and printing,
 * with every test built on a TStarted. TStarted holds a temporary settings folder and a run whose
 * clock is fixed at 13 March 2024, 10:00. A restart exits the window, destroys it and starts a new
 * one in the same folder, so the files the first window wrote are what the second one reads.
 * writeForeignList plays the part of another instance by rewriting the appointment file behind the
 * window's back. Scripted talk answers the window's questions from a queue and records their
 * texts, and printing is checked by sending it to a PDF and reading that back with pdftotext.
 */
#include "commands/CommandTable.h"
#include "FormRun.h"
#include "pages/FreeformMode.h"
#include "pages/PageElements.h"
#include <QStackedWidget>
#include "LoadSaveReminderConfig.h"
#include "PrinterChoice.h"
#include "TestFiles.h"
#include "XMLHelperLibrary.h"
#include "reminder/PreviewStrip.h"
#include "reminder/ReminderGrid.h"
#include "reminder/ReminderPanel.h"
#include "reminder/ReminderPrint.h"
#include "reminder/ReminderView.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

// The reminder panel and preview strip in the main window: the settings files
// through a start and an exit, the commands on the list, printing.
class ReminderPanelTest : public QObject
{
    Q_OBJECT

private:
    // 13 March 2024 is a Wednesday, so "tomorrow" in the strip and panel texts below is a
    // Thursday.
    static QDateTime now() { return QDateTime(QDate(2024, 3, 13), QTime(10, 0)); }

    // Members are built in the order declared and destroyed in reverse, so the run is torn down
    // before the temporary folder it writes into is removed.
    struct TStarted
    {
        QTemporaryDir dir;
        TRun run;

        // A TStarted is a fully started window as soon as it exists; tests that need to change
        // files between runs call start again by hand.
        TStarted() { start(); }
        void start()
        {
            // The tutorial files are laid down only when User.xml is missing, so a second start
            // reads the files the previous run left behind instead of fresh examples.
            if (!QFile::exists(dir.filePath("User.xml")))
                putTutorial(dir.path());
            // The clock is set before start, so every date the start-up computes is already
            // relative to the fixed now().
            run.clock = [] { return now(); };
            run.start(dir.path());
            run.form->resize(1200, 800);
            // The window lays itself out once after a resize, a moment later.
            QCoreApplication::processEvents();
            // The start-up stages run only after that layout pass, so anything they place is
            // measured against the 1200 by 800 window.
            run.runStartUpStages();
        }
        void restart()
        {
            // The window exits before it is destroyed, so any settings the exit path writes are on
            // disk when start reads the folder again.
            run.form->ExitFolivo(true);
            run.form.reset();
            start();
        }
        // These accessors dereference the current form, so they are only valid between a start and
        // the next reset.
        TMainWindow& form() { return *run.form; }
        TReminderView& view() { return run.form->reminderView(); }
        TReminderPanel& panel() { return view().panel(); }
        QTableView& grid() { return *panel().grid(); }
        // Resolves a file name inside this test's own temporary folder.
        QString file(const char* name) { return dir.filePath(QLatin1String(name)); }
    };

    // Builds a bare 9:00 appointment of Normal priority on the given date; every other field keeps
    // its default.
    static TReminderDataRecord appointment(const QDate& date, const QString& subject)
    {
        TReminderDataRecord r;
        r.reminderYear = date.year();
        r.reminderMonth = uint8_t(date.month());
        r.reminderDay = uint8_t(date.day());
        r.reminderHour = 9;
        r.reminderSubject = subject;
        r.reminderPriority = QStringLiteral("Normal");
        return r;
    }

    // Another instance writes the appointment file.
    static void writeForeignList(TStarted& s, const ReminderRecords& records)
    {
        // Writing with the same save function the window uses keeps the file in the format it
        // expects to read.
        const QString file = s.file("ReminderData.xml");
        QVERIFY(saveReminderDataFile(records, file, true));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Moving the modification time 30 seconds ahead makes the file newer than anything the
        // window wrote during the test, even when both writes fall into the same second.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    }

    // The press, move and release are sent straight to the header with sendEvent, so the drag
    // completes without an event loop; the move carries LeftButton in its held buttons so it reads
    // as a drag.
    static void dragHeader(QWidget* header, QPoint from, QPoint to)
    {
        const QPoint globalFrom = header->mapToGlobal(from);
        const QPoint globalTo = header->mapToGlobal(to);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(globalFrom), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(globalTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(header, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(globalTo), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &release);
    }

    // Needs pdftotext on the path; -layout keeps the columns side by side and "-" sends the text
    // to standard output.
    static QString pdfText(const QString& pdf)
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // A timeout or failing tool gives a marker text instead of an empty string, so the
        // assertions that use it fail while showing why.
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

private Q_SLOTS:
    // The C locale makes day and month names English, which the expected texts such as "Thursday"
    // rely on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void firstStartShowsTheExamplesAndWritesBothSettingsFiles()
    {
        TStarted s;
        // Calendar.xml as the defaults write it, but for the panel's first-start
        // place, which follows the notebook area of this window.
        const QList<QByteArray> calendarLines = readAll(s.file("Calendar.xml")).split('\n');
        const QList<QByteArray> defaultLines = readAll(FV_TEST_DATA "/Calendar-default.xml").split('\n');
        // Both files must have the same number of lines; only the lines holding a Position tag may
        // differ, as checked line by line below.
        QCOMPARE(calendarLines.size(), defaultLines.size());
        for (int i = 0; i < calendarLines.size(); ++i)
            if (!calendarLines[i].contains("<Position"))
                QCOMPARE(calendarLines[i], defaultLines[i]);
        TCalendarConfig calendar;
        loadCalendarFile(s.file("Calendar.xml"), 1, calendar);
        // The place written to the file must be the place the window computed for the calendar on
        // this first start.
        const TCalendarConfig& placed = s.form().reminderSettings().calendar();
        QCOMPARE(calendar.calendarPositionLeft, placed.calendarPositionLeft);
        QCOMPARE(calendar.calendarPositionTop, placed.calendarPositionTop);
        QVERIFY(calendar.calendarPositionLeft > 5000 && calendar.calendarPositionTop > 5000);
        TReminderConfig config;
        loadReminderConfigFile(s.file("ReminderConfig.xml"), 1, config);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QVERIFY(!config.reminderVisible);
        // Configuration column i is grid column i + 1: this hidden configuration column 3 is the
        // hidden grid column 4 checked below.
        QCOMPARE(config.columns[3].visible, false);
        QVERIFY(config.mainReminderPosition.width > 0 && config.previewPosition.width > 0);

        // The strip describes the first example.
        const TPreviewStrip& strip = s.view().strip();
        QVERIFY(strip.isVisible());
        const ReminderRecords& records = s.form().reminders().records();
        // The tutorial brings exactly two appointments.
        QCOMPARE(records.size(), size_t(2));
        QVERIFY2(strip.text().endsWith(records[0].reminderSubject.toString()), qPrintable(strip.text()));

        QVERIFY(!s.panel().isVisible());
        // F8 is looked up through the command table, so the test also proves the key is bound to
        // the keyReminder action.
        QAction* f8 = s.form().commands().commandForKey(Qt::Key_F8);
        QVERIFY(f8);
        QCOMPARE(f8->objectName(), QStringLiteral("keyReminder"));
        f8->trigger();
        QVERIFY(s.panel().isVisible());
        QCOMPARE(s.grid().model()->rowCount(), 2);
        // Panel rows count from 1 while the record list counts from 0, so row 1 shows record 0.
        QCOMPARE(s.panel().subjectOfRow(1), records[0].reminderSubject.toString());
        QCOMPARE(s.panel().columnWidths()[0], 91);
        QVERIFY(s.grid().isColumnHidden(4));

        // A new appointment for tomorrow shows as the green "Tomorrow" row.
        s.run.library.getDate = [](bool, const TReminderDataRecord& record) {
            TReminderDataRecord edited = record;
            const QDate tomorrow = now().date().addDays(1);
            edited.reminderDay = uint8_t(tomorrow.day());
            edited.reminderSubject = QStringLiteral("Dentist");
            return edited;
        };
        s.form().findChild<QToolButton*>("btnNewDate")->click();
        // Tomorrow comes before both tutorial appointments, so the new one becomes row 1 of the
        // panel and model row 0.
        QCOMPARE(s.panel().subjectOfRow(1), QStringLiteral("Dentist"));
        const TReminderRow& row = s.panel().model().rowAt(0);
        QVERIFY(row.date.startsWith("Tomorrow, Thursday"));
        QCOMPARE(reminderCellLook(row, 1, false).font, std::optional<uint32_t>(0x008000));
        QCOMPARE(s.view().strip().text(), QStringLiteral("Date tomorrow (Thursday): Dentist"));
        // The new appointment becomes the current row, and with a row selected the delete button
        // is enabled.
        QCOMPARE(s.panel().currentRow(), 1);
        QVERIFY(s.panel().deleteButtonEnabled());

        // After the restart the panel is shown again and the new appointment is read back from the
        // file, giving three rows.
        s.restart();
        QVERIFY(s.panel().isVisible());
        QCOMPARE(s.grid().model()->rowCount(), 3);
    }

    // Widths a long use left in the file, the time collapsed and the subject
    // squeezed: shown again, every column reads its header and the subject
    // has the most room.
    void squeezedStoredColumnsAreReadableAfterARestart()
    {
        TStarted s;
        // Exiting first and then editing the file, followed by a reset without another exit, keeps
        // the exit path from overwriting the squeezed widths.
        s.form().ExitFolivo(true);
        TReminderConfig config;
        loadReminderConfigFile(s.file("ReminderConfig.xml"), 1, config);
        config.reminderVisible = true;
        config.columns[0].width = 420;
        // Configuration column 1 is grid column 2, the time, collapsed to 1 pixel; configuration
        // column 2 is grid column 3, the subject, squeezed to 6.
        config.columns[1].width = 1;
        config.columns[2].width = 6;
        config.columns[4].width = 300;
        QVERIFY(saveReminderConfigFile(config, s.file("ReminderConfig.xml"), true));
        s.run.form.reset();
        s.start();
        QVERIFY(s.panel().isVisible());
        const QFontMetrics head(s.grid().horizontalHeader()->font());
        const QStringList headers = reminderHeaderTexts();
        // Grid column 0 is skipped; each shown column from 1 onward must be wider than the text of
        // its own header.
        for (int c = 1; c < kReminderColumnCount; ++c) {
            if (s.grid().isColumnHidden(c))
                continue;
            QVERIFY2(s.grid().columnWidth(c) > head.horizontalAdvance(headers[c]), qPrintable(headers[c]));
        }
        QVERIFY(!s.grid().isColumnHidden(3));
        int shown = 0;
        for (int c = 1; c < kReminderColumnCount; ++c)
            shown += s.grid().isColumnHidden(c) ? 0 : 1;
        // The subject must have at least an even share of the grid width less 94 pixels, split
        // among the shown columns from 1 onward.
        QVERIFY(s.grid().columnWidth(3) >= (s.grid().width() - 94) / shown);
    }

    void placeAndColumnsSurviveARestart()
    {
        TStarted s;
        s.view().showReminderPanel();
        // The time column's width is read before hiding it, to prove later that hiding keeps the
        // width in the file.
        const int storedTimeWidth = s.form().reminderSettings().reminderConfig().columns[1].width;
        // Grid column 2 is configuration column 1, which is why the file check after the restart
        // looks at columns[1].
        s.panel().toggleColumn(2, false);
        QVERIFY(s.grid().isColumnHidden(2));
        QWidget* header = s.panel().findChild<QWidget*>("imgReminderHeader");
        const QRect before = s.panel().geometry();
        // Dragging the header from (100, 30) to (60, 10) moves the panel by (-40, -20), which the
        // next line checks against the geometry from before.
        dragHeader(header, QPoint(100, 30), QPoint(60, 10));
        QCOMPARE(s.panel().geometry(), before.translated(-40, -20));
        const QRect placed = s.panel().geometry();
        // The position is kept relative to the notebook area, which is what the comparison after
        // the restart uses.
        const TRelativeRect placedRelative = s.panel().storedPosition();
        QVERIFY(s.form().reminderSettings().ReminderConfigChanged());

        s.restart();
        TReminderConfig config;
        loadReminderConfigFile(s.file("ReminderConfig.xml"), 1, config);
        // The hidden column keeps its width in the file.
        QCOMPARE(config.columns[1].visible, false);
        QCOMPARE(config.columns[1].width, storedTimeWidth);
        QVERIFY(s.panel().isVisible());
        QVERIFY(s.grid().isColumnHidden(2));
        // The window may come back in another size than the test gave it before;
        // the panel keeps its place in the notebook area.
        const TRelativeRect again = s.panel().storedPosition();
        // A tolerance of 20 in each value allows for rounding when the relative place is turned
        // into pixels and back.
        QVERIFY(qAbs(again.width - placedRelative.width) <= 20 && qAbs(again.height - placedRelative.height) <= 20);
        QVERIFY2(qAbs(again.left - placedRelative.left) <= 20 && qAbs(again.top - placedRelative.top) <= 20,
                 qPrintable(QStringLiteral("relative place %1,%2 before, %3,%4 after")
                                .arg(placedRelative.left).arg(placedRelative.top).arg(again.left).arg(again.top)));
        Q_UNUSED(placed);

        // Shown again through the menu, the column takes room from its neighbour.
        std::unique_ptr<QMenu> menu(s.panel().createPanelMenu(nullptr));
        QAction* time = menu->findChild<QAction*>("mnuReminderColumnTime");
        QVERIFY(time && !time->isChecked());
        // Checking the action is enough to show the column; no menu needs to be opened.
        time->setChecked(true);
        QVERIFY(!s.grid().isColumnHidden(2));
    }

    void saveWithoutChangeWritesNothing()
    {
        TStarted s;
        // After the restart both settings files exist on disk, written by the previous exit and
        // start.
        s.restart();
        const TFileVersion config = getFileVersion(s.file("ReminderConfig.xml"));
        const TFileVersion calendar = getFileVersion(s.file("Calendar.xml"));
        // A known version is needed for the later equality to mean anything.
        QVERIFY(config.known() && calendar.known());
        QVERIFY(!s.form().reminderSettings().ReminderConfigChanged());
        // With no change marked, neither save may touch its file, so both file versions stay as
        // they were.
        s.form().reminders().saveReminder();
        s.form().reminderSettings().saveCalendar();
        QCOMPARE(getFileVersion(s.file("ReminderConfig.xml")), config);
        QCOMPARE(getFileVersion(s.file("Calendar.xml")), calendar);
    }

    void failedSettingsSaveStaysMarked()
    {
        TStarted s;
        TReminderSettings& settings = s.form().reminderSettings();
        // This hook makes every rename report failure, so each save attempt fails at its last
        // step.
        s.run.context.failRename = [](int, const QString&, const QString&) { return true; };
        s.run.context.scripted.clear();
        s.run.context.scripted.queueAnswer(TAnswer::Yes);
        // Two answers are queued for the two questions the failed save is expected to ask; the
        // first question must be the could-not-save notice.
        s.run.context.scripted.queueAnswer(TAnswer::No);
        settings.markReminderConfigChanged();
        settings.saveReminderConfig();
        const QStringList questions = s.run.context.scripted.texts(TScriptedTalk::TKind::Question);
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions[0].startsWith("Could not save the file"));
        QVERIFY(settings.ReminderConfigChanged());
        // A failed save keeps the change mark and enables exiting without saving.
        QVERIFY(s.form().runState().exitNoSaveEnabled);

        settings.markCalendarChanged();
        settings.saveCalendar();
        // The calendar keeps its change mark after a failed save in the same way.
        QVERIFY(settings.CalendarChanged());

        // With the hook removed, both saves succeed and clear their change marks.
        s.run.context.failRename = {};
        settings.saveReminderConfig();
        settings.saveCalendar();
        QVERIFY(!settings.ReminderConfigChanged());
        QVERIFY(!settings.CalendarChanged());
    }

    void damagedSettingsFilesAreRepaired_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
        // Each row gives the damaged file, the name its backup starts with, and the text expected
        // in the notice about it.
        QTest::newRow("calendar") << "Calendar.xml" << "Calendar"
                                  << "contains only settings of the calendar";
        QTest::newRow("reminder settings") << "ReminderConfig.xml" << "ReminderConfigs"
                                           << "contains only settings of the reminder";
    }

    void damagedSettingsFilesAreRepaired()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, description);
        TStarted s;
        // The window is gone before the file is damaged, so no exit can write the file back over
        // the damage.
        s.run.form->ExitFolivo(true);
        s.run.form.reset();
        QFile damaged(s.dir.filePath(file));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A valid XML document whose root holds none of the expected settings.
        damaged.write("<?xml?>\r\n<Folivo>\r\n</Folivo>\r\n");
        damaged.close();
        s.run.context.scripted.clear();
        // One Yes is queued in case the repair asks a question.
        s.run.context.scripted.queueAnswer(TAnswer::Yes);
        s.start();
        // The damage must not put the start into its emergency state.
        QVERIFY(!s.form().runState().emergency);
        const QStringList infos = s.run.context.scripted.texts(TScriptedTalk::TKind::Information);
        QVERIFY(!infos.isEmpty() && infos[0].contains(description));
        QVERIFY(infos[0].contains("XML tag not found"));
        // Exactly one backup named after the file's kind is kept beside the repaired file.
        QCOMPARE(QDir(s.dir.path()).entryList({kind + "_*.tmp"}, QDir::Files).size(), 1);
        TCalendarConfig calendar;
        loadCalendarFile(s.file("Calendar.xml"), 1, calendar);
        TReminderConfig config;
        loadReminderConfigFile(s.file("ReminderConfig.xml"), 1, config);
        // After the repair both settings files load again without error.
        QCOMPARE(calendar.calendarInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_LOADSAVEOKAY);
    }

    void everyEditAndDeletePathLooksForAForeignChangeFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("foreign");
        // Six ways in, each run once with a foreign change waiting and once without, giving twelve
        // rows.
        for (const char* path : {"double-click", "Enter", "menu Change", "Delete key", "delete button", "menu Delete"}) {
            QTest::addRow("%s, list changed elsewhere", path) << QString(path) << true;
            QTest::addRow("%s", path) << QString(path) << false;
        }
    }

    void everyEditAndDeletePathLooksForAForeignChangeFirst()
    {
        QFETCH(QString, path);
        QFETCH(bool, foreign);
        TStarted s;
        s.view().showReminderPanel();
        // selectRow returns the row it selected, here row 1, the first appointment.
        QCOMPARE(s.panel().selectRow(1), 1);
        const QString first = s.panel().subjectOfRow(1);
        // The foreign list replaces both tutorial appointments with a single one, so any action on
        // the old row would be on a stale list.
        if (foreign)
            writeForeignList(s, {appointment(QDate(2024, 5, 1), "Foreign")});
        s.run.context.scripted.clear();
        // Yes confirms a deletion if one is asked for.
        s.run.context.scripted.queueAnswer(TAnswer::Yes);

        // Matches "Delete key", "delete button" and "menu Delete"; the other three paths open the
        // editor.
        const bool deleting = path.contains("Delete") || path.contains("delete");
        // The menu is built for every path, but only the two menu paths trigger its actions.
        std::unique_ptr<QMenu> menu(s.panel().createPanelMenu(nullptr));
        if (path == "double-click") {
            // Emitting the signal on model row 0, column 3 stands in for a real double-click on
            // the first row.
            Q_EMIT s.grid().doubleClicked(s.grid().model()->index(0, 3));
        } else if (path == "Enter") {
            QTest::keyClick(&s.grid(), Qt::Key_Return);
        } else if (path == "menu Change") {
            menu->findChild<QAction*>("mnuReminderChange")->trigger();
        } else if (path == "Delete key") {
            QTest::keyClick(&s.grid(), Qt::Key_Delete);
        } else if (path == "delete button") {
            s.panel().findChild<QToolButton*>("btnDeleteDate")->click();
        } else {
            menu->findChild<QAction*>("mnuReminderDelete")->trigger();
        }

        const ReminderRecords& records = s.form().reminders().records();
        const QStringList questions = s.run.context.scripted.texts(TScriptedTalk::TKind::Question);
        // A waiting foreign change must be taken in before anything else, so the action is
        // dropped: no editor call and no question.
        if (foreign) {
            // The other instance's list is shown, and nothing acted on the row.
            QCOMPARE(records.size(), size_t(1));
            QCOMPARE(records[0].reminderSubject.toString(), QStringLiteral("Foreign"));
            QCOMPARE(s.panel().subjectOfRow(1), QStringLiteral("Foreign"));
            QVERIFY(s.run.library.dateCalls.isEmpty());
            QVERIFY(questions.isEmpty());
        } else if (deleting) {
            // Without a foreign change, a deletion asks once, naming the subject, and the removal
            // is saved at once, as the file read back shows.
            QCOMPARE(questions, QStringList{"Do you really want to delete this date: " + first + "?"});
            QCOMPARE(records.size(), size_t(1));
            ReminderRecords onDisk;
            QCOMPARE(readReminderDataFile(s.file("ReminderData.xml"), 1, onDisk), RESULT_LOADSAVEOKAY);
            QCOMPARE(onDisk.size(), size_t(1));
        } else {
            // An edit opens the editor once with the selected appointment and leaves the count of
            // appointments at two.
            QCOMPARE(s.run.library.dateCalls.size(), 1);
            QCOMPARE(s.run.library.dateCalls[0].reminderSubject.toString(), first);
            QCOMPARE(records.size(), size_t(2));
        }
    }

    // Enter edits the current row; afterwards the edited appointment is the
    // current row again, wherever its new date put it. In the freeform layout
    // mode Enter only ends the mode, and the row stays as it was.
    void enterSelectsTheEditedAppointmentAgain_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("newDay");  // days after "now" of the edited date
        QTest::addColumn<bool>("freeform");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<QString>("expectedSubject");
        QTest::addColumn<int>("editorCalls");
        // With appointments on days +1, +2 and +3 and row 2 selected: day +2 keeps row 2, day 0
        // moves it to row 1 before "First", and day +9 moves it to row 3 after "Third".
        QTest::newRow("subject changed") << false << 2 << false << 2 << "Edited" << 1;
        QTest::newRow("moved to the top") << false << 0 << false << 1 << "Edited" << 1;
        QTest::newRow("moved to the end") << false << 9 << false << 3 << "Edited" << 1;
        // The editor returns "*Cancel*" as subject; the row and record stay "Second".
        QTest::newRow("cancelled") << true << 2 << false << 2 << "Second" << 1;
        // In freeform mode the editor is never called and row 2 stays current.
        QTest::newRow("freeform mode ends instead") << false << 9 << true << 2 << "Second" << 0;
    }

    void enterSelectsTheEditedAppointmentAgain()
    {
        QFETCH(bool, cancel);
        QFETCH(int, newDay);
        QFETCH(bool, freeform);
        QFETCH(int, expectedRow);
        QFETCH(QString, expectedSubject);
        QFETCH(int, editorCalls);
        TStarted s;
        // Three foreign appointments replace the tutorial ones, so the row numbers in the data
        // rows are known.
        writeForeignList(s, {appointment(now().date().addDays(1), "First"), appointment(now().date().addDays(2), "Second"),
                             appointment(now().date().addDays(3), "Third")});
        // testForReminderChange returns true when it has read a changed file.
        QVERIFY(s.form().reminders().testForReminderChange());
        s.view().showReminderPanel();
        QCOMPARE(s.panel().selectRow(2), 2);
        if (freeform) {
            s.form().freeformMode().DisplayFreeformPanel();
            QVERIFY(s.form().freeformMode().freeformModeOn());
        }
        // The editor stub moves the date to newDay days after now() and sets the subject that each
        // data row expects.
        s.run.library.getDate = [cancel, newDay](bool, const TReminderDataRecord& record) {
            TReminderDataRecord edited = record;
            const QDate date = now().date().addDays(newDay);
            edited.reminderYear = date.year();
            edited.reminderMonth = uint8_t(date.month());
            edited.reminderDay = uint8_t(date.day());
            edited.reminderSubject = cancel ? QStringLiteral("*Cancel*") : QStringLiteral("Edited");
            return edited;
        };

        QTest::keyClick(&s.grid(), Qt::Key_Return);

        // In every row, freeform mode is off afterwards.
        QVERIFY(!s.form().freeformMode().freeformModeOn());
        QCOMPARE(s.run.library.dateCalls.size(), editorCalls);
        if (editorCalls > 0)
            QCOMPARE(s.run.library.dateCalls[0].reminderSubject.toString(), QStringLiteral("Second"));
        QCOMPARE(s.form().reminders().records().size(), size_t(3));
        QCOMPARE(s.panel().currentRow(), expectedRow);
        QCOMPARE(s.panel().subjectOfRow(expectedRow), expectedSubject);
        // The panel row and the record list agree, offset by one as elsewhere.
        QCOMPARE(s.form().reminders().records()[size_t(expectedRow - 1)].reminderSubject.toString(), expectedSubject);
    }

    void aMissedAppointmentKeepsTheStripBlinking()
    {
        TStarted s;
        // An appointment yesterday is a missed one.
        writeForeignList(s, {appointment(now().date().addDays(-1), "Car service")});
        QVERIFY(s.form().reminders().testForReminderChange());
        const TPreviewStrip& strip = s.view().strip();
        QCOMPARE(strip.text(), QStringLiteral("You have missed a date yesterday: Car service"));
        QVERIFY(s.view().PreviewBlink());
        // No alarm to wait for, yet the timer runs for the strip.
        QVERIFY(!s.form().reminders().nextEvent());
        QVERIFY(s.form().reminderTimerTimer()->isActive());
        // Calling the timer slot directly stands for one tick; two ticks swap the colours and swap
        // them back.
        s.form().reminderTimer().tmrReminderTimer();
        QVERIFY(strip.coloursSwapped());
        QVERIFY(s.form().reminderTimerTimer()->isActive());
        s.form().reminderTimer().tmrReminderTimer();
        QVERIFY(!strip.coloursSwapped());
    }

    // An appointment this minute both blinks and is rebuilt on every tick;
    // the rebuild must not undo the blink.
    void anAppointmentNowBlinksWhileItIsRebuilt()
    {
        TStarted s;
        TReminderDataRecord meeting = appointment(now().date(), "Team meeting");
        // Hour 10 on today's date is the same hour as now(), so the appointment falls into the
        // present.
        meeting.reminderHour = uint8_t(now().time().hour());
        writeForeignList(s, {meeting});
        QVERIFY(s.form().reminders().testForReminderChange());
        const TPreviewStrip& strip = s.view().strip();
        QCOMPARE(strip.text(), QStringLiteral("Attention! Now is a date: Team meeting"));
        QVERIFY(s.view().PreviewBlink() && s.view().PreviewLive());
        QVERIFY(!strip.coloursSwapped());
        // Each tick swaps the colours in turn while the rebuilt text stays the same.
        for (const bool swapped : {true, false, true}) {
            s.form().reminderTimer().tmrReminderTimer();
            QCOMPARE(strip.coloursSwapped(), swapped);
            QCOMPARE(strip.text(), QStringLiteral("Attention! Now is a date: Team meeting"));
        }
    }

    // The intelligent strip stays out of sight while the first appointment is
    // far away, comes up when one comes near, and stays closed once closed.
    void theIntelligentStripAppearsWhenAnAppointmentComesNear()
    {
        TStarted s;
        // The list read again brings its settings file along.
        TReminderConfig config;
        loadReminderConfigFile(s.file("ReminderConfig.xml"), 1, config);
        // The mode is written to the file before the list changes, so it comes in with the list
        // that is read next.
        config.previewMode = TPreviewMode::INTELLIGENTVISIBLE;
        QVERIFY(saveReminderConfigFile(config, s.file("ReminderConfig.xml"), true));
        // An appointment ten days away is not near enough to show the strip.
        writeForeignList(s, {appointment(now().date().addDays(10), "Holiday")});
        QVERIFY(s.form().reminders().testForReminderChange());
        s.view().showPreviewDates();
        const TPreviewStrip& strip = s.view().strip();
        QVERIFY2(!strip.isVisible(), qPrintable(strip.text()));

        // Adding one for tomorrow brings the strip up with that appointment and at least 100
        // pixels wide.
        writeForeignList(s, {appointment(now().date().addDays(1), "Dentist"),
                             appointment(now().date().addDays(10), "Holiday")});
        QVERIFY(s.form().reminders().testForReminderChange());
        QVERIFY(strip.isVisible());
        QCOMPARE(strip.text(), QStringLiteral("Date tomorrow (Thursday): Dentist"));
        QVERIFY(strip.geometry().width() >= 100);

        // Once closed by hand, the strip stays hidden even for an appointment today.
        s.view().hidePreviewDates();
        writeForeignList(s, {appointment(now().date(), "Dentist")});
        QVERIFY(s.form().reminders().testForReminderChange());
        QVERIFY(!strip.isVisible());

        s.view().showPreviewDates();
        QVERIFY(strip.isVisible());
        // Deleting the only appointment hides the shown strip again.
        s.form().reminders().DeleteReminderDate(0);
        QVERIFY(!strip.isVisible());
    }

    void menuFollowsTheList()
    {
        TStarted s;
        s.view().showReminderPanel();
        // Deleting record 0 twice empties the list; the grid still keeps one row.
        s.form().reminders().DeleteReminderDate(0);
        s.form().reminders().DeleteReminderDate(0);
        QCOMPARE(s.grid().model()->rowCount(), 1);
        QCOMPARE(s.view().strip().text(), QStringLiteral("No appointments registered"));
        std::unique_ptr<QMenu> menu(s.panel().createPanelMenu(nullptr));
        // With no appointment, changing, deleting and both print commands are disabled, while a
        // new appointment can still be made.
        for (const char* name : {"mnuReminderChange", "mnuReminderDelete", "mnuReminderPrintPortrait",
                                 "mnuReminderPrintLandscape"})
            QVERIFY2(!menu->findChild<QAction*>(name)->isEnabled(), name);
        QVERIFY(menu->findChild<QAction*>("mnuReminderNewDate")->isEnabled());
        QVERIFY(!s.panel().deleteButtonEnabled());
        // A double-click on the empty row starts a new appointment.
        s.view().rowDoubleClicked(1);
        QCOMPARE(s.run.library.dateCalls.size(), 1);
    }

    void printsTheListThroughThePrinterChoice()
    {
        TStarted s;
        QTemporaryDir out;
        const QString pdf = out.filePath("reminder.pdf");
        // Print jobs go to this PDF file instead of a printer.
        PrinterChoice::setPdfOutput(pdf);
        s.run.context.scripted.clear();
        // Answering No to the print question leaves no file behind.
        s.run.context.scripted.queueAnswer(TAnswer::No);
        s.view().printReminder(0);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(s.run.context.scripted.texts(TScriptedTalk::TKind::Question),
                 QStringList{printQuestionText()});

        s.run.context.scripted.queueAnswer(TAnswer::Yes);
        // With Yes the list is printed, and its text is read back from the PDF.
        s.view().printReminder(1);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Folivo Reminder"), qPrintable(text));
        QVERIFY(text.contains("Page: 1 of 1"));
        const ReminderRecords& records = s.form().reminders().records();
        // Long subjects run past their column; the start of each is enough to find it.
        const qsizetype first = text.indexOf(records[0].reminderSubject.toString().left(12));
        const qsizetype second = text.indexOf(records[1].reminderSubject.toString().left(12));
        QVERIFY2(first > 0 && second > first, qPrintable(text));
        QVERIFY(!text.contains("Loc."));

        // A job that cannot start says so.
        PrinterChoice::setPdfOutput(out.filePath("missing/folder/reminder.pdf"));
        s.run.context.scripted.clear();
        s.run.context.scripted.queueAnswer(TAnswer::Yes);
        s.view().printReminder(0);
        QCOMPARE(s.run.context.scripted.texts(TScriptedTalk::TKind::Error), QStringList{printProblemText()});
        // Cleared again so later tests do not print into this folder.
        PrinterChoice::setPdfOutput(QString());
    }

    void longListsPrintOnSeveralPages()
    {
        QTemporaryDir out;
        // Row 0 is the header, followed by 60 appointment rows numbered 01 to 60.
        std::vector<QStringList> rows{reminderHeaderTexts()};
        for (int i = 1; i <= 60; ++i)
            rows.push_back({"High, Alarm", "Mar-20 (Wed)", "09:00", QStringLiteral("Subject %1").arg(i, 2, 10,
                                                                                                     QLatin1Char('0')),
                            "", "Normal"});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("long.pdf"));
        // Pages 140 mm tall hold only part of the list, so the 61 rows need three pages, each with
        // the title once.
        printer.setPageSize(QPageSize(QSizeF(210, 140), QPageSize::Millimeter));
        // One width per column; the -1 is passed as it stands for the fifth column.
        QVERIFY(PrintStringGrid(printer, rows, {91, 120, 40, 200, -1, 50}, "Folivo Reminder", 0));
        const QString text = pdfText(out.filePath("long.pdf"));
        QCOMPARE(text.count("Folivo Reminder"), 3);
        QVERIFY(text.contains("Page: 1 of 3") && text.contains("Page: 3 of 3"));
        // The header is the first row of page 1.
        QVERIFY(text.indexOf("Subject 29") < text.indexOf("Page: 1 of 3"));
        QVERIFY(text.indexOf("Subject 30") > text.indexOf("Page: 1 of 3"));
        QVERIFY(text.indexOf("Subject 60") > text.indexOf("Page: 2 of 3"));
        QVERIFY(text.contains("High, Alarm"));
    }
};

// QTEST_MAIN creates a full application object, which the widgets and printing here need.
QTEST_MAIN(ReminderPanelTest)
#include "ReminderPanelTest.moc"

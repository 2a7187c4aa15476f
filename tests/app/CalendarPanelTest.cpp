/*
 * Exercises TCalendarPanel on its own and inside a running TMainWindow. The standalone tests
 * inject a now hook and drive the grid, the buttons and the menu from createCalendarMenu. The
 * window tests use TStarted, which starts the program on a tutorial folder with a fixed clock, and
 * check that toggles, new dates, insertions, drags, resizing and Calendar.xml reach both the panel
 * and the settings. Helpers send synthetic focus and mouse events, and find grid cells by
 * clicking, since the grid's model shows only day numbers.
 */
#include "commands/CommandTable.h"
#include "FormRun.h"
#include "LoadSaveCalendar.h"
#include "TestFiles.h"
#include "pages/EditCommands.h"
#include "pages/PageElements.h"
#include "reminder/CalendarGeometry.h"
#include "reminder/CalendarPanel.h"
#include "reminder/CalendarView.h"
#include "reminder/ReminderPanel.h"
#include "reminder/ReminderView.h"
#include "shell/LayoutCoordinator.h"
#include "shell/ShellMenus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

// Registers Qt::MouseButton as a metatype so rows can choose the mouse button.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// Delivers a focus-in event directly to the element, so its focus handling runs without needing an
// active window.
void focusIn(QWidget* element)
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(element, &event);
}

// A left-button drag from one point of widget to another, both given before the
// widget moves, as the pointer's screen positions would be.
void drag(QWidget* widget, QPoint from, QPoint to, bool withMove = true)
{
    const QPoint globalFrom = widget->mapToGlobal(from);
    // The global target is computed from the global start plus the move, not by mapping to
    // afterwards, because the widget may already have moved by then. With withMove false only the
    // press and release are sent, so the release alone carries the whole distance.
    const QPoint globalTo = globalFrom + (to - from);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(globalFrom), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    if (withMove) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(globalTo), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(globalTo), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The cell of the grid that shows date, found by clicking the cells that carry
// its day number: a click selects the cell's date, which tells whether it is the one.
QPoint cellOf(QCalendarWidget* calendar, const QDate& date)
{
    // The month grid inside QCalendarWidget is an item view child; without one there is no cell to
    // find and a null point is returned.
    auto* view = calendar->findChild<QAbstractItemView*>();
    if (!view)
        return {};
    const int year = calendar->yearShown();
    const int month = calendar->monthShown();
    const QDate before = calendar->selectedDate();
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // The grid also shows trailing days of the neighbouring months, so a day number can
            // appear twice. Each candidate is clicked, and a wrong one is undone by restoring the
            // earlier selection and page, since a click on another month's day turns the page.
            if (model->data(index, Qt::DisplayRole).toString() != QString::number(date.day()))
                continue;
            const QPoint at = view->visualRect(index).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            if (calendar->selectedDate() == date)
                return at;
            calendar->setSelectedDate(before);
            calendar->setCurrentPage(year, month);
        }
    }
    return {};
}

bool doubleClickDay(QCalendarWidget* calendar, const QDate& date)
{
    const QPoint at = cellOf(calendar, date);
    if (at.isNull())
        return false;
    // The double click goes to the same viewport point that cellOf clicked, where the date is now
    // selected.
    QTest::mouseDClick(calendar->findChild<QAbstractItemView*>()->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Lists the menu's action texts in order and skips separators, so the comparison covers the
// entries only.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

}  // namespace

// The calendar panel: its navigation on the grid, its menu, and, in the main
// window, the toggles, the two uses of a day, the drag and the settings file.
class CalendarPanelTest : public QObject
{
    Q_OBJECT

private:
    // Fixed to 13 March 2024, 10:00, which makes "today" in the window tests a known date.
    static QDateTime startNow() { return QDateTime(QDate(2024, 3, 13), QTime(10, 0)); }

    // Holds a running main window on a temporary folder. start puts the tutorial only when
    // User.xml is missing, so a restart reads back what the previous run wrote. The clock returns
    // the member now, so assigning s.now moves the program's time.
    struct TStarted
    {
        QTemporaryDir dir;
        TRun run;
        QDateTime now = startNow();

        TStarted() { start(); }
        void start()
        {
            if (!QFile::exists(dir.filePath("User.xml")))
                putTutorial(dir.path());
            run.clock = [this] { return now; };
            run.start(dir.path());
            run.form->resize(1200, 800);
            // Events are processed after the resize and again after the start-up stages, so posted
            // resize and layout work is done before the stages run and before a test looks.
            QCoreApplication::processEvents();
            run.runStartUpStages();
            QCoreApplication::processEvents();
        }
        void restart()
        {
            // Ends the window, destroys it and starts a new one on the same folder, so settings
            // written at exit are the ones read at the next start.
            run.form->ExitFolivo(true);
            run.form.reset();
            start();
        }
        TMainWindow& form() { return *run.form; }
        TCalendarView& view() { return run.form->calendarView(); }
        TCalendarPanel& panel() { return view().panel(); }
        QCalendarWidget* grid() { return panel().calendar(); }
        QRect notebook()
        {
            QWidget* nb = form().findChild<QStackedWidget*>("nbkPages");
            // The page stack's rectangle in central-widget coordinates, which is the frame the
            // panel's geometry is compared in.
            return QRect(nb->mapTo(form().centralWidget(), QPoint(0, 0)), nb->size());
        }
        QString file(const char* name) { return dir.filePath(QLatin1String(name)); }
        // The start record of every "New Date", and the editor cancelled.
        QList<QDate> newDateStarts()
        {
            QList<QDate> days;
            for (const TReminderDataRecord& r : run.library.dateCalls)
                days << QDate(r.reminderYear, r.reminderMonth, r.reminderDay);
            return days;
        }
    };

private Q_SLOTS:
    // The C locale makes month names and the inserted date text fixed English strings that can be
    // compared literally.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // ---- The panel by itself ------------------------------------------------------

    void todaySetsTheWholeDate_data()
    {
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("caption");
        // Day by day, both would pass through 31 February or 29 February 2023.
        QTest::newRow("31 March from February") << QDate(2025, 2, 10) << QDate(2025, 3, 31) << "Mar 2025";
        QTest::newRow("29 February 2024 from 2023") << QDate(2023, 2, 10) << QDate(2024, 2, 29) << "Feb 2024";
        QTest::newRow("31 December from June") << QDate(2025, 6, 30) << QDate(2025, 12, 31) << "Dec 2025";
    }

    void todaySetsTheWholeDate()
    {
        QFETCH(QDate, shown);
        QFETCH(QDate, today);
        QFETCH(QString, caption);
        TCalendarPanel panel;
        QDate now = shown;
        TCalendarPanel::THooks hooks;
        hooks.now = [&now]() { return now; };
        panel.setHooks(hooks);
        // The first call selects the shown date; the second, after now has changed, must set year,
        // month and day together to reach the new today.
        panel.setCalendarToToday();
        QCOMPARE(panel.calendar()->selectedDate(), shown);
        now = today;
        panel.setCalendarToToday();
        QCOMPARE(panel.calendar()->selectedDate(), today);
        QCOMPARE(panel.calendar()->yearShown(), today.year());
        QCOMPARE(panel.calendar()->monthShown(), today.month());
        QCOMPARE(panel.caption(), caption);
        QCOMPARE(panel.days().today, today);
    }

    void buttonsStepMonthsAndYears_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Qt::MouseButton>("mouse");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("< on 31 March") << "xpbMonthLeft" << Qt::LeftButton << QDate(2025, 3, 31) << QDate(2025, 2, 28)
                                       << "Feb 2025";
        QTest::newRow("> on 31 December") << "xpbMonthRight" << Qt::LeftButton << QDate(2025, 12, 31)
                                          << QDate(2026, 1, 28) << "Jan 2026";
        // The right button steps by a year instead of a month. 29 February 2024 back a year gives
        // 1 February 2023, since a year step turns a day above 28 into 1.
        QTest::newRow("right button on <") << "xpbMonthLeft" << Qt::RightButton << QDate(2024, 2, 29)
                                           << QDate(2023, 2, 1) << "Feb 2023";
        QTest::newRow("right button on >") << "xpbMonthRight" << Qt::RightButton << QDate(2025, 9, 2)
                                           << QDate(2026, 9, 2) << "Sept 2026";
        QTest::newRow("> in December 2200") << "xpbMonthRight" << Qt::LeftButton << QDate(2200, 12, 31)
                                            << QDate(2200, 12, 31) << "Dec 2200";
        QTest::newRow("right button on < in 1900") << "xpbMonthLeft" << Qt::RightButton << QDate(1900, 7, 4)
                                                   << QDate(1900, 7, 4) << "July 1900";
        // Today's month selects today's day.
        QTest::newRow("> into today's month") << "xpbMonthRight" << Qt::LeftButton << QDate(2024, 2, 3)
                                              << QDate(2024, 3, 13) << "Mar 2024";
    }

    void buttonsStepMonthsAndYears()
    {
        QFETCH(QString, button);
        QFETCH(Qt::MouseButton, mouse);
        QFETCH(QDate, from);
        QFETCH(QDate, expected);
        QFETCH(QString, caption);
        TCalendarPanel panel;
        TCalendarPanel::THooks hooks;
        hooks.now = []() { return startNow().date(); };
        panel.setHooks(hooks);
        panel.setCalendarToToday();
        panel.resize(200, 160);
        panel.show();
        panel.selectDate(from);
        QCOMPARE(panel.calendar()->selectedDate(), from);
        auto* target = panel.findChild<QToolButton*>(button);
        QVERIFY(target);
        // Through the window, as the pointer does: a press that the button
        // ignored would go on to the panel and the release never reach the button.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTest::mouseClick(target, mouse);
        QCOMPARE(panel.selectedDate(), expected);
        QCOMPARE(panel.calendar()->selectedDate(), expected);
        QCOMPARE(panel.calendar()->monthShown(), expected.month());
        QCOMPARE(panel.caption(), caption);
    }

    void gridIsSetUp()
    {
        TCalendarPanel panel;
        panel.resize(200, 160);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCalendarWidget* grid = panel.calendar();
        // The grid's own navigation bar is hidden; the panel's three buttons stand above it
        // instead.
        QVERIFY(!grid->isNavigationBarVisible());
        QCOMPARE(grid->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(grid->maximumDate(), QDate(2200, 12, 31));
        QCOMPARE(grid->toolTip(),
                 QStringLiteral("Press right mouse button for more options. Doubleclick inserts selected Date."));
        QCOMPARE(grid->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        panel.setShowWeekNumbers(true);
        QCOMPARE(grid->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        // The parts stand where the layout puts them.
        const TCalendarPanelLayout layout = calendarPanelLayout(panel.size());
        QCOMPARE(panel.monthLeftButton()->geometry(), layout.monthLeft);
        QCOMPARE(panel.monthMiddleButton()->geometry(), layout.monthMiddle);
        QCOMPARE(panel.monthRightButton()->geometry(), layout.monthRight);
        QCOMPARE(grid->geometry(), layout.grid);
        panel.setFontSizes(9, 10);
        QCOMPARE(grid->font().pointSize(), 9);
        QCOMPARE(panel.monthMiddleButton()->font().pointSize(), 10);
        // A click on a day of the next month turns the page and the caption with it.
        panel.selectDate(QDate(2025, 9, 15));
        QVERIFY(!cellOf(grid, QDate(2025, 10, 1)).isNull());
        QCOMPARE(panel.selectedDate(), QDate(2025, 10, 1));
        QCOMPARE(panel.caption(), QStringLiteral("Oct 2025"));
    }

    void menuHasItsEntriesAndEnabling_data()
    {
        QTest::addColumn<bool>("reminderShown");
        QTest::newRow("reminder hidden") << false;
        QTest::newRow("reminder shown") << true;
    }

    void menuHasItsEntriesAndEnabling()
    {
        QFETCH(bool, reminderShown);
        TCalendarPanel panel;
        int newDates = 0;
        int uses = 0;
        int minimized = 0;
        TCalendarPanel::THooks hooks;
        hooks.now = []() { return QDate(2025, 6, 17); };
        hooks.reminderShown = [&]() { return reminderShown; };
        hooks.newDate = [&]() { ++newDates; };
        hooks.useSelectedDate = [&]() { ++uses; };
        hooks.minimize = [&]() { ++minimized; };
        panel.setHooks(hooks);
        panel.setCalendarToToday();
        // The test takes ownership of the returned menu and deletes it at the end of scope.
        std::unique_ptr<QMenu> menu(panel.createCalendarMenu(nullptr));
        QCOMPARE(entries(menu.get()), QStringList({"&New Date", "&Today", "&Insert selected date", "&Previous year",
                                                   "Ne&xt year", "&Minimize Calendar"}));
        QAction* insert = menu->findChild<QAction*>("mnuCalendarInsertDate");
        QCOMPARE(insert->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
        // Only "&Insert selected date" depends on the reminder: it is disabled while the reminder
        // panel is shown, and every other entry stays enabled.
        QCOMPARE(insert->isEnabled(), !reminderShown);
        for (QAction* action : menu->actions())
            if (action != insert)
                QVERIFY2(action->isEnabled(), qPrintable(action->text()));

        // From 17 June 2025, next year gives 2026, two previous years give 2024, and Today brings
        // back 17 June 2025.
        menu->findChild<QAction*>("mnuCalendarNextYear")->trigger();
        QCOMPARE(panel.selectedDate(), QDate(2026, 6, 17));
        menu->findChild<QAction*>("mnuCalendarPreviousYear")->trigger();
        menu->findChild<QAction*>("mnuCalendarPreviousYear")->trigger();
        QCOMPARE(panel.selectedDate(), QDate(2024, 6, 17));
        menu->findChild<QAction*>("mnuCalendarToday")->trigger();
        QCOMPARE(panel.selectedDate(), QDate(2025, 6, 17));
        QCOMPARE(panel.caption(), QStringLiteral("June 2025"));
        menu->findChild<QAction*>("mnuCalendarNewDate")->trigger();
        insert->trigger();
        menu->findChild<QAction*>("mnuCalendarMinimize")->trigger();
        QCOMPARE(newDates, 1);
        // A disabled entry does nothing.
        QCOMPARE(uses, reminderShown ? 0 : 1);
        QCOMPARE(minimized, 1);
    }

    // ---- In the main window -------------------------------------------------------

    void togglesMarkTheSettingsAndPressTheButtons()
    {
        // Starts with the tutorial folder, whose settings show the calendar.
        TStarted s;
        // A fresh folder shows the calendar.
        QVERIFY(s.panel().isVisible());
        auto* tool = s.form().findChild<QToolButton*>("tbnCalendar");
        QVERIFY(tool);
        QCOMPARE(tool->toolTip(), QStringLiteral("Open the calendar [F7]"));
        QVERIFY(tool->isChecked());
        // A first start writes Calendar.xml anyway; from here on only the toggles mark it.
        s.form().runState().dirty.calendar = false;

        tool->click();
        QVERIFY(!s.panel().isVisible());
        QVERIFY(!tool->isChecked());
        QVERIFY(s.form().reminderSettings().CalendarChanged());

        s.form().runState().dirty.calendar = false;
        // F7 is looked up through the command table, which must map it to the action named
        // keyCalendar; triggering it shows the panel again.
        QAction* f7 = s.form().commands().commandForKey(Qt::Key_F7);
        QVERIFY(f7);
        QCOMPARE(f7->objectName(), QStringLiteral("keyCalendar"));
        f7->trigger();
        QVERIFY(s.panel().isVisible());
        QVERIFY(tool->isChecked());
        QVERIFY(s.form().reminderSettings().CalendarChanged());

        // The reminder panel's calendar button toggles too.
        s.form().reminderView().showReminderPanel();
        auto* fromReminder = s.form().reminderView().panel().findChild<QToolButton*>("btnCalendar");
        // The icon image is kept so a changed image after the click shows the button's pressed
        // look was removed, and its return shows it was restored.
        const QImage pressed = fromReminder->icon().pixmap(24).toImage();
        fromReminder->click();
        QVERIFY(!s.panel().isVisible());
        QVERIFY(fromReminder->icon().pixmap(24).toImage() != pressed);
        fromReminder->click();
        QVERIFY(s.panel().isVisible());
        QCOMPARE(fromReminder->icon().pixmap(24).toImage(), pressed);

        // "Minimize Calendar" hides, and the hidden state survives a restart.
        s.form().runState().dirty.calendar = false;
        std::unique_ptr<QMenu> menu(s.panel().createCalendarMenu(nullptr));
        menu->findChild<QAction*>("mnuCalendarMinimize")->trigger();
        QVERIFY(!s.panel().isVisible());
        QVERIFY(s.form().reminderSettings().CalendarChanged());
        // The restart reads the Calendar.xml written at exit, so the panel must stay hidden and
        // the tool button unchecked.
        s.restart();
        QVERIFY(!s.panel().isVisible());
        QVERIFY(!s.form().findChild<QToolButton*>("tbnCalendar")->isChecked());
    }

    void aDayStartsANewDateWhileTheReminderIsShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("start");
        const QDate today = startNow().date();
        const QDate nextWeek = today.addDays(7);
        const QDate lastWeek = today.addDays(-7);
        // Rows where the day is before today expect the new date to start at today; a later day or
        // today itself is kept as the start.
        QTest::newRow("double-click next week") << "double-click" << nextWeek << nextWeek;
        QTest::newRow("double-click last week") << "double-click" << lastWeek << today;
        QTest::newRow("double-click today") << "double-click" << today << today;
        QTest::newRow("insert entry next week") << "insert" << nextWeek << nextWeek;
        QTest::newRow("calendar menu next week") << "calendar menu" << nextWeek << nextWeek;
        QTest::newRow("calendar menu last week") << "calendar menu" << lastWeek << today;
        QTest::newRow("tray menu next week") << "tray menu" << nextWeek << nextWeek;
        QTest::newRow("tray menu last week") << "tray menu" << lastWeek << today;
    }

    void aDayStartsANewDateWhileTheReminderIsShown()
    {
        QFETCH(QString, how);
        QFETCH(QDate, day);
        QFETCH(QDate, start);
        TStarted s;
        s.form().reminderView().showReminderPanel();
        // The stack index starts at 0 while page elements count pages from 1, hence the + 1.
        const int page = s.form().findChild<QStackedWidget*>("nbkPages")->currentIndex() + 1;
        QTextEdit* field = s.form().pageElements().getLastVisibleTextField(page);
        // A page may have no visible field; then there is nothing to compare and the check at the
        // end is skipped.
        const QString before = field ? field->toPlainText() : QString();
        s.panel().selectDate(day);
        if (how == "double-click") {
            QVERIFY(doubleClickDay(s.grid(), day));
        } else if (how == "insert") {
            // The entry is disabled in the menu; Return on the grid takes the same path.
            QTest::keyClick(s.grid()->findChild<QAbstractItemView*>(), Qt::Key_Return);
        } else if (how == "calendar menu") {
            std::unique_ptr<QMenu> menu(s.panel().createCalendarMenu(nullptr));
            menu->findChild<QAction*>("mnuCalendarNewDate")->trigger();
        } else {
            QAction* entry = s.form().shellMenus().action("mnuNewDate");
            QVERIFY(entry);
            entry->trigger();
        }
        // Exactly one new date must be started, from the expected day, and the reminder panel and
        // the calendar must stay shown.
        QCOMPARE(s.newDateStarts(), QList<QDate>({start}));
        QVERIFY(s.panel().isVisible());
        QVERIFY(s.form().reminderView().reminderShown());
        // No date went into the page.
        if (field)
            QCOMPARE(field->toPlainText(), before);
    }

    void withoutTheReminderTheDateGoesIntoAField_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("receiver");
        // The date goes into the focused field while it is visible; a hidden focused field leaves
        // target empty, so no field may change. With no field focused, or with focus in a title, a
        // description or another page's field, it goes into the page's last visible field.
        QTest::newRow("active field") << "field 1" << "field 1";
        QTest::newRow("active field hidden") << "hidden field 1" << "";
        QTest::newRow("no active field") << "" << "last";
        QTest::newRow("title line active") << "title" << "last";
        QTest::newRow("description line active") << "description" << "last";
        QTest::newRow("field of another page active") << "other page" << "last";
    }

    void withoutTheReminderTheDateGoesIntoAField()
    {
        QFETCH(QString, active);
        QFETCH(QString, receiver);
        TStarted s;
        QVERIFY(!s.form().reminderView().reminderShown());
        TPageElements& elements = s.form().pageElements();
        const int page = s.form().findChild<QStackedWidget*>("nbkPages")->currentIndex() + 1;
        QTextEdit* first = elements.getTextFieldIfMissingCreate(page, 1);
        QTextEdit* second = elements.getTextFieldIfMissingCreate(page, 2);
        first->show();
        second->show();
        // Fields from 3 on are hidden so that field 2 is the last visible one; the loop stops at
        // the first field number that textField does not return.
        for (int f = 3; QTextEdit* more = elements.textField(page, f); ++f)
            more->hide();
        QCOMPARE(elements.getLastVisibleTextField(page), second);
        if (active == "field 1" || active == "hidden field 1") {
            focusIn(first);
            if (active == "hidden field 1")
                first->hide();
        } else if (active == "title") {
            focusIn(elements.getTitleOfFolivoElementIfMissingCreate(first));
        } else if (active == "description") {
            focusIn(elements.getDescriptionByTextFieldIfMissingCreate(second));
        } else if (active == "other page") {
            // Another page means page 2 when the current page is 1, else page 1.
            focusIn(elements.getTextFieldIfMissingCreate(page == 1 ? 2 : 1, 1));
        }
        const QString firstBefore = first->toPlainText();
        const QString secondBefore = second->toPlainText();
        QLineEdit* title = elements.titleLine(page);
        const QString titleBefore = title ? title->text() : QString();

        const QDate day(2024, 3, 20);
        s.panel().selectDate(day);
        QVERIFY(doubleClickDay(s.grid(), day));
        const QString expected = s.form().editCommands().insertedDateText();
        QVERIFY(s.run.library.dateCalls.isEmpty());
        // A receiver of "" matches neither field, so the target is null and both fields must keep
        // their text.
        QTextEdit* target = receiver == "field 1" ? first : receiver == "last" ? second : nullptr;
        for (QTextEdit* field : {first, second}) {
            const QString before = field == first ? firstBefore : secondBefore;
            if (field == target)
                QVERIFY2(field->toPlainText().contains(expected + '\t') && field->toPlainText() != before,
                         qPrintable(field->toPlainText()));
            else
                QCOMPARE(field->toPlainText(), before);
        }
        if (title)
            QCOMPARE(title->text(), titleBefore);

        // "&Insert selected date" in the menu goes the same way.
        std::unique_ptr<QMenu> menu(s.panel().createCalendarMenu(nullptr));
        QAction* insert = menu->findChild<QAction*>("mnuCalendarInsertDate");
        QVERIFY(insert->isEnabled());
        const QString afterFirst = target ? target->toPlainText() : QString();
        insert->trigger();
        if (target)
            QCOMPARE(target->toPlainText().count(expected), afterFirst.count(expected) + 1);
        // With the C locale, 20 March 2024 gives "Wed Mar.20".
        QCOMPARE(expected, QLocale().toString(day, QStringLiteral("ddd MMM.dd")));
    }

    void aNewDayMovesTheCalendarToToday_data()
    {
        QTest::addColumn<QDateTime>("later");
        // A month later is 13 April 2024 and a year later is 13 March 2025; the same day of the
        // month must still count as a new day.
        QTest::newRow("next day") << startNow().addDays(1);
        // The same day of the month, a month later.
        QTest::newRow("a month later") << startNow().addMonths(1);
        QTest::newRow("a year later") << startNow().addYears(1);
    }

    void aNewDayMovesTheCalendarToToday()
    {
        QFETCH(QDateTime, later);
        TStarted s;
        QCOMPARE(s.panel().selectedDate(), startNow().date());
        s.panel().selectDate(QDate(2020, 1, 1));
        // The same day: the choice stays.
        s.form().reminderView().refreshAllDateRelevantThings();
        QCOMPARE(s.panel().selectedDate(), QDate(2020, 1, 1));
        s.now = later;
        s.form().reminderView().refreshAllDateRelevantThings();
        QCOMPARE(s.panel().selectedDate(), later.date());
        QCOMPARE(s.grid()->selectedDate(), later.date());
        QCOMPARE(s.panel().caption(), calendarMonthCaption(later.date()));
        // An insertion on a new day also takes today first.
        s.panel().selectDate(QDate(2020, 1, 1));
        // The clock moves a day past later without a refresh, yet insertedDateText must give that
        // new day, so the insertion itself checks for a new day first.
        s.now = later.addDays(1);
        QCOMPARE(s.form().editCommands().insertedDateText(),
                 QLocale().toString(later.date().addDays(1), QStringLiteral("ddd MMM.dd")));
    }

    void draggedByTheCaptionAndKeptAfterARestart()
    {
        TStarted s;
        QVERIFY(s.panel().isVisible());
        const QRect notebook = s.notebook();
        QVERIFY(notebook.contains(s.panel().geometry()));
        QCOMPARE(s.panel().size(), calendarPanelSize(notebook.size()));
        QWidget* caption = s.panel().monthMiddleButton();
        const QRect before = s.panel().geometry();
        // A drag of the caption from 10,5 to -290,-195 is a move of -300,-200, and the panel must
        // move by exactly that.
        drag(caption, QPoint(10, 5), QPoint(-290, -195));
        QCOMPARE(s.panel().geometry(), before.translated(-300, -200));
        QVERIFY(s.form().reminderSettings().CalendarChanged());
        // Dragged far out, it is pushed back inside the notebook area.
        const QRect moved = s.panel().geometry();
        // Released far outside without a move event, the panel must be clamped to the notebook's
        // top-left corner.
        drag(caption, QPoint(10, 5), QPoint(-5000, -5000), false);
        QCOMPARE(s.panel().pos(), notebook.topLeft());
        // Dragging by the offset of the earlier place from the corner brings the panel back to
        // exactly that place.
        drag(caption, QPoint(10, 5), QPoint(10, 5) + moved.topLeft() - notebook.topLeft());
        QCOMPARE(s.panel().geometry(), moved);
        const QRect relativeBefore(moved.topLeft() - notebook.topLeft(), moved.size());

        s.restart();
        QVERIFY(s.panel().isVisible());
        const QRect again = s.notebook();
        QCOMPARE(s.panel().size(), calendarPanelSize(again.size()));
        const QPoint offset = s.panel().pos() - again.topLeft();
        // The place is kept in relative units: a pixel either way for another notebook size.
        QVERIFY2(qAbs(offset.x() - relativeBefore.x() * again.width() / notebook.width()) <= 1 &&
                     qAbs(offset.y() - relativeBefore.y() * again.height() / notebook.height()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 in %3x%4, before %5,%6 in %7x%8")
                                .arg(offset.x()).arg(offset.y()).arg(again.width()).arg(again.height())
                                .arg(relativeBefore.x()).arg(relativeBefore.y())
                                .arg(notebook.width()).arg(notebook.height())));
    }

    void aSmallerWindowKeepsThePanelInside()
    {
        TStarted s;
        const QRect large = s.notebook();
        const QRect placed = s.panel().geometry();
        s.form().resize(760, 460);
        QCoreApplication::processEvents();
        s.form().layoutCoordinator().rescaleLayout();
        const QRect small = s.notebook();
        QVERIFY(small.width() < large.width());
        const QRect squeezed = s.panel().geometry();
        // In the 760 x 460 window the panel keeps at least 120 on each side and is either inside
        // the notebook or pinned at its left or top edge.
        QVERIFY(squeezed.width() >= 120 && squeezed.height() >= 120);
        QVERIFY2(small.contains(squeezed) || (squeezed.left() == small.left() || squeezed.top() == small.top()),
                 qPrintable(QStringLiteral("panel %1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(squeezed.x()).arg(squeezed.y()).arg(squeezed.width()).arg(squeezed.height())
                                .arg(small.x()).arg(small.y()).arg(small.width()).arg(small.height())));
        s.form().resize(1200, 800);
        QCoreApplication::processEvents();
        s.form().layoutCoordinator().rescaleLayout();
        QCOMPARE(s.notebook(), large);
        // Growing back to 1200 x 800 must restore the same notebook and the exact earlier panel
        // rectangle, because the stored relative place was not changed by the squeeze.
        QCOMPARE(s.panel().geometry(), placed);
    }

    void calendarFileIsApplied()
    {
        TStarted s;
        TCalendarConfig config;
        config.calendarStartOfWeek = TStartOfWeek::MONDAY;
        config.calendarShowCalendarWeek = true;
        config.calendarVisible = false;
        config.calendarFontSize = 7;
        QVERIFY(saveCalendarFile(config, s.file("Calendar.xml"), true));
        // As after the configuration dialog.
        s.form().reminderSettings().loadCalendar();
        QCOMPARE(s.grid()->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(s.grid()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        QVERIFY(!s.panel().isVisible());
        // Applying a loaded file must not mark the calendar settings as changed.
        QVERIFY(!s.form().reminderSettings().CalendarChanged());
        s.view().showCalendar();
        // The stored font size 7 gives 12 for the grid and 13 for the buttons, the same n + 5 and
        // n + 6 as the automatic font size rows.
        QCOMPARE(s.grid()->font().pointSize(), 12);
        QCOMPARE(s.panel().monthMiddleButton()->font().pointSize(), 13);

        config.calendarStartOfWeek = TStartOfWeek::SUNDAY;
        config.calendarShowCalendarWeek = false;
        config.calendarVisible = true;
        QVERIFY(saveCalendarFile(config, s.file("Calendar.xml"), true));
        s.form().reminderSettings().loadCalendar();
        QCOMPARE(s.grid()->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(s.grid()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        QVERIFY(s.panel().isVisible());

        // The reset puts the panel at its first-start place.
        s.form().reminderSettings().resetCalendar();
        const TCalendarConfig& reset = s.form().reminderSettings().calendar();
        const TRelativeRect initial = initialCalendarPanelPosition(s.notebook());
        QCOMPARE(TRelativeRect({reset.calendarPositionLeft, reset.calendarPositionTop, reset.calendarPositionWidth,
                                reset.calendarPositionHeight}),
                 initial);
        QCOMPARE(s.panel().geometry(), placeCalendarPanel(initial, s.notebook()));
        TCalendarConfig written;
        // The reset must also be written: the file read back holds the initial left and top.
        loadCalendarFile(s.file("Calendar.xml"), 1, written);
        QCOMPARE(written.calendarPositionLeft, initial.left);
        QCOMPARE(written.calendarPositionTop, initial.top);
    }
};

QTEST_MAIN(CalendarPanelTest)
#include "CalendarPanelTest.moc"

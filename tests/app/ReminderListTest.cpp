/*
 * Tests the pure functions behind the reminder list: icon codes and their words, date texts, table
 * rows, cell looks, column widths, the column menu, the preview strip and the print page plan.
 * Every test builds records with record() or fills width arrays directly, calls one function and
 * compares plain values, so no widget is created and the suite runs without a GUI. The dates are
 * fixed around Wednesday 2024-03-13, with 14:30:40 as now for the strip. A width array keeps index
 * 0 for the icon column, then date, time, subject, location and priority, and -1 marks a hidden
 * column.
 */
#include "reminder/PreviewDate.h"
#include "reminder/ReminderRows.h"
#include "reminder/ReminderPrintPlan.h"

#include <QTest>

// Registers the width array as a meta type so that data rows can carry it and QFETCH can read it
// back.
Q_DECLARE_METATYPE(TReminderColumnWidths)

namespace {

// Builds a record due at the given date, hour and minute, with priority "Normal" and the given
// subject. Every other field keeps its default.
TReminderDataRecord record(QDate date, int hour, int minute, const QString& subject = QStringLiteral("Dentist"))
{
    TReminderDataRecord r;
    r.reminderYear = date.year();
    r.reminderMonth = uint8_t(date.month());
    r.reminderDay = uint8_t(date.day());
    r.reminderHour = uint8_t(hour);
    r.reminderMinute = uint8_t(minute);
    r.reminderSubject = subject;
    r.reminderPriority = QStringLiteral("Normal");
    return r;
}

}  // namespace

// The reminder list's texts, cell looks, column widths, the preview strip and
// the page plan of the printed list.
class ReminderListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconCodes_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("birthYear");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        // The terms are stored as int so they fit an int data column. The test function casts them
        // back.
        const int none = int(TReminderRepetitionTerm::NONE);
        const int weekly = int(TReminderRepetitionTerm::WEEKLY);
        const int yearly = int(TReminderRepetitionTerm::YEARLY);
        // Codes 0 to 11 combine priority, alarm and repetition. Codes 12 to 17 stand for a yearly
        // term with a birth year, shown as an anniversary.
        QTest::newRow("0") << "Normal" << false << none << 0 << 0 << "";
        QTest::newRow("1") << "Normal" << true << none << 0 << 1 << "Alarm";
        QTest::newRow("2") << "Normal" << false << weekly << 0 << 2 << "Repetition";
        QTest::newRow("3") << "High" << false << none << 0 << 3 << "High";
        QTest::newRow("4") << "Low" << false << none << 0 << 4 << "Low";
        QTest::newRow("5") << "Normal" << true << weekly << 0 << 5 << "Alarm, Repetition";
        QTest::newRow("6") << "High" << true << none << 0 << 6 << "High, Alarm";
        QTest::newRow("7") << "High" << false << weekly << 0 << 7 << "High, Repetition";
        QTest::newRow("8") << "High" << true << weekly << 0 << 8 << "High, Alarm, Repetition";
        QTest::newRow("9") << "Low" << true << none << 0 << 9 << "Low, Alarm";
        QTest::newRow("10") << "Low" << false << weekly << 0 << 10 << "Low, Repetition";
        QTest::newRow("11") << "Low" << true << weekly << 0 << 11 << "Low, Alarm, Repetition";
        QTest::newRow("12") << "Normal" << false << yearly << 1970 << 12 << "Anniversary";
        QTest::newRow("13") << "Normal" << true << yearly << 1970 << 13 << "Alarm, Anniversary";
        QTest::newRow("14") << "High" << false << yearly << 1970 << 14 << "High, Anniversary";
        QTest::newRow("15") << "High" << true << yearly << 1970 << 15 << "High, Alarm, Anniversary";
        QTest::newRow("16") << "Low" << false << yearly << 1970 << 16 << "Low, Anniversary";
        QTest::newRow("17") << "Low" << true << yearly << 1970 << 17 << "Low, Alarm, Anniversary";
        // A yearly term without a birth year counts as plain repetition: the code is 8, not 15.
        QTest::newRow("yearly without a year of origin") << "High" << true << yearly << 0 << 8
                                                         << "High, Alarm, Repetition";
        // Priority text is matched case-sensitively. "high" yields code 0 with empty words and
        // loses the alarm and the anniversary as well.
        QTest::newRow("other priority text") << "high" << true << yearly << 1970 << 0 << "";
    }

    void iconCodes()
    {
        QFETCH(QString, priority);
        QFETCH(bool, alarm);
        QFETCH(int, term);
        QFETCH(int, birthYear);
        QFETCH(int, code);
        QFETCH(QString, words);
        TReminderDataRecord r = record(QDate(2024, 3, 13), 12, 0);
        r.reminderPriority = priority;
        r.reminderAlarmType = alarm ? TReminderAlarmType::POPUP : TReminderAlarmType::OFF;
        r.reminderRepetitionTerm = TReminderRepetitionTerm(term);
        r.reminderBirthYear = qint16(birthYear);
        QCOMPARE(reminderIconCode(r), code);
        QCOMPARE(reminderIconWords(code), words);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        const QDate wednesday(2024, 3, 13);
        // Dates up to two days from today, in either direction, get relative words.
        QTest::newRow("today") << wednesday << wednesday << "Today, Wednesday (Mar.13)";
        QTest::newRow("tomorrow") << wednesday << QDate(2024, 3, 14) << "Tomorrow, Thursday (Mar.14)";
        QTest::newRow("day after tomorrow") << wednesday << QDate(2024, 3, 15) << "Day after tomorrow, Friday (Mar.15)";
        QTest::newRow("yesterday") << wednesday << QDate(2024, 3, 12) << "Yesterday, Tuesday (Mar.12)";
        QTest::newRow("day before yesterday") << wednesday << QDate(2024, 3, 11)
                                              << "Day before yesterday, Monday (Mar.11)";
        // Seven days ahead already falls back to the short month-day form.
        QTest::newRow("next week") << wednesday << QDate(2024, 3, 20) << "Mar-20 (Wed)";
        QTest::newRow("last month") << wednesday << QDate(2024, 2, 9) << "Feb-09 (Fri)";
        // The next year's first day, seen from new year's eve, carries the year.
        QTest::newRow("next year seen on new year's eve") << QDate(2024, 12, 31) << QDate(2025, 1, 1)
                                                          << "2025-Jan-01 (Wed)";
        // Relative words still apply across the year boundary.
        QTest::newRow("yesterday across the year") << QDate(2025, 1, 1) << QDate(2024, 12, 31)
                                                   << "Yesterday, Tuesday (Dec.31)";
    }

    void dateTexts()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // The C locale keeps day and month names in English whatever the system locale is.
        QCOMPARE(reminderDateText(record(date, 9, 0), today, QLocale::c()), text);
    }

    void rowsOfTheList()
    {
        // The middle record is left at its defaults. The last one gets day 30 of February 2023
        // below.
        ReminderRecords records{record(QDate(2024, 3, 13), 9, 5, "Birthday of Ann"), TReminderDataRecord(),
                                record(QDate(2023, 2, 1), 23, 59, "Impossible day")};
        records[2].reminderDay = 30;
        records[0].reminderRepetitionTerm = TReminderRepetitionTerm::YEARLY;
        records[0].reminderBirthYear = 1990;
        records[0].reminderLocation = QStringLiteral("Home");
        const std::vector<TReminderRow> rows = reminderRows(records, QDate(2024, 3, 1), QLocale::c());
        QCOMPARE(rows.size(), size_t(3));
        // Code 12 is the plain anniversary: Normal priority and no alarm.
        QCOMPARE(rows[0].iconCode, "12");
        QCOMPARE(rows[0].time, "09:05");
        // The age in the subject is 2024 − 1990 = 34, taken from the record's own year.
        QCOMPARE(rows[0].subject, "Birthday of Ann (34 Years)");
        QCOMPARE(rows[0].location, "Home");
        QCOMPARE(rows[0].priority, "Normal");
        // A default record yields a default, empty row.
        QCOMPARE(rows[1], TReminderRow());
        // The impossible day 30 comes out as Feb 28, a Tuesday in 2023. No year is printed here,
        // although today lies in 2024.
        QCOMPARE(rows[2].date, "Feb-28 (Tue)");
    }

    void cellLooks_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("selected");
        // A background of -1 means the cell has no colour of its own and uses the grid's.
        QTest::addColumn<int>("background");  // -1: the grid's own
        QTest::addColumn<int>("font");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("bar");
        const int none = int(TPriorityBar::None);
        // Today gives a pale red background and a red font, here in the subject column.
        QTest::newRow("today") << "Today, Wednesday (Mar.13)" << "Normal" << 3 << false << 0xFFF5F5 << 0xFF0000
                               << false << none;
        // A selected cell loses the background but keeps the red font.
        QTest::newRow("today selected") << "Today, Wednesday (Mar.13)" << "Normal" << 3 << true << -1 << 0xFF0000
                                        << false << none;
        // Tomorrow's green font is expected in the date column only. The subject column gets just
        // the background.
        QTest::newRow("tomorrow date column") << "Tomorrow, Thursday (Mar.14)" << "Normal" << 1 << false << 0xF5FFF5
                                              << 0x008000 << false << none;
        QTest::newRow("tomorrow subject") << "Tomorrow, Thursday (Mar.14)" << "Normal" << 3 << false << 0xF5FFF5 << -1
                                          << false << none;
        QTest::newRow("day after tomorrow") << "Day after tomorrow, Friday (Mar.15)" << "Normal" << 1 << false
                                            << 0xFFFFF5 << 0x008000 << false << none;
        QTest::newRow("yesterday") << "Yesterday, Tuesday (Mar.12)" << "Normal" << 4 << false << -1 << 0x808080
                                   << false << none;
        // High priority gives every cell a stronger red background and bold text. The priority
        // column, 5, also draws the High bar.
        QTest::newRow("high priority bar") << "Mar-20 (Wed)" << "High" << 5 << false << 0xFFD9D9 << -1 << true
                                           << int(TPriorityBar::High);
        // The High background replaces today's, while today's red font remains.
        QTest::newRow("high today keeps red font") << "Today, Wednesday (Mar.13)" << "High" << 2 << false << 0xFFD9D9
                                                   << 0xFF0000 << true << none;
        QTest::newRow("low is grey") << "Mar-20 (Wed)" << "Low" << 5 << false << -1 << 0x808080 << false
                                     << int(TPriorityBar::Low);
        // Today's look wins over Low's grey font.
        QTest::newRow("low today stays red") << "Today, Wednesday (Mar.13)" << "Low" << 3 << false << 0xFFF5F5
                                             << 0xFF0000 << false << none;
        // Low's grey font is not expected in the date column.
        QTest::newRow("low date column") << "Mar-20 (Wed)" << "Low" << 1 << false << -1 << -1 << false << none;
        QTest::newRow("normal bar") << "Mar-20 (Wed)" << "Normal" << 5 << false << -1 << -1 << false
                                    << int(TPriorityBar::Normal);
    }

    void cellLooks()
    {
        QFETCH(QString, date);
        QFETCH(QString, priority);
        QFETCH(int, column);
        QFETCH(bool, selected);
        QFETCH(int, background);
        QFETCH(int, font);
        QFETCH(bool, bold);
        QFETCH(int, bar);
        TReminderRow row;
        row.date = date;
        row.priority = priority;
        const TReminderCellLook look = reminderCellLook(row, column, selected);
        // Empty optionals are turned into -1 so they compare with the data column.
        QCOMPARE(look.background ? int(*look.background) : -1, background);
        QCOMPARE(look.font ? int(*look.font) : -1, font);
        QCOMPARE(look.bold, bold);
        QCOMPARE(int(look.bar), bar);
    }

    void evenSpace_data()
    {
        QTest::addColumn<TReminderColumnWidths>("widths");
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("scrollBar");
        QTest::addColumn<TReminderColumnWidths>("expected");
        // 900 − 94 leaves 806 to fill, with the hidden column counted as -1. The old sum is 684,
        // so 122 is added: 30 to each of the four visible columns, and the remaining 2 go to the
        // subject (211 → 243).
        QTest::newRow("grows") << TReminderColumnWidths{0, 288, 36, 211, -1, 150} << 900 << false
                               << TReminderColumnWidths{91, 318, 66, 243, -1, 180};
        // The scroll bar raises the overhead to 116, leaving 784. The 100 extra is spread as 25 to
        // each visible column.
        QTest::newRow("scroll bar takes its room") << TReminderColumnWidths{0, 288, 36, 211, -1, 150} << 900 << true
                                                   << TReminderColumnWidths{91, 313, 61, 236, -1, 175};
        // 600 − 94 = 506 means 178 must go. That is 44 from each column. Time can give only 31
        // before stopping at 5, so the subject gives 44 + 13 + 2 = 59, down to 152.
        QTest::newRow("shrinks, time stops at 5") << TReminderColumnWidths{91, 288, 36, 211, -1, 150} << 600 << false
                                                  << TReminderColumnWidths{91, 244, 5, 152, -1, 106};
        // The lower limits seen here are time 5, subject 15 and priority 1.
        QTest::newRow("below the minimums") << TReminderColumnWidths{91, 100, 36, 100, 50, 40} << 200 << false
                                            << TReminderColumnWidths{91, 56, 5, 15, 20, 1};
        // The icon column keeps 91 even when the grid itself is only 50 wide.
        QTest::newRow("grid narrower than the icons") << TReminderColumnWidths{91, 288, 36, 211, -1, 150} << 50 << false
                                                      << TReminderColumnWidths{91, 106, 5, 15, -1, 1};
        QTest::newRow("subject hidden") << TReminderColumnWidths{91, 100, 50, -1, 60, 40} << 194 << false
                                        << TReminderColumnWidths{91, 63, 13, -1, 23, 15};
        // With four columns hidden at -1 each, the subject alone gets 300 − 94 + 4 = 210.
        QTest::newRow("subject alone") << TReminderColumnWidths{91, -1, -1, 200, -1, -1} << 300 << false
                                       << TReminderColumnWidths{91, -1, -1, 210, -1, -1};
        // Only the icon column moves, to 91, because the five columns already fill 594 − 94 = 500.
        QTest::newRow("already even") << TReminderColumnWidths{40, 100, 100, 100, 100, 100} << 594 << false
                                      << TReminderColumnWidths{91, 100, 100, 100, 100, 100};
        // The date column at 10 is left as it is. The others share the remaining 206.
        QTest::newRow("column under its minimum is not widened")
            << TReminderColumnWidths{91, 10, 36, 211, -1, 150} << 300 << false
            << TReminderColumnWidths{91, 10, 5, 92, -1, 100};
    }

    void evenSpace()
    {
        QFETCH(TReminderColumnWidths, widths);
        QFETCH(int, grid);
        QFETCH(bool, scrollBar);
        QFETCH(TReminderColumnWidths, expected);
        const TReminderColumnWidths result = adjustAllColumnWidthsWithEvenSpace(widths, grid, scrollBar);
        QCOMPARE(result, expected);
        // Every column after the icon is either hidden or at least 1 wide.
        for (int c = 1; c < kReminderColumnCount; ++c)
            QVERIFY(result[size_t(c)] == -1 || result[size_t(c)] >= 1);
    }

    void fitToTexts()
    {
        const TReminderColumnWidths fitted = adjustAllColumnWidths(
            {91, 288, 36, 211, -1, 150}, {0, 150, 30, 8, 40, 20}, 1, 600, false);
        QCOMPARE(fitted, (TReminderColumnWidths{91, 175, 55, 232, -1, 45}));
    }

    // Fresh settings: long subjects must not squeeze the date and time away.
    void fitAroundTheSubject_data()
    {
        QTest::addColumn<TReminderColumnWidths>("widths");
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("scrollBar");
        QTest::addColumn<TReminderColumnWidths>("expected");
        const TReminderColumnWidths fresh{91, 288, 36, 211, -1, 150};
        QTest::newRow("narrow panel: the subject gets an even share") << fresh << 340 << false
                                                                    << TReminderColumnWidths{91, 140, 30, 42, -1, 35};
        QTest::newRow("narrow panel with scroll bar") << fresh << 340 << true
                                                      << TReminderColumnWidths{91, 135, 25, 35, -1, 30};
        // With room to spare, each other column gets its widest text plus 6: 156, 46, 51. The
        // subject gets 806 − 156 − 46 − 51 + 1 = 554.
        QTest::newRow("wide panel: the subject takes the rest") << fresh << 900 << false
                                                                << TReminderColumnWidths{91, 156, 46, 554, -1, 51};
        QTest::newRow("subject hidden: plain fit") << TReminderColumnWidths{91, 288, 36, -1, -1, 150} << 400 << false
                                                   << TReminderColumnWidths{91, 174, 64, -1, -1, 69};
    }

    void fitAroundTheSubject()
    {
        QFETCH(TReminderColumnWidths, widths);
        QFETCH(int, grid);
        QFETCH(bool, scrollBar);
        QFETCH(TReminderColumnWidths, expected);
        // Widest texts: date 150, time 40, a subject of 600, priority 45.
        const TReminderColumnWidths widest{0, 150, 40, 600, 0, 45};
        const TReminderColumnWidths result = fitReminderColumnsAroundTheSubject(widths, widest, 1, grid, scrollBar);
        QCOMPARE(result, expected);
        // The columns fill the usable width, counted as the spreading counts (a hidden column as -1).
        int sum = 0;
        for (int c = 1; c < kReminderColumnCount; ++c)
            sum += result[size_t(c)];
        // The fill check applies only when the subject is visible.
        if (widths[3] >= 0)
            QCOMPARE(sum, grid - (scrollBar ? 116 : 94));
    }

    // Stored widths from long use: no column below its header, the subject
    // takes the rest and at least an even share, given up by the others first
    // from location and priority.
    void readableColumns_data()
    {
        QTest::addColumn<TReminderColumnWidths>("widths");
        QTest::addColumn<int>("grid");
        QTest::addColumn<TReminderColumnWidths>("expected");
        // 594 − 94 = 500 is usable, and four columns are visible, so the subject's even share is
        // 125. Time rises to its floor of 40, and priority gives 200 → 36 while the date keeps
        // 300: 300 + 40 + 125 − 1 + 36 = 500.
        QTest::newRow("time collapsed, subject squeezed")
            << TReminderColumnWidths{91, 300, 1, 6, -1, 200} << 594 << TReminderColumnWidths{91, 300, 40, 125, -1, 36};
        // The sum is one short of 500, so the subject takes that 1.
        QTest::newRow("sound widths stay") << TReminderColumnWidths{91, 150, 50, 200, -1, 100} << 594
                                           << TReminderColumnWidths{91, 150, 50, 201, -1, 100};
        // The sum of 610 is 110 over, and the subject needs 90 more to reach its even share of
        // 100. Location drops to its floor of 50 and priority to 35, and the date gives the
        // remaining 85, down to 215.
        QTest::newRow("every other column gives") << TReminderColumnWidths{91, 300, 100, 10, 100, 100} << 594
                                                  << TReminderColumnWidths{91, 215, 100, 100, 50, 35};
        // The header floors are kept even though together they exceed the 106 available.
        QTest::newRow("too narrow for the headers") << TReminderColumnWidths{91, 50, 50, 50, -1, 50} << 200
                                                    << TReminderColumnWidths{91, 60, 40, 70, -1, 35};
        // With the subject hidden, only the floors are applied: time 2 → 40, priority 3 → 35.
        QTest::newRow("subject hidden: floors only") << TReminderColumnWidths{91, 300, 2, -1, -1, 3} << 594
                                                     << TReminderColumnWidths{91, 300, 40, -1, -1, 35};
    }

    void readableColumns()
    {
        QFETCH(TReminderColumnWidths, widths);
        QFETCH(int, grid);
        QFETCH(TReminderColumnWidths, expected);
        // Header floors: date 60, time 40, subject 70, location 50, priority 35.
        const TReminderColumnWidths floors{0, 60, 40, 70, 50, 35};
        QCOMPARE(keepReminderColumnsReadable(widths, floors, grid, false), expected);
    }

    void columnMenu()
    {
        // Only the subject and priority columns are visible at first.
        TReminderColumnWidths w{91, -1, -1, 211, -1, 40};
        // Hiding priority sets it to -1.
        QVERIFY(!toggleReminderColumn(w, 5, false));
        QCOMPARE(w[5], -1);
        // The last visible column cannot be hidden.
        QVERIFY(toggleReminderColumn(w, 3, false));
        QCOMPARE(w[3], 211);
        // A shown column opens at 100 here, and the subject gives up 20 (211 → 191).
        QVERIFY(toggleReminderColumn(w, 4, true));
        QCOMPARE(w[4], 100);
        QCOMPARE(w[3], 191);
        QVERIFY(toggleReminderColumn(w, 2, true));
        QCOMPARE(w[2], 100);
        QCOMPARE(w[1], -1);
        // Showing the date does not touch the icon column at index 0.
        QVERIFY(toggleReminderColumn(w, 1, true));
        QCOMPARE(w[1], 100);
        QCOMPARE(w[0], 91);
        // A stored date width of 25 survives while time is hidden and shown again.
        w[1] = 25;
        QVERIFY(!toggleReminderColumn(w, 2, false));
        QVERIFY(toggleReminderColumn(w, 2, true));
        QCOMPARE(w[1], 25);
    }

    void previewStrip_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("hotTrack");
        QTest::addColumn<int>("font");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<bool>("live");
        const int white = 0xFFFFFF;
        const int red = 0xFF0000;
        const int now = 0xFFE1E1;
        // 999 marks the empty list, where no record is added.
        QTest::newRow("empty list") << 999 << QTime() << "No appointments registered" << 0xC0C0C0 << 0xD7D7D7
                                    << 0x808080 << false << false << false;
        QTest::newRow("tomorrow") << 1 << QTime(9, 0) << "Date tomorrow (Thursday): Dentist" << 0x00FF00 << 0xAEFFB0
                                  << 0x008000 << false << false << false;
        QTest::newRow("in two days") << 2 << QTime(9, 0) << "Date at day after tomorrow (Friday): Dentist" << white
                                     << 0xAEFFB0 << 0x008000 << false << false << false;
        QTest::newRow("in five days") << 5 << QTime(9, 0) << "In 5 days (Mon, Mar.18): Dentist" << white << 0xB4AFFE
                                      << 0x0000FF << false << false << false;
        // Earlier today, more than an hour ago, counts as missed in the last hours. 14:29 is 1 min
        // 40 s before now, so it counts as missed in the last minutes.
        QTest::newRow("earlier today") << 0 << QTime(11, 59) << "You have missed in the last hours: Dentist" << white
                                       << 0xFFD9DA << red << false << true << false;
        QTest::newRow("earlier this hour") << 0 << QTime(14, 29) << "You have missed in the last minutes: Dentist"
                                           << white << 0xFFD9DA << red << false << true << false;
        QTest::newRow("this minute") << 0 << QTime(14, 30) << "Attention! Now is a date: Dentist" << now << 0xFFD9DA
                                     << red << true << true << true;
        // 14:31 is only 20 s ahead of 14:30:40, so it still reads as now, bold, blinking and live.
        QTest::newRow("in 1 minute") << 0 << QTime(14, 31) << "Attention! Now is a date: Dentist" << now << 0xFFD9DA
                                     << red << true << true << true;
        // 14:32 is 80 s ahead: the text gives the minutes, and it stays live without blinking.
        QTest::newRow("in 2 minutes") << 0 << QTime(14, 32) << "Attention! In 2 minutes (at 14:32) is a date: Dentist"
                                      << now << 0xFFD9DA << red << true << false << true;
        QTest::newRow("in the next hour") << 0 << QTime(15, 5) << "Attention! In the next hour at 15:05 is a date: Dentist"
                                          << now << 0xFFD9DA << red << false << false << true;
        // Later today, beyond the next hour, is neither live nor blinking.
        QTest::newRow("later today") << 0 << QTime(18, 0) << "Today, at 18:00: Dentist" << now << 0xFFD9DA << red
                                     << false << false << false;
        // Past days share a grey background, grey hot-track and dark grey font, and they blink.
        QTest::newRow("yesterday") << -1 << QTime(9, 0) << "You have missed a date yesterday: Dentist" << 0xC0C0C0
                                   << 0xD7D7D7 << 0x5C5C5C << false << true << false;
        QTest::newRow("two days ago") << -2 << QTime(9, 0) << "Date missed the day before yesterday: Dentist"
                                      << 0xC0C0C0 << 0xD7D7D7 << 0x5C5C5C << false << true << false;
        QTest::newRow("last month") << -31 << QTime(9, 0) << "You have missed a date: Dentist" << 0xC0C0C0
                                    << 0xD7D7D7 << 0x5C5C5C << false << true << false;
    }

    void previewStrip()
    {
        QFETCH(int, days);
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QFETCH(int, background);
        QFETCH(int, hotTrack);
        QFETCH(int, font);
        QFETCH(bool, bold);
        QFETCH(bool, blink);
        QFETCH(bool, live);
        // The 40 seconds decide the cases around 14:30.
        const QDateTime now(QDate(2024, 3, 13), QTime(14, 30, 40));
        ReminderRecords records;
        if (days != 999) {
            records.push_back(record(now.date().addDays(days), time.hour(), time.minute()));
            // A second record, 400 days later, must not change which text the strip shows.
            records.push_back(record(now.date().addDays(400), 9, 0, "Later"));
        }
        const TPreviewLook look = RefreshPreviewDate(records, now, TPreviewMode::ALWAYSVISIBLE, QLocale::c());
        QVERIFY(look.shown);
        QCOMPARE(look.text, text);
        QCOMPARE(int(look.background), background);
        QCOMPARE(int(look.hotTrack), hotTrack);
        QCOMPARE(int(look.font), font);
        QCOMPARE(look.bold, bold);
        QCOMPARE(look.PreviewBlink, blink);
        QCOMPARE(look.PreviewLive, live);
    }

    // The intelligent strip shows only what comes within the lead (whole days,
    // then hours and minutes from now) or was missed; the look stays the same.
    void intelligentPreview_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("leadDays");
        QTest::addColumn<int>("leadHours");
        QTest::addColumn<int>("leadMinutes");
        QTest::addColumn<bool>("shown");
        // An empty list is not shown.
        QTest::newRow("empty list") << 999 << QTime(9, 0) << 2 << 0 << 0 << false;
        QTest::newRow("missed last month") << -31 << QTime(9, 0) << 0 << 0 << 0 << true;
        // Missed dates, and any time later today, are shown even with no lead.
        QTest::newRow("missed an hour ago") << 0 << QTime(13, 30) << 0 << 0 << 0 << true;
        QTest::newRow("later today, no lead") << 0 << QTime(23, 0) << 0 << 0 << 0 << true;
        QTest::newRow("day after tomorrow late, two days") << 2 << QTime(23, 59) << 2 << 0 << 0 << true;
        QTest::newRow("three days, two days") << 3 << QTime(0, 0) << 2 << 0 << 0 << false;
        // Tomorrow at 00:05 lies outside a zero lead.
        QTest::newRow("tomorrow, no lead") << 1 << QTime(0, 5) << 0 << 0 << 0 << false;
        // Ten hours after 14:30:40 is 00:30:40 on the 14th, so 00:30 is inside and 00:31 is
        // outside.
        QTest::newRow("tomorrow early, ten hours") << 1 << QTime(0, 30) << 0 << 10 << 0 << true;
        QTest::newRow("tomorrow late, ten hours") << 1 << QTime(0, 31) << 0 << 10 << 0 << false;
        // 15:29 is 58 min 20 s ahead, within a 59-minute lead.
        QTest::newRow("in 59 minutes, 59 minutes") << 0 << QTime(15, 29) << 0 << 0 << 59 << true;
        QTest::newRow("three days and four hours") << 3 << QTime(18, 30) << 2 << 28 << 0 << true;
        QTest::newRow("in a fortnight, fourteen days") << 14 << QTime(9, 0) << 14 << 0 << 0 << true;
    }

    void intelligentPreview()
    {
        QFETCH(int, days);
        QFETCH(QTime, time);
        QFETCH(int, leadDays);
        QFETCH(int, leadHours);
        QFETCH(int, leadMinutes);
        QFETCH(bool, shown);
        const QDateTime now(QDate(2024, 3, 13), QTime(14, 30, 40));
        ReminderRecords records;
        if (days != 999)
            records.push_back(record(now.date().addDays(days), time.hour(), time.minute()));
        const TPreviewLead lead{leadDays, leadHours, leadMinutes};
        const TPreviewLook look =
            RefreshPreviewDate(records, now, TPreviewMode::INTELLIGENTVISIBLE, QLocale::c(), lead);
        QCOMPARE(look.shown, shown);
        // When shown, the strip looks exactly as it does in always-visible mode.
        if (shown)
            QCOMPARE(look, RefreshPreviewDate(records, now, TPreviewMode::ALWAYSVISIBLE, QLocale::c()));
    }

    void previewNeverVisible()
    {
        // Even a date due this very minute shows nothing and neither blinks nor runs live.
        const ReminderRecords records{record(QDate(2024, 3, 13), 14, 30)};
        const TPreviewLook look =
            RefreshPreviewDate(records, QDateTime(QDate(2024, 3, 13), QTime(14, 30)), TPreviewMode::NEVERVISIBLE,
                               QLocale::c());
        QVERIFY(!look.shown);
        QVERIFY(!look.PreviewBlink);
        QVERIFY(!look.PreviewLive);
    }

    void printPlanPages()
    {
        // One header row plus 60 data rows, 61 rows in all.
        std::vector<QStringList> rows{{"", "Date", "Time", "Subject", "Loc.", "Prio."}};
        for (int i = 1; i <= 60; ++i)
            rows.push_back({"0", "Mar-20 (Wed)", "09:00", QStringLiteral("Subject %1").arg(i), "", "Normal"});
        // 30 rows a page on a paper 140 mm high.
        const TPrintPlan plan = planStringGridPrint(rows, {91, 100, 40, 200, -1, 50}, 210, 140);
        QCOMPARE(plan.rowsPerPage, 30);
        // 61 rows at 30 a page give 30, 30 and 1. Page 3 holds only "Subject 60", at the top y of
        // 110, with no header repeated.
        QCOMPARE(plan.pageCount, 3);
        QCOMPARE(plan.pages.size(), size_t(3));
        QCOMPARE(plan.pages[0].pageText, "Page: 1 of 3");
        QCOMPARE(plan.pages[2].pageText, "Page: 3 of 3");
        QCOMPARE(plan.pages[0].rows.size(), size_t(30));
        QCOMPARE(plan.pages[2].rows.size(), size_t(1));
        QCOMPARE(plan.pages[0].rows[0].cells[1].text, "Date");
        QCOMPARE(plan.pages[0].rows[0].y, 110);
        // Rows are 36 apart.
        QCOMPARE(plan.pages[0].rows[1].y, 146);
        QCOMPARE(plan.pages[2].rows[0].y, 110);
        QCOMPARE(plan.pages[2].rows[0].cells[3].text, "Subject 60");
        QCOMPARE(plan.bottomRuleY, 1200);
        QCOMPARE(plan.pageTextTop, 1240);
        // The hidden location column prints nothing and takes no room.
        const std::vector<TPrintCell>& header = plan.pages[0].rows[0].cells;
        QCOMPARE(header.size(), size_t(5));
        QCOMPARE(header[4].text, "Prio.");
        // x starts at 100, and each width unit takes 3. Priority therefore starts at 100 + 431 × 3
        // and is 50 × 3 = 150 wide.
        QCOMPARE(header[0].x, 100);
        QCOMPARE(header[1].x, 100 + 91 * 3);
        QCOMPARE(header[4].x, 100 + (91 + 100 + 40 + 200) * 3);
        QCOMPARE(header[4].width, 150);
    }

    void printPlanFitsWideGridsAndOddPapers()
    {
        const std::vector<QStringList> rows{{"", "Date", "Time", "Subject", "Loc.", "Prio."}};
        // 91 + 5 × 500 = 2591 units would overrun the paper, so the cells are scaled to lie
        // between x 100 and 2000.
        const TPrintPlan wide = planStringGridPrint(rows, {91, 500, 500, 500, 500, 500}, 210, 297);
        const std::vector<TPrintCell>& cells = wide.pages[0].rows[0].cells;
        QCOMPARE(cells.front().x, 100);
        QCOMPARE(cells.back().x + cells.back().width, 2000);
        // Each cell starts where the previous one ends.
        for (size_t i = 1; i < cells.size(); ++i)
            QCOMPARE(cells[i].x, cells[i - 1].x + cells[i - 1].width);

        // A 0x0 paper falls back to a height of 297, which gives 74 rows a page.
        const TPrintPlan noPaper = planStringGridPrint(rows, {91, 100, 40, 200, -1, 50}, 0, 0);
        QCOMPARE(noPaper.paperHeight, 297);
        QCOMPARE(noPaper.rowsPerPage, 74);
        QCOMPARE(noPaper.pageCount, 1);
        const TPrintPlan tiny = planStringGridPrint(rows, {91, 100, 40, 200, -1, 50}, 20, 20);
        // Even a 20 mm paper gets at least one row a page.
        QCOMPARE(tiny.rowsPerPage, 1);
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ReminderListTest)
#include "ReminderListTest.moc"

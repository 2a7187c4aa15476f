/*
 * Tests the date arithmetic behind the calendar panel's buttons and menu. calendarMonthLeft and
 * calendarMonthRight step by a month, calendarNextYear and calendarPreviousYear step by a year;
 * each takes a TCalendarDays holding the selected day and the remembered today, and returns a new
 * one. calendarMonthCaption names the shown month. calendarTodayOutdated and setCalendarToToday
 * decide and perform the move to a new day. The rows fix today at 17 June 2025 so the rule for
 * entering today's month shows, and they cover the limits at 1900 and 2200.
 */
#include "reminder/CalendarNavigation.h"

#include <QTest>

// Registers TCalendarDays as a metatype so it can be a test column.
Q_DECLARE_METATYPE(TCalendarDays)

// Month and year steps of the calendar panel, its caption and the test for a
// new day.
class CalendarNavigationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        const QDate today(2025, 6, 17);
        // The day is lowered before the month changes, never carried over.
        QTest::newRow("31 March left") << "left" << QDate(2025, 3, 31) << today << QDate(2025, 2, 28);
        QTest::newRow("31 March left, leap year") << "left" << QDate(2024, 3, 31) << today << QDate(2024, 2, 28);
        QTest::newRow("31 December right") << "right" << QDate(2025, 12, 31) << today << QDate(2026, 1, 28);
        QTest::newRow("January left") << "left" << QDate(2025, 1, 15) << today << QDate(2024, 12, 15);
        // A day of 28 or less passes through a month step unchanged.
        QTest::newRow("small day kept") << "right" << QDate(2025, 1, 12) << today << QDate(2025, 2, 12);
        // Year steps treat a day above 28 differently from month steps: 30 January and 29 February
        // become day 1, while 28 February is kept.
        QTest::newRow("30 January next year") << "next" << QDate(2024, 1, 30) << today << QDate(2025, 1, 1);
        QTest::newRow("29 February previous year")
            << "previous" << QDate(2024, 2, 29) << today << QDate(2023, 2, 1);
        QTest::newRow("28th kept by years") << "next" << QDate(2024, 2, 28) << today << QDate(2025, 2, 28);
        // Arriving in today's month selects today's day, whatever day was selected.
        QTest::newRow("into today's month from the left")
            << "right" << QDate(2025, 5, 3) << today << QDate(2025, 6, 17);
        QTest::newRow("into today's month from the right")
            << "left" << QDate(2025, 7, 31) << today << QDate(2025, 6, 17);
        QTest::newRow("into today's month by a year")
            << "next" << QDate(2024, 6, 30) << today << QDate(2025, 6, 17);
        // June 2024 is not today's month because today is in June 2025, so the selected day 20 is
        // kept.
        QTest::newRow("same month of another year is not today's")
            << "previous" << QDate(2025, 6, 20) << today << QDate(2024, 6, 20);
        // The limits of the calendar.
        QTest::newRow("2200 not forward by year") << "next" << QDate(2200, 5, 10) << today << QDate(2200, 5, 10);
        QTest::newRow("1900 not back by year") << "previous" << QDate(1900, 5, 10) << today << QDate(1900, 5, 10);
        QTest::newRow("December 2200 not forward") << "right" << QDate(2200, 12, 31) << today << QDate(2200, 12, 31);
        QTest::newRow("January 1900 not back") << "left" << QDate(1900, 1, 31) << today << QDate(1900, 1, 31);
        QTest::newRow("2199 forward by year") << "next" << QDate(2199, 5, 10) << today << QDate(2200, 5, 10);
        QTest::newRow("1901 back by year") << "previous" << QDate(1901, 5, 10) << today << QDate(1900, 5, 10);
        // November 2200 may still go forward into December 2200, with day 30 capped to 28.
        QTest::newRow("November 2200 forward") << "right" << QDate(2200, 11, 30) << today << QDate(2200, 12, 28);
    }

    void steps()
    {
        QFETCH(QString, command);
        QFETCH(QDate, selected);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        const TCalendarDays before{selected, today};
        TCalendarDays after;
        if (command == "left")
            after = calendarMonthLeft(before);
        else if (command == "right")
            after = calendarMonthRight(before);
        else if (command == "next")
            after = calendarNextYear(before);
        else
            after = calendarPreviousYear(before);
        QCOMPARE(after.selected, expected);
        QVERIFY(after.selected.isValid());
        // Navigation never changes what is remembered as today.
        QCOMPARE(after.today, today);
    }

    // Start, selected and today are all 31 January 2024. The eleven steps right through February
    // to December 2024 each cap the day at 28. The twelfth reaches January 2025, which is not
    // today's month, giving 28 January 2025. Twelve steps left end in January 2024, today's month,
    // which selects today again and so equals start.
    void walkingMonthsComesBackToToday()
    {
        // Twelve steps either way from today's month land on today again, with
        // the selected day lowered to 28 on the way.
        const TCalendarDays start = setCalendarToToday(QDate(2024, 1, 31));
        TCalendarDays days = start;
        for (int i = 0; i < 12; ++i) {
            days = calendarMonthRight(days);
            if (i < 11)
                QCOMPARE(days.selected.day(), 28);
        }
        QCOMPARE(days.selected, QDate(2025, 1, 28));
        for (int i = 0; i < 12; ++i)
            days = calendarMonthLeft(days);
        QCOMPARE(days, start);
    }

    void captions_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QString>("caption");
        // The captions mix three-letter abbreviations with "April", "June", "July" and "Sept".
        // Each caption is the word, a space and the year.
        const char* const words[] = {"Jan", "Feb", "Mar", "April", "May", "June",
                                     "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
        for (int month = 1; month <= 12; ++month)
            QTest::addRow("%s", words[month - 1]) << QDate(2025, month, 1)
                                                  << QString::fromLatin1(words[month - 1]) + " 2025";
        QTest::newRow("first year") << QDate(1900, 1, 1) << "Jan 1900";
        QTest::newRow("last year") << QDate(2200, 12, 31) << "Dec 2200";
    }

    void captions()
    {
        QFETCH(QDate, selected);
        QFETCH(QString, caption);
        QCOMPARE(calendarMonthCaption(selected), caption);
    }

    void today_data()
    {
        QTest::addColumn<TCalendarDays>("days");
        QTest::addColumn<QDate>("now");
        QTest::addColumn<bool>("outdated");
        const QDate march5(2025, 3, 5);
        // Only today against now counts: the selected 1 January differs from today, yet nothing is
        // outdated on the same day.
        QTest::newRow("same day") << TCalendarDays{QDate(2025, 1, 1), march5} << march5 << false;
        QTest::newRow("next day") << TCalendarDays{march5, march5} << QDate(2025, 3, 6) << true;
        // Same day of the month, a month or a year later.
        QTest::newRow("5 March to 5 April") << TCalendarDays{march5, march5} << QDate(2025, 4, 5) << true;
        QTest::newRow("5 March to 5 March next year") << TCalendarDays{march5, march5} << QDate(2026, 3, 5) << true;
        // A default TCalendarDays has no today set, and the test expects it to count as outdated.
        QTest::newRow("never set") << TCalendarDays{} << march5 << true;
    }

    void today()
    {
        QFETCH(TCalendarDays, days);
        QFETCH(QDate, now);
        QFETCH(bool, outdated);
        QCOMPARE(calendarTodayOutdated(days, now), outdated);
        // After setCalendarToToday both fields equal now, so the same now can no longer be
        // outdated.
        const TCalendarDays set = setCalendarToToday(now);
        QCOMPARE(set.selected, now);
        QCOMPARE(set.today, now);
        QVERIFY(!calendarTodayOutdated(set, now));
    }
};

QTEST_GUILESS_MAIN(CalendarNavigationTest)
#include "CalendarNavigationTest.moc"

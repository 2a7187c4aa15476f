/*
 * Checks the timer tool's argument parsing, its countdown text and its window: the data table
 * feeds arguments(), which compares the parsed minutes and notice, while the other tests call
 * countdownText and drive TTimerToolWindow through showRemaining directly, without waiting on a
 * real clock.
 */
#include "TimerTool.h"

#include <QLabel>
#include <QTest>

class TimerToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show the rules: -t takes whole minutes, and a value that is not a number or is too
    // large leaves 0; -s gives the notice with its first underscore turned into a space and later
    // ones kept; other characters pass through unchanged and unknown arguments are ignored.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("notice");
        QTest::newRow("alarm") << QStringList{"-t0", "-sNow:_Dentist"} << 0 << "Now: Dentist";
        QTest::newRow("warning keeps later underscores") << QStringList{"-t0", "-sSoon:_a_b"} << 0 << "Soon: a_b";
        QTest::newRow("menu countdown") << QStringList{"-t15"} << 15 << "";
        QTest::newRow("subject as it came") << QStringList{"-t0", "-sMissed:_\"x\"; $(y)\nz"} << 0
                                             << "Missed: \"x\"; $(y)\nz";
        QTest::newRow("no number") << QStringList{"-tfive"} << 0 << "";
        QTest::newRow("too long") << QStringList{"-t99999"} << 0 << "";
        QTest::newRow("unknown ignored") << QStringList{"--x", "-t5", "plain"} << 5 << "";
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, minutes);
        QFETCH(QString, notice);
        const TTimerToolOptions options = parseTimerToolArguments(arguments);
        QCOMPARE(options.minutes, minutes);
        QCOMPARE(options.notice, notice);
    }

    void countdownTexts()
    {
        QCOMPARE(countdownText(15 * 60000), QStringLiteral("15:00"));
        QCOMPARE(countdownText(59001), QStringLiteral("01:00"));  // a started second still counts
        QCOMPARE(countdownText(1), QStringLiteral("00:01"));
        // 3,661,000 ms is one hour, one minute and one second, so an hour field appears in front:
        // 1:01:01.
        QCOMPARE(countdownText(3600000 + 61000), QStringLiteral("1:01:01"));
    }

    void countsDownAndRings()
    {
        TTimerToolWindow window({15, QStringLiteral("Tea <b>now</b>")});
        auto* countdown = window.findChild<QLabel*>(QStringLiteral("lblCountdown"));
        auto* notice = window.findChild<QLabel*>(QStringLiteral("lblNotice"));
        QCOMPARE(notice->text(), QStringLiteral("Tea <b>now</b>"));
        // The notice holds markup characters but must be shown as plain text, not rendered.
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QCOMPARE(countdown->text(), QStringLiteral("15:00"));
        window.showRemaining(90000);
        QCOMPARE(countdown->text(), QStringLiteral("01:30"));
        QVERIFY(!window.hasRung());
        window.showRemaining(0);
        QVERIFY(window.hasRung());
        QCOMPARE(countdown->text(), QStringLiteral("Time is up!"));
    }

    void zeroMinutesRingsAtOnce()
    {
        TTimerToolWindow window({0, QStringLiteral("Now: call")});
        QVERIFY(window.hasRung());
    }
};

QTEST_MAIN(TimerToolTest)
#include "TimerToolTest.moc"

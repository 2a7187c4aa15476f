#include "TestFiles.h"
#include "CodePage1252.h"
#include "LoadSaveReminder.h"
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The reference file is the default data created for goldenNow().
const char* const kGolden = FV_TEST_DATA "/ReminderData-default-2024-02-29.xml";


// The golden file's lines as loadXmlFile leaves them: line 0 is the count.
QStringList goldenBody()
{
    // mid(3) drops the three header lines.
    return CodePage1252::splitLines(CodePage1252::decode(readAll(kGolden))).mid(3);
}

// Index in goldenBody() of value k (0 = year) of record r (0-based).
int valueLine(int record, int k)
{
    return 2 + record * 23 + 2 + k;
}

QDateTime goldenNow()
{
    // A fixed moment makes the default records, and so the reference file, the same on every run.
    return QDateTime(QDate(2024, 2, 29), QTime(10, 0));
}

}  // namespace

class LoadSaveReminderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultDataWritesTheGoldenFileAndReadsBack()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderData.xml");
        // Saving the defaults must match the reference file, leave only the one file behind, and
        // read back equal.
        const ReminderRecords defaults = createDefaultReminderData(goldenNow());
        QVERIFY(saveReminderDataFile(defaults, file, false));
        QCOMPARE(readAll(file), readAll(kGolden));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"ReminderData.xml"}));

        ReminderRecords read;
        QCOMPARE(readReminderDataFile(file, 0, read), RESULT_LOADSAVEOKAY);
        QVERIFY(read == defaults);
        // A save that succeeds at once never waits.
        QVERIFY(context.sleeps.isEmpty());
    }

    void defaultDates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("backup");
        QTest::addColumn<int>("updateYear");
        QTest::addColumn<int>("updateMonth");
        QTest::addColumn<int>("updateDay");
        // The yearly example keeps an impossible 29 February; it is repaired where it is used.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2024, 3, 7) << 2025 << 2 << 29;
        // Across a year end the week rolls into the next year (2023-12-28 gives 2024-01-04), and
        // the yearly record moves to 2024.
        QTest::newRow("year end") << QDate(2023, 12, 28) << QDate(2024, 1, 4) << 2024 << 12 << 28;
    }
    void defaultDates()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, backup);
        QFETCH(int, updateYear);
        QFETCH(int, updateMonth);
        QFETCH(int, updateDay);
        const ReminderRecords records = createDefaultReminderData(QDateTime(today, QTime(8, 15)));
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(QDate(records[0].reminderYear, records[0].reminderMonth, records[0].reminderDay), backup);
        QCOMPARE(records[0].reminderHour, uint8_t(23));
        QCOMPARE(records[1].reminderYear, updateYear);
        QCOMPARE(int(records[1].reminderMonth), updateMonth);
        QCOMPARE(int(records[1].reminderDay), updateDay);
        QCOMPARE(records[1].reminderMinute, uint8_t(30));
    }

    void parsing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("count");
        const QStringList golden = goldenBody();
        const QStringList closing{"</ReminderDataSets>", "</FolivoReminderData>"};
        // with() copies the reference lines and replaces the single line at index.
        auto with = [&golden](int index, const QString& text) {
            QStringList lines = golden;
            lines[index] = text;
            return lines;
        };

        QTest::newRow("golden") << golden << int(RESULT_LOADSAVEOKAY) << 2;
        // A count above the records present fails with RESULT_ERRORPARSE; a count below them loads
        // only that many.
        QTest::newRow("count above the records") << with(0, "3") << int(RESULT_ERRORPARSE) << -1;
        QTest::newRow("count below the records") << with(0, "1") << int(RESULT_LOADSAVEOKAY) << 1;
        // A count of 0 loads no record, whether or not a data-set end follows.
        QTest::newRow("count 0, one data-set end")
            << (QStringList{"0", "</ReminderDataRows>", "<ReminderDataSets>", "</DataSet>"} + closing)
            << int(RESULT_LOADSAVEOKAY) << 0;
        QTest::newRow("count 0, no data-set end")
            << (QStringList{"0", "</ReminderDataRows>", "<ReminderDataSets>"} + closing) << int(RESULT_LOADSAVEOKAY)
            << 0;
        // A count that is not a number, or a missing closing root, gives RESULT_ERRORINDEX.
        QTest::newRow("count not a number") << with(0, "two") << int(RESULT_ERRORINDEX) << -1;
        QTest::newRow("closing root missing") << golden.mid(0, golden.size() - 1) << int(RESULT_ERRORINDEX) << -1;
        QStringList withoutSetEnds = golden;
        withoutSetEnds.removeAll("</DataSet>");
        // Without any "</DataSet>" line the result is RESULT_ERROREMPTY.
        QTest::newRow("data-set end missing") << withoutSetEnds << int(RESULT_ERROREMPTY) << -1;
        QTest::newRow("data-set start missing") << with(2, "<ReminderData>") << int(RESULT_ERRORINDEX) << -1;
        // Number lines must hold a number that fits its field: a word, 300 as a month (a uint8_t),
        // 40000 as a birth year, or an empty line all give RESULT_ERRORPARSE.
        QTest::newRow("word in a number line") << with(valueLine(1, 1), "February") << int(RESULT_ERRORPARSE) << -1;
        QTest::newRow("month beyond its field") << with(valueLine(0, 1), "300") << int(RESULT_ERRORPARSE) << -1;
        QTest::newRow("birth year beyond its field")
            << with(valueLine(1, 18), "40000") << int(RESULT_ERRORPARSE) << -1;
        QTest::newRow("empty number line") << with(valueLine(0, 9), "") << int(RESULT_ERRORPARSE) << -1;
        // A data-set end right after its start: every line would be read into
        // many records, far beyond what the file holds.
        QStringList shortStride{"2000000000", "</ReminderDataRows>", "<ReminderDataSets>", "</DataSet>"};
        for (int i = 0; i < 2000; ++i)
            shortStride << "2024";
        // The expected count 0 means this failed parse must leave the record list empty.
        QTest::newRow("data sets shorter than their values")
            << (shortStride + closing) << int(RESULT_ERRORPARSE) << 0;
    }
    void parsing()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, state);
        QFETCH(int, count);
        ReminderRecords records;
        QCOMPARE(int(parseReminderData(lines, records)), state);
        // A count of -1 marks cases whose record list is not checked.
        if (count >= 0)
            QCOMPARE(int(records.size()), count);
    }

    void blocksOfAnotherConstantLengthStillLoad()
    {
        QStringList lines = goldenBody();
        // Walking backwards keeps the lines not yet visited at their indices while lines are
        // inserted. Each block grows to 25 lines, and the added fields before its end are ignored.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines[i] == "</DataSet>") {
                lines.insert(i, "another");
                lines.insert(i, "a later field");
            }
        }
        ReminderRecords records;
        QCOMPARE(parseReminderData(lines, records), RESULT_LOADSAVEOKAY);
        QVERIFY(records == createDefaultReminderData(goldenNow()));
    }

    void impossibleDateLoadsAsItStands()
    {
        QStringList lines = goldenBody();
        // Month 2 with day 30 is stored as it stands; parsing does not check whether the date
        // exists.
        lines[valueLine(0, 1)] = "2";
        lines[valueLine(0, 2)] = "30";
        ReminderRecords records;
        QCOMPARE(parseReminderData(lines, records), RESULT_LOADSAVEOKAY);
        QCOMPARE(records[0].reminderMonth, uint8_t(2));
        QCOMPARE(records[0].reminderDay, uint8_t(30));
    }

    void fileWords_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("written");
        // Value 7 is the priority, 8 the alarm, 12 the timing and 16 the repetition term. Words
        // are matched against fixed spellings, so "High" and "HIGH" read as high but "high" does
        // not. Unknown words fall back to NORMAL, OFF, ATDATE or NONE.
        QTest::newRow("priority High") << 7 << "High" << "HIGH";
        QTest::newRow("priority HIGH") << 7 << "HIGH" << "HIGH";
        QTest::newRow("priority Low") << 7 << "Low" << "LOW";
        QTest::newRow("priority high") << 7 << "high" << "NORMAL";
        QTest::newRow("priority Hoch") << 7 << "Hoch" << "NORMAL";
        QTest::newRow("alarm BRISKO") << 8 << "BRISKO" << "BRISKO";
        QTest::newRow("alarm MYOWN") << 8 << "MYOWN" << "MYOWN";
        QTest::newRow("alarm popup") << 8 << "popup" << "OFF";
        QTest::newRow("timing BEFORE") << 12 << "BEFORE" << "BEFORE";
        QTest::newRow("timing BOTH") << 12 << "BOTH" << "BOTH";
        QTest::newRow("timing both") << 12 << "both" << "ATDATE";
        QTest::newRow("term DAILY") << 16 << "DAILY" << "DAILY";
        QTest::newRow("term MONTHLY") << 16 << "MONTHLY" << "MONTHLY";
        QTest::newRow("term Yearly") << 16 << "Yearly" << "NONE";
    }
    void fileWords()
    {
        QFETCH(int, value);
        QFETCH(QString, word);
        QFETCH(QString, written);
        QStringList lines = goldenBody();
        lines[valueLine(1, value)] = word;
        ReminderRecords records;
        QCOMPARE(parseReminderData(lines, records), RESULT_LOADSAVEOKAY);
        // Written lines carry the three header lines that loadXmlFile removes.
        QCOMPARE(reminderDataLines(records).at(3 + valueLine(1, value)), written);
    }

    void priorityDisplayWords()
    {
        QStringList lines = goldenBody();
        lines[valueLine(0, 7)] = "LOW";
        lines[valueLine(1, 7)] = "anything";
        ReminderRecords records;
        QCOMPARE(parseReminderData(lines, records), RESULT_LOADSAVEOKAY);
        // toString gives the display word ("Low", "Normal"), not the upper-case word written to
        // the file.
        QCOMPARE(records[0].reminderPriority.toString(), QStringLiteral("Low"));
        QCOMPARE(records[1].reminderPriority.toString(), QStringLiteral("Normal"));
    }

    // Texts stand alone on their lines: long ones and quotes stay; only what
    // would break the record layout is changed.
    void textsKeepAllTheyCanOnTheirLines()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderData.xml");
        ReminderRecords records = createDefaultReminderData(goldenNow());
        records[0].reminderSubject = QStringLiteral("</dataset>");  // would end the first block early
        records[0].reminderLocation = QString(300, u'x');
        // The alarmed state is not kept across a save: it reads back as NOTALARMED.
        records[0].reminderHasBeenReminded = TReminderState::ALARMED;
        records[1].reminderSubject = QStringLiteral("a\" <b");
        records[1].reminderLocation = QStringLiteral("two\r\nlines");
        // Characters outside code page 1252 are written as "?", while é and € survive.
        records[1].reminderFree2 = QStringLiteral("caf\u00e9 \u20ac \u4e2d");
        QVERIFY(saveReminderDataFile(records, file, true));
        // 8 fixed lines plus 23 per record: no text, however long or odd, adds a line.
        QCOMPARE(CodePage1252::splitLines(CodePage1252::decode(readAll(file))).size(), 8 + 2 * 23);

        ReminderRecords read;
        QCOMPARE(readReminderDataFile(file, 0, read), RESULT_LOADSAVEOKAY);
        QCOMPARE(read.size(), size_t(2));
        // A blank is appended to this subject, so the line no longer matches a data-set end.
        QCOMPARE(read[0].reminderSubject.toString(), QStringLiteral("</dataset> "));
        QCOMPARE(read[0].reminderLocation.toString(), QString(300, u'x'));
        QCOMPARE(read[0].reminderHasBeenReminded, TReminderState::NOTALARMED);
        QCOMPARE(read[0].reminderRepetitionTerm, TReminderRepetitionTerm::WEEKLY);
        QCOMPARE(read[1].reminderSubject.toString(), QStringLiteral("a\" <b"));
        // CR and LF each become a blank, which keeps the location on one line.
        QCOMPARE(read[1].reminderLocation.toString(), QStringLiteral("two  lines"));
        QCOMPARE(read[1].reminderFree2.toString(), QStringLiteral("caf\u00e9 \u20ac ?"));
        QCOMPARE(read[1].reminderRepetitionTerm, TReminderRepetitionTerm::YEARLY);
    }

    void failedSaveIsRepeatedOnce_data()
    {
        QTest::addColumn<bool>("noWait");
        QTest::addColumn<QList<int>>("sleeps");
        // With noWait false the failed save waits once, recorded as 10000, before its retry; with
        // noWait true it retries without waiting.
        QTest::newRow("first failure waits") << false << QList<int>({10000});
        QTest::newRow("later failures do not") << true << QList<int>();
    }
    void failedSaveIsRepeatedOnce()
    {
        QFETCH(bool, noWait);
        QFETCH(QList<int>, sleeps);
        TTestContext context;
        QTemporaryDir dir;
        // The folder "gone" does not exist, so every attempt fails.
        QVERIFY(!saveReminderDataFile(createDefaultReminderData(goldenNow()), dir.filePath("gone/ReminderData.xml"),
                                      noWait));
        QCOMPARE(context.sleeps, sleeps);
    }

    void textsAreOwnedCopies()
    {
        TReminderDataRecord original;
        original.reminderSubject = QStringLiteral("Dentist");
        TReminderDataRecord copy = original;
        copy.reminderSubject = QStringLiteral("Dentist, moved");
        QCOMPARE(original.reminderSubject.toString(), QStringLiteral("Dentist"));
        copy = original;
        QVERIFY(copy == original);
        // Different utf16() pointers show that assignment gave the copy its own buffer.
        QVERIFY(copy.reminderSubject.utf16() != original.reminderSubject.utf16());

        TReminderDataRecord moved = std::move(copy);
        QCOMPARE(moved.reminderSubject.toString(), QStringLiteral("Dentist"));
        const TReminderText empty;
        // A default text still has a buffer, holding only the terminating NUL.
        QVERIFY(empty.utf16() != nullptr && empty.utf16()[0] == 0);

        // The buffer ends at its first NUL.
        original.reminderLocation = QStringLiteral("at home") + QChar(0) + QStringLiteral("rest");
        QCOMPARE(original.reminderLocation.toString(), QStringLiteral("at home"));
    }

    void platformDateTime_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("value");
        // The integer part counts days from 30 December 1899 and the fraction is the time of day,
        // so noon on 1 January 1900 is 2.5.
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon of day 2") << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 2.5;
        // For negative values the fraction still adds time to the day: -1.25 is day -1 (29
        // December) at 06:00, not 1.25 days before day zero.
        QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        // 29 February 2024 is day 45351, and 18:00 adds .75.
        QTest::newRow("leap day evening") << QDateTime(QDate(2024, 2, 29), QTime(18, 0)) << 45351.75;
    }
    void platformDateTime()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, value);
        QCOMPARE(platformDateTimeFromQDateTime(dateTime), value);
        QCOMPARE(qDateTimeFromPlatformDateTime(value), dateTime);
        // The whole-day number must round-trip to the same date.
        QCOMPARE(dateFromPlatformDayNumber(platformDayNumber(dateTime.date())), dateTime.date());
    }
};

QTEST_GUILESS_MAIN(LoadSaveReminderTest)
#include "LoadSaveReminderTest.moc"

/*
 * Checks the loading and saving of the calendar settings file and the reminder settings file
 * against golden files in the test data folder. Saving a default-built config and a changed config
 * must reproduce the golden bytes exactly, and loading the changed file must give the changed
 * config back. The data-driven tests start from the changed golden file and swap one fixture text
 * for another through goldenWith. They write the result into a temporary folder, load it, and
 * compare the load state and a few chosen values. Every test slot builds a TTestContext before it
 * touches any file.
 */
#include "CodePage1252.h"
#include "LoadSaveCalendar.h"
#include "LoadSaveReminderConfig.h"
#include "TestContext.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Calendar.xml and ReminderConfig.xml: byte-exact writing, reading by
// position, per-value defaults and limits, and the load states.
class ReminderSettingsFilesTest : public QObject
{
    Q_OBJECT

private:
    // FV_TEST_DATA must expand to a string literal, because it is joined to "/" at compile time
    // before being turned into a QString.
    static QString golden(const char* name) { return QStringLiteral(FV_TEST_DATA "/") + QLatin1String(name); }
    // Returns the golden bytes with every occurrence of from replaced by to, so an empty to
    // deletes that text and an empty from returns the file as it is. A from that is absent stops
    // the whole run through qFatal, so a row whose fixture text no longer matches fails loudly
    // instead of loading the untouched file.
    static QByteArray goldenWith(const char* name, const QByteArray& from, const QByteArray& to)
    {
        QByteArray bytes = readAll(golden(name));
        if (!from.isEmpty()) {
            if (!bytes.contains(from))
                qFatal("fixture text not found: %s", from.constData());
            bytes.replace(from, to);
        }
        return bytes;
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // These values must reappear byte for byte in Calendar-changed.xml once saved. The
    // calendarValues rows edit that file, so their untouched expectations come from here: start of
    // week 2 for WEDNESDAY, font size 26, left 0 and visible false.
    static TCalendarConfig changedCalendar()
    {
        TCalendarConfig c;
        c.calendarStartOfWeek = TStartOfWeek::WEDNESDAY;
        c.calendarFontSize = 26;
        c.calendarPositionLeft = 0;
        c.calendarPositionTop = 10000;
        c.calendarPositionWidth = 120;
        c.calendarPositionHeight = 9999;
        c.calendarShowCalendarWeek = true;
        c.calendarVisible = false;
        return c;
    }
    // Counterpart for ReminderConfig-changed.xml. Each column entry is visible, width and sequence
    // number, as the checks of columns[0] against false and 188 and of columns[1].sequenceNumber
    // against 2 show.
    static TReminderConfig changedReminderConfig()
    {
        TReminderConfig c;
        c.columns = {{{false, 188, 1}, {true, 5, 2}, {true, 500, 3}, {true, 0, 4}, {false, 45, 5}}};
        c.gridLines = false;
        c.mainReminderPosition = {1, 2, 3, 4};
        c.fontSizeMainReminder = 26;
        c.fontSizeAlarmDialog = 7;
        c.reminderVisible = true;
        // The -1000 left is the lowest left the loader keeps: the row that writes -5000 reads
        // -1000 back.
        c.previewPosition = {-1000, 20000, 100, 30};
        c.previewMode = TPreviewMode::NEVERVISIBLE;
        c.previewEntry = TPreviewEntry::NEXTDUEENTRYHIGH;
        c.previewBeforeMinutes = 59;
        c.previewBeforeHours = 23;
        // 14 days is also the upper end: the row that writes 30 reads 14 back.
        c.previewBeforeDays = 14;
        c.previewFontSize = 3;
        return c;
    }

private Q_SLOTS:
    // Each file is saved twice under the same name, first from a default-built config and then
    // from the changed one. The second save must therefore replace the first file whole, or the
    // byte comparison with the changed golden file fails. The reload then has to match the changed
    // config through sameSettings.
    void recordsWriteTheGoldenFilesAndReadBack()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString calendarFile = dir.filePath("Calendar.xml");
        const QString configFile = dir.filePath("ReminderConfig.xml");

        QVERIFY(saveCalendarFile(TCalendarConfig(), calendarFile, false));
        QCOMPARE(readAll(calendarFile), readAll(golden("Calendar-default.xml")));
        QVERIFY(saveCalendarFile(changedCalendar(), calendarFile, false));
        QCOMPARE(readAll(calendarFile), readAll(golden("Calendar-changed.xml")));
        TCalendarConfig calendar;
        loadCalendarFile(calendarFile, 1, calendar);
        QCOMPARE(calendar.calendarInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QVERIFY(calendar.sameSettings(changedCalendar()));

        QVERIFY(saveReminderConfigFile(TReminderConfig(), configFile, false));
        QCOMPARE(readAll(configFile), readAll(golden("ReminderConfig-default.xml")));
        QVERIFY(saveReminderConfigFile(changedReminderConfig(), configFile, false));
        QCOMPARE(readAll(configFile), readAll(golden("ReminderConfig-changed.xml")));
        TReminderConfig config;
        loadReminderConfigFile(configFile, 1, config);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QVERIFY(config.sameSettings(changedReminderConfig()));
    }

    // Each row holds the fixture edit (from, to) and the expected state, start of week, font size,
    // left position and visibility. Enums are held as ints in the columns. State 0 marks an
    // accepted file; it is what the "as written" row gets for the same bytes that the first test
    // loads with RESULT_LOADSAVEOKAY.
    void calendarValues_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("startOfWeek");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("visible");
        QTest::newRow("as written") << QByteArray() << QByteArray() << 0 << 2 << 26 << 0 << false;
        // A day name has to match in case as well. Both "monday" and an unknown name give 6 while
        // the rest of the file still loads with state 0.
        QTest::newRow("lower-case day is no day") << QByteArray("\"WEDNESDAY\"") << QByteArray("\"monday\"") << 0 << 6
                                                  << 26 << 0 << false;
        QTest::newRow("unknown day") << QByteArray("\"WEDNESDAY\"") << QByteArray("\"FUNDAY\"") << 0 << 6 << 26 << 0
                                     << false;
        // Replacing the whole start-of-week line by its bare opening tag gives 0, unlike the 6
        // that an unmatched name gives.
        QTest::newRow("day line without a value")
            << QByteArray("    <StartOfWeek>      = \"WEDNESDAY\" </StartOfWeek>") << QByteArray("    <StartOfWeek>")
            << 0 << 0 << 26 << 0 << false;
        // 99 comes back as 26, and -40 in the next row comes back as 0. Numbers out of range are
        // brought to a limit and do not fail the load.
        QTest::newRow("font size above the limit") << QByteArray("= \"26\" </FontSize>")
                                                   << QByteArray("= \"99\" </FontSize>") << 0 << 2 << 26 << 0 << false;
        QTest::newRow("negative left is limited") << QByteArray("= \"0\" </PositionLeft>")
                                                  << QByteArray("= \"-40\" </PositionLeft>") << 0 << 2 << 26 << 0
                                                  << false;
        // The partly numeric text does not yield 12; left comes out 0.
        QTest::newRow("unreadable number") << QByteArray("= \"0\" </PositionLeft>")
                                           << QByteArray("= \"12x\" </PositionLeft>") << 0 << 2 << 26 << 0 << false;
        // An empty flag text does not count as FALSE, so visibility comes out true.
        QTest::newRow("unreadable flag keeps the panel shown")
            << QByteArray("= \"FALSE\" </CalendarVisible>") << QByteArray("= \"\" </CalendarVisible>") << 0 << 2
            << 26 << 0 << true;
        // Values are read by their line position. With the last value line gone, the root end tag
        // sits where CalendarVisible was expected and reads as a missing value, which again gives
        // true.
        QTest::newRow("last value line missing reads the end tag as no value")
            << QByteArray("    <CalendarVisible>  = \"FALSE\" </CalendarVisible>\r\n") << QByteArray() << 0 << 2
            << 26 << 0 << true;
        // Two missing lines fail the load with state 4 instead of reading the end tag. Both failed
        // rows share the values 6, 0, 8135 and true, so a failed load overwrites even the font
        // size that was preset to 9.
        QTest::newRow("two value lines missing")
            << QByteArray("    <ShowCalendarWeek> = \"TRUE\" </ShowCalendarWeek>\r\n"
                          "    <CalendarVisible>  = \"FALSE\" </CalendarVisible>\r\n")
            << QByteArray() << 4 << 6 << 0 << 8135 << true;
        // A root end tag under another name fails with state 3, a different state from the
        // shortened body.
        QTest::newRow("root end missing") << QByteArray("</FolivoCalendar>") << QByteArray("</Calendar>") << 3 << 6
                                          << 0 << 8135 << true;
    }

    void calendarValues()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, state);
        QFETCH(int, startOfWeek);
        QFETCH(int, fontSize);
        QFETCH(int, left);
        QFETCH(bool, visible);
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("Calendar.xml");
        write(file, goldenWith("Calendar-changed.xml", from, to));
        TCalendarConfig config;
        // Presetting 9 means that a row expecting 26 or 0 proves the load wrote the field rather
        // than leaving it alone.
        config.calendarFontSize = 9;
        loadCalendarFile(file, 1, config);
        QCOMPARE(int(config.calendarInternalLoadSaveState), state);
        QCOMPARE(int(config.calendarStartOfWeek), startOfWeek);
        QCOMPARE(int(config.calendarFontSize), fontSize);
        QCOMPARE(config.calendarPositionLeft, left);
        QCOMPARE(config.calendarVisible, visible);
    }

    // Loading starts from the changed configs. Passing sameSettings against default-built configs
    // therefore shows that a missing file resets every compared setting, beyond just reporting
    // RESULT_ERRORNOTEXISTS.
    void missingFilesGiveTheirDefaults()
    {
        TTestContext context;
        QTemporaryDir dir;
        TCalendarConfig calendar = changedCalendar();
        loadCalendarFile(dir.filePath("Calendar.xml"), 1, calendar);
        QCOMPARE(calendar.calendarInternalLoadSaveState, RESULT_ERRORNOTEXISTS);
        QVERIFY(calendar.sameSettings(TCalendarConfig()));
        TReminderConfig config = changedReminderConfig();
        loadReminderConfigFile(dir.filePath("ReminderConfig.xml"), 1, config);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_ERRORNOTEXISTS);
        QVERIFY(config.sameSettings(TReminderConfig()));
    }

    // Cuts the changed file from the preview section's opening line up to, but not including, the
    // root end tag, and the file still loads with RESULT_LOADSAVEOKAY. Columns and panel values
    // before the cut are read as written. The preview values fall back to a default-built config's
    // position and to the listed mode, entry and 2 days.
    void reminderConfigWithoutOptionalSections()
    {
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderConfig.xml");
        QByteArray bytes = readAll(golden("ReminderConfig-changed.xml"));
        const qsizetype preview = bytes.indexOf("    <Preview>");
        const qsizetype end = bytes.indexOf("</FolivoReminderConfiguration>");
        // indexOf returns -1 when a text is not found. The check also makes sure the end comes
        // after the start, so remove cannot cut a wrong or negative span.
        QVERIFY(preview > 0 && end > preview);
        bytes.remove(preview, end - preview);
        write(file, bytes);

        TReminderConfig config;
        loadReminderConfigFile(file, 1, config);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        const TReminderConfig changed = changedReminderConfig();
        const TReminderConfig defaults;
        QCOMPARE(config.columns[0].width, 188);
        QCOMPARE(config.columns[0].visible, false);
        QCOMPARE(config.mainReminderPosition, changed.mainReminderPosition);
        QCOMPARE(config.reminderVisible, true);
        QCOMPARE(config.fontSizeAlarmDialog, uint8_t(7));
        QCOMPARE(config.previewPosition, defaults.previewPosition);
        QCOMPARE(config.previewMode, TPreviewMode::ALWAYSVISIBLE);
        QCOMPARE(config.previewEntry, TPreviewEntry::TOPENTRYMEDIUM);
        QCOMPARE(config.previewBeforeDays, uint8_t(2));

        // Without the panel's section its values keep their defaults too.
        bytes.replace("        <MainReminderPosition>", "        <SomethingElse>");
        write(file, bytes);
        // The same config object is loaded a second time. reminderVisible was true after the first
        // load and must now be false, so loading resets the values it does not find instead of
        // keeping what the object held.
        loadReminderConfigFile(file, 1, config);
        QCOMPARE(config.reminderConfigInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QCOMPARE(config.mainReminderPosition, defaults.mainReminderPosition);
        QCOMPARE(config.reminderVisible, false);
        QCOMPARE(config.gridLines, false);
    }

    // Each row names one read value by its key in the hash built in reminderConfigValues, together
    // with the int it must have. Rows with state 0 are accepted files.
    void reminderConfigValues_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("expected");
        // A hidden column's -1 width becomes 0, and in a later row 900 becomes 500, so widths end
        // up between 0 and 500.
        QTest::newRow("hidden width -1 is limited to 0")
            << QByteArray("= \"188\" </reminderConfigColumnWidth>") << QByteArray("= \"-1\" </reminderConfigColumnWidth>")
            << 0 << "width1" << 0;
        // According to the row name, 111 is what the third column falls back to when its width
        // text is not a number.
        QTest::newRow("unreadable width takes the column's default")
            << QByteArray("= \"500\" </reminderConfigColumnWidth>") << QByteArray("= \"wide\" </reminderConfigColumnWidth>")
            << 0 << "width3" << 111;
        QTest::newRow("width above 500") << QByteArray("= \"500\" </reminderConfigColumnWidth>")
                                         << QByteArray("= \"900\" </reminderConfigColumnWidth>") << 0 << "width3" << 500;
        // The file's 5 is not used: the second column reads back 2, its place in the file.
        QTest::newRow("sequence numbers are the column order")
            << QByteArray("= \"2\" </reminderConfigColumnSequenceNumber>")
            << QByteArray("= \"5\" </reminderConfigColumnSequenceNumber>") << 0 << "sequence2" << 2;
        // -5000 is raised to the lowest accepted left, -1000.
        QTest::newRow("preview left below -1000") << QByteArray("= \"-1000\" </Left>") << QByteArray("= \"-5000\" </Left>")
                                                  << 0 << "previewLeft" << -1000;
        // An unknown preview mode and an unknown preview entry both read as 0.
        QTest::newRow("unknown preview mode") << QByteArray("\"NEVERVISIBLE\"") << QByteArray("\"never\"") << 0 << "mode"
                                              << 0;
        QTest::newRow("unknown preview entry") << QByteArray("\"NEXTDUEENTRYHIGH\"") << QByteArray("\"TOP\"") << 0
                                               << "entry" << 0;
        QTest::newRow("before days above 14") << QByteArray("= \"14\" </reminderConfigPreviewFieldBeforeDays>")
                                              << QByteArray("= \"30\" </reminderConfigPreviewFieldBeforeDays>") << 0
                                              << "beforeDays" << 14;
        // An empty before-days text gives 2, unlike the 14 that an out-of-range 30 gives.
        QTest::newRow("unreadable before days") << QByteArray("= \"14\" </reminderConfigPreviewFieldBeforeDays>")
                                                << QByteArray("= \"\" </reminderConfigPreviewFieldBeforeDays>") << 0
                                                << "beforeDays" << 2;
        // Removing the last two preview lines and the preview section's closing tags fails the
        // load with state 4. The test then requires the whole config to equal a default-built one.
        QTest::newRow("preview section cut short")
            << QByteArray("            <reminderConfigPreviewFieldBeforeDays>    = \"14\" "
                          "</reminderConfigPreviewFieldBeforeDays>\r\n"
                          "            <reminderConfigPreviewFieldFontSize>      = \"3\" "
                          "</reminderConfigPreviewFieldFontSize>\r\n        </PreviewConfiguration>\r\n    "
                          "</Preview>\r\n")
            << QByteArray() << 4 << "mode" << 0;
        // A root start tag under another name fails with state 3.
        QTest::newRow("root start missing") << QByteArray("<FolivoReminderConfiguration>") << QByteArray("<Folivo>") << 3
                                            << "mode" << 0;
    }

    void reminderConfigValues()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, state);
        QFETCH(QString, check);
        QFETCH(int, expected);
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("ReminderConfig.xml");
        write(file, goldenWith("ReminderConfig-changed.xml", from, to));
        TReminderConfig config;
        loadReminderConfigFile(file, 1, config);
        QCOMPARE(int(config.reminderConfigInternalLoadSaveState), state);
        const QHash<QString, int> values{{"width1", config.columns[0].width},
                                         {"width3", config.columns[2].width},
                                         {"sequence2", config.columns[1].sequenceNumber},
                                         {"previewLeft", config.previewPosition.left},
                                         {"mode", int(config.previewMode)},
                                         {"entry", int(config.previewEntry)},
                                         {"beforeDays", config.previewBeforeDays}};
        // QHash::value returns 0 for a missing key, which would pass rows expecting 0. The
        // contains check makes a misspelled check name fail instead.
        QVERIFY(values.contains(check));
        QCOMPARE(values.value(check), expected);
        // A failed load must leave every setting at its default, not only the one checked.
        if (state != RESULT_LOADSAVEOKAY)
            QVERIFY(config.sameSettings(TReminderConfig()));
    }
};

QTEST_GUILESS_MAIN(ReminderSettingsFilesTest)
#include "ReminderSettingsFilesTest.moc"

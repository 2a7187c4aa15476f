/*
 * Checks pure shell helpers against fixed inputs. WindowFrame covers edge hit tests, window size
 * from zoom, keeping a saved position reachable and choosing the nearest monitor. HotkeyTable maps
 * stored values to keys, texts and list positions. ShellRules covers menu states, toolbar
 * overflow, ordering and text of dropped file names, and the category button hint. DesktopEntry
 * covers Exec quoting and a whole desktop entry, which is also run through desktop-file-validate
 * when that tool is installed. A custom main runs the four classes one after another and ORs their
 * results.
 */
#include "shell/DesktopEntry.h"
#include "shell/HotkeyTable.h"
#include "shell/ShellRules.h"
#include "shell/WindowFrame.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Needed so Qt::Edges can be a typed data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Qt::Edges)

class WindowFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix a sizing band 10 pixels deep on each side of an 800 x 600 window. At 10 pixels
    // from an edge the point still counts (x 10, x 790), and at 11 it does not. Near a corner, two
    // edges combine.
    void sizingEdges_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<Qt::Edges>("edges");
        // An 800 x 600 window.
        QTest::newRow("5 from left and bottom") << QPoint(5, 595) << (Qt::LeftEdge | Qt::BottomEdge);
        QTest::newRow("bottom right") << QPoint(795, 595) << (Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("top left") << QPoint(5, 5) << (Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("top right") << QPoint(795, 5) << (Qt::RightEdge | Qt::TopEdge);
        QTest::newRow("left band edge") << QPoint(10, 300) << Qt::Edges(Qt::LeftEdge);
        QTest::newRow("right band edge") << QPoint(790, 300) << Qt::Edges(Qt::RightEdge);
        QTest::newRow("top band edge") << QPoint(300, 10) << Qt::Edges(Qt::TopEdge);
        QTest::newRow("bottom band edge") << QPoint(300, 590) << Qt::Edges(Qt::BottomEdge);
        QTest::newRow("11 from top left") << QPoint(11, 11) << Qt::Edges();
        QTest::newRow("11 from bottom right") << QPoint(789, 589) << Qt::Edges();
        QTest::newRow("middle") << QPoint(400, 300) << Qt::Edges();
    }
    void sizingEdges()
    {
        QFETCH(QPoint, at);
        QFETCH(Qt::Edges, edges);
        QCOMPARE(WindowFrame::hitEdges(at.x(), at.y(), 800, 600), edges);
    }

    // Zoom is given in hundredths of a percent of the screen size, not of the available area. For
    // example, 9000 and 8000 on 1920 x 1080 give 1728 x 864. The result is then capped at the
    // available rectangle, 1920 x 1040 here, and never falls below 400 x 345. An empty available
    // rectangle means no cap.
    void windowSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("zoomH");
        QTest::addColumn<int>("zoomV");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        const QRect fullHd(0, 0, 1920, 1040);
        QTest::newRow("ninety and eighty percent") << QSize(1920, 1080) << 9000 << 8000 << fullHd << QSize(1728, 864);
        // 1921 x 0.5 = 960.5 and 1081 x 0.5 = 540.5 both go to the even neighbour.
        QTest::newRow("exact halves") << QSize(1921, 1081) << 5000 << 5000 << QRect(0, 0, 1921, 1081)
                                      << QSize(960, 540);
        QTest::newRow("ten screens wide fits the monitor") << QSize(1920, 1080) << 100000 << 100000 << fullHd
                                                           << QSize(1920, 1040);
        // 100 is one percent, about 19 x 11 pixels, so the minimum 400 x 345 applies.
        QTest::newRow("never below the minimum") << QSize(1920, 1080) << 100 << 100 << fullHd << QSize(400, 345);
        QTest::newRow("no available area known") << QSize(1920, 1080) << 10000 << 10000 << QRect()
                                                 << QSize(1920, 1080);
    }
    void windowSize()
    {
        QFETCH(QSize, screen);
        QFETCH(int, zoomH);
        QFETCH(int, zoomV);
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QCOMPARE(WindowFrame::windowSizeForZoom(screen, zoomH, zoomV, available), size);
    }

    // The rows fix the rule. At least 40 pixels of the window must stay left of the monitor's
    // right edge, and its right edge must stay at least 10 pixels right of the monitor's left
    // edge. A window that breaks this moves to 20 pixels from the monitor's left, or to 0 when
    // that axis is at full zoom (10000). A window below or above the desktop moves in y the same
    // way.
    void keepReachable_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<int>("zoomH");
        QTest::addColumn<int>("zoomV");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("changed");
        const QRect one(0, 0, 1920, 1080);
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1920, 1080);
        const QRect both(0, 0, 3840, 1080);
        QTest::newRow("left 5000, zoom 9000") << QPoint(5000, 100) << QSize(1728, 864) << one << one << 9000 << 8000
                                              << QPoint(20, 100) << true;
        QTest::newRow("left 5000, full width") << QPoint(5000, 100) << QSize(1920, 864) << one << one << 10000 << 8000
                                               << QPoint(0, 100) << true;
        QTest::newRow("on screen stays") << QPoint(100, 100) << QSize(800, 600) << one << one << 4000 << 5000
                                         << QPoint(100, 100) << false;
        QTest::newRow("40 from the right stays") << QPoint(1880, 100) << QSize(800, 600) << one << one << 4000 << 5000
                                                 << QPoint(1880, 100) << false;
        QTest::newRow("39 from the right moves") << QPoint(1881, 100) << QSize(800, 600) << one << one << 4000
                                                 << 5000 << QPoint(20, 100) << true;
        QTest::newRow("right edge 10 in stays") << QPoint(-790, 100) << QSize(800, 600) << one << one << 4000 << 5000
                                                << QPoint(-790, 100) << false;
        QTest::newRow("right edge 9 in moves") << QPoint(-791, 100) << QSize(800, 600) << one << one << 4000 << 5000
                                               << QPoint(20, 100) << true;
        QTest::newRow("below the desktop") << QPoint(100, 5000) << QSize(800, 600) << one << one << 4000 << 5000
                                           << QPoint(100, 20) << true;
        QTest::newRow("above, full height") << QPoint(100, -1075) << QSize(800, 1080) << one << one << 4000 << 10000
                                            << QPoint(100, 0) << true;
        QTest::newRow("second monitor stays") << QPoint(3000, 100) << QSize(800, 600) << right << both << 4000 << 5000
                                              << QPoint(3000, 100) << false;
        // Here x moves to the right monitor's left, 1920, plus 20, showing that the chosen
        // monitor's rectangle is used, not the whole desktop.
        QTest::newRow("beyond the second monitor") << QPoint(3900, 100) << QSize(800, 600) << right << both << 4000
                                                   << 5000 << QPoint(1940, 100) << true;
        QTest::newRow("left of the first monitor") << QPoint(-1000, 100) << QSize(800, 600) << left << both << 4000
                                                   << 5000 << QPoint(20, 100) << true;
    }
    void keepReachable()
    {
        QFETCH(QPoint, saved);
        QFETCH(QSize, size);
        QFETCH(QRect, monitor);
        QFETCH(QRect, desktop);
        QFETCH(int, zoomH);
        QFETCH(int, zoomV);
        QFETCH(QPoint, position);
        QFETCH(bool, changed);
        const WindowFrame::TPlacement placement =
            WindowFrame::keepReachable(saved, size, monitor, desktop, zoomH, zoomV);
        QCOMPARE(placement.position, position);
        QCOMPARE(placement.changed, changed);
    }

    // The monitor sharing more of the window wins. 1800 to 2600 puts 120 pixels on the left
    // monitor and 680 on the right one, while 1500 to 2300 puts 420 and 380. A window beyond every
    // monitor goes to the closer one, and an empty list gives a null rectangle.
    void nearestMonitor()
    {
        const QList<QRect> monitors{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
        QCOMPARE(WindowFrame::nearestMonitor(QRect(1800, 100, 800, 600), monitors), monitors[1]);
        QCOMPARE(WindowFrame::nearestMonitor(QRect(1500, 100, 800, 600), monitors), monitors[0]);
        QCOMPARE(WindowFrame::nearestMonitor(QRect(5000, 100, 800, 600), monitors), monitors[1]);
        QCOMPARE(WindowFrame::nearestMonitor(QRect(-5000, 100, 800, 600), monitors), monitors[0]);
        QCOMPARE(WindowFrame::nearestMonitor(QRect(0, 0, 10, 10), {}), QRect());
    }
};

class HotkeyTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Up to 12, a value equals its list position. Value 13 has neither a key nor a position, so
    // every value above it sits one position lower, for example 14 at 13 and 69 at 68. Value 0 has
    // a text and position 0 but grabs nothing, and 70 and -1 are outside the table.
    void table_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("grabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("0") << 0 << false << 0 << 0 << "No Hotkey" << 0;
        QTest::newRow("1") << 1 << true << int(Qt::Key_Escape) << 0 << "ESC" << 1;
        QTest::newRow("12") << 12 << true << int(Qt::Key_F11) << 0 << "F11" << 12;
        QTest::newRow("13") << 13 << false << 0 << 0 << "" << -1;
        QTest::newRow("14") << 14 << true << int(Qt::Key_Print) << 0 << "Print" << 13;
        QTest::newRow("16") << 16 << true << int(Qt::Key_Pause) << 0 << "Pause" << 15;
        QTest::newRow("17") << 17 << true << int(Qt::Key_F1) << int(Qt::ControlModifier) << "CTRL + F1" << 16;
        QTest::newRow("28") << 28 << true << int(Qt::Key_F12) << int(Qt::ControlModifier) << "CTRL + F12" << 27;
        QTest::newRow("30") << 30 << true << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << "CTRL + Page Down"
                            << 29;
        QTest::newRow("31") << 31 << true << int(Qt::Key_Escape) << int(Qt::AltModifier) << "ALT + ESC" << 30;
        QTest::newRow("44") << 44 << true << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << "SHIFT + ESC" << 43;
        QTest::newRow("56") << 56 << true << int(Qt::Key_F12) << int(Qt::ShiftModifier) << "SHIFT + F12" << 55;
        QTest::newRow("57") << 57 << true << int(Qt::Key_Escape) << int(Qt::MetaModifier) << "WIN + ESC" << 56;
        QTest::newRow("69") << 69 << true << int(Qt::Key_F12) << int(Qt::MetaModifier) << "WIN + F12" << 68;
        QTest::newRow("70") << 70 << false << 0 << 0 << "" << -1;
        QTest::newRow("-1") << -1 << false << 0 << 0 << "" << -1;
    }
    void table()
    {
        QFETCH(int, value);
        QFETCH(bool, grabs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, position);
        const auto hotkey = HotkeyTable::hotkeyOf(value);
        QCOMPARE(hotkey.has_value(), grabs);
        if (hotkey) {
            QCOMPARE(int(hotkey->key), key);
            QCOMPARE(int(hotkey->modifiers), modifiers);
        }
        QCOMPARE(HotkeyTable::hotkeyText(value), text);
        QCOMPARE(HotkeyTable::listPositionOf(value), position);
        // The value-to-position mapping must also work backwards wherever a position exists.
        if (position >= 0)
            QCOMPARE(HotkeyTable::valueAtListPosition(position), value);
    }

    void listHasNoGapAndEveryEntryGrabsAKey()
    {
        // 69 entries, positions 0 to 68. Position 0 is "No Hotkey", which grabs nothing, so the
        // loop starts at 1. removeDuplicates returns how many it dropped, so 0 means every text is
        // distinct.
        QStringList texts = HotkeyTable::hotkeyTexts();
        QCOMPARE(texts.size(), 69);
        QCOMPARE(texts.value(12), QStringLiteral("F11"));
        QCOMPARE(texts.value(13), QStringLiteral("Print"));
        QCOMPARE(texts.removeDuplicates(), 0);
        for (int position = 1; position < texts.size(); ++position) {
            const int value = HotkeyTable::valueAtListPosition(position);
            QVERIFY2(HotkeyTable::hotkeyOf(value).has_value(), qPrintable(texts[position]));
            QCOMPARE(HotkeyTable::hotkeyText(value), texts[position]);
        }
        // One past the last position maps to -1, like the values outside the table.
        QCOMPARE(HotkeyTable::valueAtListPosition(69), -1);
    }
};

class ShellRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainMenu_data()
    {
        QTest::addColumn<bool>("freeform");
        QTest::addColumn<bool>("searchEmpty");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("find");
        QTest::addColumn<bool>("findNext");
        QTest::addColumn<bool>("showVisible");
        QTest::addColumn<bool>("hideVisible");
        QTest::addColumn<bool>("layoutCommands");
        QTest::newRow("plain, tool bar shown") << false << true << true << true << false << false << true << true;
        QTest::newRow("search text, bar hidden") << false << false << false << true << true << true << false << true;
        QTest::newRow("freeform with search text") << true << false << true << false << false << false << true
                                                   << false;
    }
    void mainMenu()
    {
        QFETCH(bool, freeform);
        QFETCH(bool, searchEmpty);
        QFETCH(bool, toolbar);
        // QTEST compares directly with the named data column, so the expected columns need no
        // QFETCH.
        const ShellRules::TMainMenuState s = ShellRules::mainMenuState(freeform, searchEmpty, toolbar);
        QTEST(s.findEnabled, "find");
        QTEST(s.findNextEnabled, "findNext");
        QTEST(s.showMenuVisible, "showVisible");
        QTEST(s.hideMenuVisible, "hideVisible");
        QTEST(s.layoutCommandsEnabled, "layoutCommands");
    }

    void symbolMenu_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("freeform");
        QTest::addColumn<bool>("maximizedField");
        QTest::addColumn<bool>("damaged");
        // restore, stay on top, minimise, configure visible/enabled, skin visible/enabled, plug-in items
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("normal") << false << false << false << false
                                << QList<bool>{false, true, true, true, true, true, true, true};
        QTest::newRow("minimised") << true << false << false << false
                                   << QList<bool>{true, false, false, false, true, false, true, true};
        QTest::newRow("freeform") << false << true << false << false
                                  << QList<bool>{false, true, false, true, false, true, false, true};
        QTest::newRow("maximised field") << false << false << true << false
                                         << QList<bool>{false, true, false, true, true, true, true, true};
        QTest::newRow("plug-ins damaged") << false << false << false << true
                                          << QList<bool>{false, true, true, true, false, true, true, false};
    }
    void symbolMenu()
    {
        QFETCH(bool, minimized);
        QFETCH(bool, freeform);
        QFETCH(bool, maximizedField);
        QFETCH(bool, damaged);
        QFETCH(QList<bool>, expected);
        const ShellRules::TSymbolMenuState s = ShellRules::symbolMenuState(minimized, freeform, maximizedField, damaged);
        const QList<bool> actual{s.restoreVisible,    s.stayOnTopVisible,        s.minimizeVisible,
                                 s.configurePluginsVisible, s.configurePluginsEnabled, s.skinVisible,
                                 s.skinEnabled,       s.pluginItemsVisible};
        QCOMPARE(actual, expected);
    }

    // The function is called with the Find button's edge at 900 and the first group giving back
    // 150. A bar of 900 fits with level 0, and 899 needs level 1. At 750, which is 900 minus 150,
    // hiding the first group is just enough, and 749 needs level 2.
    void toolbarOverflow_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("level");
        // Find button's right edge 900 with all shown; the first group gives back 150.
        QTest::newRow("wide enough") << 900 << 0;
        QTest::newRow("one short") << 899 << 1;
        QTest::newRow("first group is enough") << 750 << 1;
        QTest::newRow("still too narrow") << 749 << 2;
    }
    void toolbarOverflow()
    {
        QFETCH(int, barWidth);
        QFETCH(int, level);
        QCOMPARE(ShellRules::toolbarOverflowLevel(barWidth, 900, 150), level);
    }

    // The order ignores case, so A comes before b and c. Names that are equal apart from case
    // still come out in one fixed order. Each name is inserted on its own line, and the last line
    // also ends with a newline.
    void droppedNamesInOrder()
    {
        const QStringList sorted =
            ShellRules::sortedDropNames({QStringLiteral("/d/c.txt"), QStringLiteral("/d/A.txt"), QStringLiteral("/d/b.txt")});
        QCOMPARE(sorted, (QStringList{QStringLiteral("/d/A.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt")}));
        QCOMPARE(ShellRules::dropInsertionText(sorted), QStringLiteral("/d/A.txt\n/d/b.txt\n/d/c.txt\n"));
        // Names differing only in case come out the same whatever the arrival order.
        QCOMPARE(ShellRules::sortedDropNames({QStringLiteral("/x/a"), QStringLiteral("/x/A")}),
                 ShellRules::sortedDropNames({QStringLiteral("/x/A"), QStringLiteral("/x/a")}));
        // Names that look like markup stay as they are.
        const QString rtf = QStringLiteral("/d/{\\rtf1 x}.txt");
        const QString html = QStringLiteral("/d/<b>x</b>.txt");
        // '<' sorts before '{' in ASCII, so the markup-like names come out HTML first, and both
        // are passed through unchanged.
        QCOMPARE(ShellRules::dropInsertionText(ShellRules::sortedDropNames({rtf, html})), html + u'\n' + rtf + u'\n');
    }

    void categoryButtonHint()
    {
        const QDateTime modified(QDate(2026, 3, 4), QTime(9, 5));
        const QString hint = ShellRules::categoryButtonHint(27, QStringLiteral("/data/02-07-Category.nbw"), modified,
                                                            QLocale::c());
        // The hint's lines are separated by CR LF, with a blank line before the date.
        QVERIFY2(hint.startsWith(QStringLiteral("Category No. 27\r\n(/data/02-07-Category.nbw)\r\n\r\nLast modified: ")),
                 qPrintable(hint));
        // The year may be written in four digits or two, depending on the locale's date format, so
        // either form is accepted.
        QVERIFY2(hint.contains(QStringLiteral("2026")) || hint.contains(QStringLiteral("26")), qPrintable(hint));
        QVERIFY2(hint.contains(QStringLiteral("9:05")), qPrintable(hint));
    }
};

class DesktopEntryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A plain path is left as it is. A space makes the whole value quoted, and a percent sign is
    // doubled even without quotes.
    void execQuotesWhatNeedsIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/folivo/fv" << "/opt/folivo/fv";
        QTest::newRow("space") << "/home/a b/fv" << "\"/home/a b/fv\"";
        QTest::newRow("percent") << "/x/100%/fv" << "/x/100%%/fv";
        // Inside quotes $ and " get a backslash, which the string level doubles.
        QTest::newRow("dollar and quote") << "/x/$a\"b/fv" << "\"/x/\\\\$a\\\\\"b/fv\"";
    }
    void execQuotesWhatNeedsIt()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(DesktopEntry::execValue(path), exec);
    }

    void entryPointsIntoTheFolderAndValidates()
    {
        // The folder ends in a slash, so the program and icon paths are joined directly. Exec is
        // quoted because of the space, while Icon stays unquoted.
        const QString text = DesktopEntry::desktopEntryText(QStringLiteral("/opt/my notes/"));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/my notes/fv\"\n")));
        QVERIFY(text.contains(QStringLiteral("\nIcon=/opt/my notes/folivo.png\n")));
        QVERIFY(text.contains(QStringLiteral("\nStartupWMClass=Folivo\n")));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("folivo.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QProcess check;
        check.start(validator, {file.fileName()});
        QVERIFY(check.waitForFinished(30000));
        // The validator may report on either stream. Any "error" in its output fails the test even
        // when the exit code is 0.
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0 && !said.contains("error"), said.constData());
    }
};

// Each class is run even if an earlier one failed. ORing the results makes the process exit with a
// nonzero code if any class failed.
int main(int argc, char** argv)
{
    int status = 0;
    WindowFrameTest frame;
    status |= QTest::qExec(&frame, argc, argv);
    HotkeyTableTest hotkeys;
    status |= QTest::qExec(&hotkeys, argc, argv);
    ShellRulesTest rules;
    status |= QTest::qExec(&rules, argc, argv);
    DesktopEntryTest desktop;
    status |= QTest::qExec(&desktop, argc, argv);
    return status;
}

#include "ShellRulesTest.moc"

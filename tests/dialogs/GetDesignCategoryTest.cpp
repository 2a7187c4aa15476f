/*
 * Tests the category design picker TGetDesignCategoryForm and the GetDesignCategory export that
 * shows it modally. The picker has eleven cells named A to K, each a TPageDesignCell holding one
 * category design; the tests check their placement, which cell is preselected, how clicks, keys
 * and buttons decide the answer, dragging the window, and the miniature pages each cell draws. For
 * the export, callPicker sets a zero-delay timer that plays a short text script on the open picker
 * from inside its modal loop and records whether the script closed it. The test context routes the
 * library's message boxes to a scripted talk, and init empties it before every test so answers can
 * check that none appeared.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "GetDesignCategorySRC.h"
#include "TestContext.h"
#include "pages/CategoryDesigns.h"
#include "pages/PageDesigns.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

TGetDesignCategoryForm* openPicker()
{
    // Null when no picker is open modally, which answers uses to check the export left nothing
    // open.
    return qobject_cast<TGetDesignCategoryForm*>(QApplication::activeModalWidget());
}

QWidget* cellOf(QWidget& picker, const QString& name)
{
    // Cells carry the object name "imgDesign" plus their letter, for example "imgDesignC".
    return picker.findChild<QWidget*>(QStringLiteral("imgDesign") + name);
}

// Plays a script such as "click B; key Escape" on the open picker.
void play(TGetDesignCategoryForm& picker, const QString& script)
{
    // Steps are split on ';' and each must hold a verb and one argument; words.at(1) asserts if
    // the argument is missing, and verbs not listed are ignored.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(u' ');
        const QString& verb = words.at(0);
        const QString& what = words.at(1);
        if (verb == QLatin1String("click")) {
            QTest::mouseClick(cellOf(picker, what), Qt::LeftButton);
        } else if (verb == QLatin1String("dclick")) {
            QWidget* cell = cellOf(picker, what);
            // The second press is sent as a double click after a full click, the order a real
            // double click produces.
            QTest::mouseClick(cell, Qt::LeftButton);
            QTest::mouseDClick(cell, Qt::LeftButton);
            QTest::mouseRelease(cell, Qt::LeftButton);
        } else if (verb == QLatin1String("key")) {
            // Any key name other than Return sends Escape.
            QTest::keyClick(&picker, what == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        } else if (verb == QLatin1String("button")) {
            // Buttons are found as "btn" plus the name, so "button OK" clicks btnOK.
            QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("btn") + what), Qt::LeftButton);
        }
    }
}

// Calls the export; `script` acts on the picker once it is open. `closed`
// tells whether the script closed it.
uint8_t callPicker(uint8_t current, const QString& script, bool* closed)
{
    *closed = false;
    // closed points at the caller's local; it stays valid because GetDesignCategory blocks until
    // the picker closes.
    QTimer::singleShot(0, qApp, [script, closed] {
        TGetDesignCategoryForm* picker = openPicker();
        if (!picker)
            return;
        play(*picker, script);
        *closed = !picker->isVisible();
        if (picker->isVisible())
            picker->reject();  // never leave the test waiting on a dialog
    });
    // An empty font text and both flags 0: the picker keeps its default font and has no caller
    // window.
    return GetDesignCategory(current, u"", 0, 0);
}

}  // namespace

class GetDesignCategoryTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;  // the library's boxes go to the script, never to the screen

private Q_SLOTS:
    void init() { m_context.scripted.clear(); }

    void cellsSitWhereTheTableSays_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("design");
        QTest::addColumn<QRect>("rect");
        // The upper rows, at tops 32, 92 and 152, hold designs 4 to 11 in cells of 106, 168 and
        // 233 pixels; the three full-width rows at 212, 272 and 332 hold designs 1 to 3.
        QTest::newRow("A") << "A" << 4 << QRect(19, 32, 106, 57);
        QTest::newRow("B") << "B" << 5 << QRect(148, 32, 106, 57);
        QTest::newRow("C") << "C" << 6 << QRect(279, 32, 168, 57);
        QTest::newRow("D") << "D" << 7 << QRect(19, 92, 106, 57);
        QTest::newRow("E") << "E" << 8 << QRect(148, 92, 106, 57);
        QTest::newRow("F") << "F" << 9 << QRect(279, 92, 168, 57);
        QTest::newRow("G") << "G" << 10 << QRect(19, 152, 168, 57);
        QTest::newRow("H") << "H" << 11 << QRect(214, 152, 233, 57);
        QTest::newRow("I") << "I" << 1 << QRect(19, 212, 428, 57);
        QTest::newRow("J") << "J" << 2 << QRect(19, 272, 428, 57);
        QTest::newRow("K") << "K" << 3 << QRect(19, 332, 428, 57);
    }
    void cellsSitWhereTheTableSays()
    {
        QFETCH(QString, cell);
        QFETCH(int, design);
        QFETCH(QRect, rect);
        TGetDesignCategoryForm picker(0);
        auto* widget = dynamic_cast<TPageDesignCell*>(cellOf(picker, cell));
        QVERIFY(widget);
        QCOMPARE(widget->design(), design);
        QCOMPARE(widget->geometry(), rect);
        // The mapping runs both ways: the design id gives back the cell's letter.
        QCOMPARE(pickerCellNameOfCategoryDesign(design), cell);
        QCOMPARE(picker.size(), kCategoryPickerClientSize);
        QCOMPARE(picker.windowTitle(), QStringLiteral("Please choose a new Design for the Category:"));
        QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("btnOK"))->geometry(), QRect(315, 415, 140, 25));
        QCOMPARE(picker.findChild<QPushButton*>(QStringLiteral("btnCancel"))->geometry(), QRect(150, 415, 140, 25));
    }

    void preselection_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("cell");  // empty: nothing preselected
        // Design 6 preselects cell C, design 1 cell I; 0 and 12 have no cell and preselect
        // nothing.
        QTest::newRow("four square fields and one large field") << 6 << "C";
        QTest::newRow("six large fields") << 1 << "I";
        QTest::newRow("none recognised") << 0 << "";
        QTest::newRow("an id this picker does not know") << 12 << "";
    }
    void preselection()
    {
        QFETCH(int, current);
        QFETCH(QString, cell);
        TGetDesignCategoryForm picker(current);
        QWidget* highlight = picker.findChild<QWidget*>(QStringLiteral("imgHighlight"));
        auto* ok = picker.findChild<QPushButton*>(QStringLiteral("btnOK"));
        // isVisibleTo, because the picker is never shown; the highlight shows, and OK is enabled,
        // only when a cell matches the current design.
        QCOMPARE(highlight->isVisibleTo(&picker), !cell.isEmpty());
        QCOMPARE(ok->isEnabled(), !cell.isEmpty());
        if (!cell.isEmpty())
            QCOMPARE(highlight->geometry(), cellOf(picker, cell)->geometry());
        // Even with no cell selected, the chosen design is the id the picker was given, unchanged.
        QCOMPARE(picker.chosenDesign(), current);
    }

    void okWaitsForAClick()
    {
        TGetDesignCategoryForm picker(0);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto* ok = picker.findChild<QPushButton*>(QStringLiteral("btnOK"));
        // With nothing selected OK is disabled, so the click leaves the picker open.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        // A single click selects cell G, design 10, moves the highlight onto it and enables OK
        // without closing.
        QTest::mouseClick(cellOf(picker, "G"), Qt::LeftButton);
        QVERIFY(ok->isEnabled());
        QCOMPARE(picker.findChild<QWidget*>(QStringLiteral("imgHighlight"))->geometry(), cellOf(picker, "G")->geometry());
        QCOMPARE(picker.chosenDesign(), 10);
    }

    void answers_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expected");
        // 0 tells the program to stop.
        QTest::newRow("Return with nothing selected") << 0 << "key Return" << 0;
        // Escape and Cancel return the design passed in, not the clicked one; OK and Return return
        // the clicked one, and a double click returns at once without a button.
        QTest::newRow("click then Escape keeps the current design") << 6 << "click B; key Escape" << 6;
        QTest::newRow("click then Cancel") << 6 << "click K; button Cancel" << 6;
        QTest::newRow("double click on H returns at once") << 6 << "dclick H" << 11;
        QTest::newRow("click then OK") << 0 << "click A; button OK" << 4;
        QTest::newRow("click then Return") << 4 << "click J; key Return" << 2;
        QTest::newRow("Return on the preselected design") << 9 << "key Return" << 9;
    }
    void answers()
    {
        QFETCH(int, current);
        QFETCH(QString, script);
        QFETCH(int, expected);
        bool closed = false;
        const uint8_t chosen = callPicker(uint8_t(current), script, &closed);
        // Without this check, a picker closed by the fallback reject would pass any row whose
        // expected answer is the current design.
        QVERIFY2(closed, "the script did not close the picker");
        QCOMPARE(int(chosen), expected);
        QVERIFY(!openPicker());
        // None of the answers makes the library show a message box.
        QVERIFY(m_context.scripted.boxes().isEmpty());
    }

    void dragsByItsBackground()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("a window manager moves the window itself");
        TGetDesignCategoryForm picker(6);
        picker.move(100, 100);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QPoint start = picker.pos();
        // Press at (5,5) and release at (45,25) move the window by the same 40 by 20, and dragging
        // does not change the choice.
        QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(&picker, QPoint(45, 25));
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(45, 25));
        QCOMPARE(picker.pos(), start + QPoint(40, 20));
        QCOMPARE(picker.chosenDesign(), 6);
    }

    // A cell shows its design's pages side by side: as many title lines as
    // pages, each page's fields where that page's design lays them out.
    void cellShowsEachPage_data()
    {
        QTest::addColumn<QString>("cell");
        // One row per cell, letters A onwards for as many cells as the picker has.
        for (int index = 0; index < kCategoryPickerCellCount; ++index)
            QTest::newRow(qPrintable(QString(QChar(u'A' + index)))) << QString(QChar(u'A' + index));
    }
    void cellShowsEachPage()
    {
        QFETCH(QString, cell);
        TGetDesignCategoryForm picker(0);
        auto* widget = dynamic_cast<TPageDesignCell*>(cellOf(picker, cell));
        QVERIFY(widget);
        const QImage image = widget->grab().toImage();
        const QList<int> pages = pageDesignsOfCategoryDesign(widget->design());
        QVERIFY(!pages.isEmpty());
        // Miniatures of (slot x height) pixels side by side, 3 pixels in from
        // the cell's edge and 4 apart, each laid out at ten times that size.
        const int count = int(pages.size());
        // For example, a cell 106 pixels wide with two pages gives slots of (106 - 6 - 4) / 2 = 48
        // pixels, and a 57-pixel cell lays its pages out at (57 - 6) * 10 = 510 pixels high.
        const int slot = (image.width() - 6 - (count - 1) * 4) / count;
        const QSize laidOut(slot * 10, (image.height() - 6) * 10);
        // Count the title lines across their middle: runs of title colour
        // longer than the frame lines around the pages.
        const int titleRow = 3 + layoutPageDesign(laidOut, pages.first()).title.center().y() / 10;
        int titles = 0;
        int run = 0;
        // The extra pass at x equal to the width counts a run that reaches the right edge.
        for (int x = 0; x <= image.width(); ++x) {
            if (x < image.width() && QColor(image.pixel(x, titleRow)) == PagePictureColours::kTitle) {
                ++run;
                continue;
            }
            titles += run > 3 ? 1 : 0;
            run = 0;
        }
        QCOMPARE(titles, count);
        // The middle of each field of each page is white in its miniature.
        for (int i = 0; i < count; ++i) {
            const TPageDesignLayout layout = layoutPageDesign(laidOut, pages[i]);
            QVERIFY(!layout.fields.isEmpty());
            for (const TFieldPlacement& field : layout.fields) {
                const QPoint centre = field.field.center();
                // Miniature i starts at 3 + i * (slot + 4); the field's centre is scaled down by
                // ten into it.
                const QPoint at(3 + i * (slot + 4) + centre.x() / 10, 3 + centre.y() / 10);
                QCOMPARE(QColor(image.pixel(at)), PagePictureColours::kField);
            }
        }
    }

    // Pictures for a person to look at.
    void screenshots()
    {
        // Without this variable the test is skipped, so normal runs write no files.
        const QString folder = qEnvironmentVariable("FV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("FV_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        TGetDesignCategoryForm picker(6);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.grab().save(QDir(folder).filePath(QStringLiteral("category-picker.png"))));
    }
};

QTEST_MAIN(GetDesignCategoryTest)
#include "GetDesignCategoryTest.moc"

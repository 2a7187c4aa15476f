/*
 * Checks two things. ZoomHelper turns client size, outer height, screen height and the tool bar
 * flag into TLayoutMetrics, and further functions derive size classes, element rectangles,
 * category button places, text zoom, height factors and font sizes from those metrics.
 * CoordinatesLibrary converts rectangles between pixels and relative units of a container, where
 * 10000 units span the full width or height. Most rows start from one reference window, so the
 * rectangle tables are worked numbers of a single layout. Both test classes run from one main.
 */
#include "shell/CoordinatesLibrary.h"
#include "shell/ZoomHelper.h"

#include <QTest>

using namespace ZoomHelper;

namespace {

// The reference window: 1600 x 900 on a 1024-pixel screen, client 1594 x 870.
TLayoutMetrics reference(bool toolbar = true)
{
    // The fields are, in order: client size, outer height, screen height and whether the tool bar
    // is shown. The rows below fill them the same way.
    return computeLayoutMetrics({QSize(1594, 870), 900, 1024, toolbar});
}

}  // namespace

class ZoomHelperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of each threshold. Above 750 is large, 451 to 750 is medium, and
    // 450 or below is small.
    void sizeClassByOuterHeight_data()
    {
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<int>("expected");
        QTest::newRow("751 large") << 751 << int(TSizeClass::Large);
        QTest::newRow("750 medium") << 750 << int(TSizeClass::Medium);
        QTest::newRow("451 medium") << 451 << int(TSizeClass::Medium);
        QTest::newRow("450 small") << 450 << int(TSizeClass::Small);
    }
    void sizeClassByOuterHeight()
    {
        QFETCH(int, outerHeight);
        QFETCH(int, expected);
        QCOMPARE(int(sizeClassOf(outerHeight)), expected);
    }

    void metricsOfTheReferenceWindow()
    {
        const TLayoutMetrics m = reference();
        QCOMPARE(int(m.sizeClass), int(TSizeClass::Large));
        // R is the category strip width. PW is the client width minus 60 minus R: 1594 - 60 - 150
        // = 1384.
        QCOMPARE(m.R, 150);
        QCOMPARE(m.PW, 1384);
        QCOMPARE(m.PH, 696);
        QCOMPARE(m.TT, 812);
        QCOMPARE(m.CL, 1423);
        QCOMPARE(m.BL, 1438);
        QCOMPARE(m.SW, 137);
        QCOMPARE(m.CT, 103);
        QCOMPARE(m.CH, 712);
        QCOMPARE(m.BU, 28);
        QCOMPARE(m.G, 7);
        // Without the tool bar the page area gains its band.
        const TLayoutMetrics bare = reference(false);
        // Hiding the tool bar adds its 72-pixel band to PH (696 + 72 = 768). The category area
        // height CH does not change.
        QCOMPARE(bare.PH, 768);
        QCOMPARE(bare.CH, 712);
    }

    void smallWindowMetrics()
    {
        const TLayoutMetrics m = computeLayoutMetrics({QSize(444, 420), 450, 1024, false});
        QCOMPARE(int(m.sizeClass), int(TSizeClass::Small));
        // A client width of 444 gives the narrow strip of 100, so PW = 444 - 60 - 100 = 284.
        QCOMPARE(m.R, 100);
        QCOMPARE(m.PW, 284);
        QCOMPARE(m.PH, 317);
        QCOMPARE(m.TT, 359);
        QCOMPARE(m.CT, 42);
        QCOMPARE(m.CH, 353);
        QCOMPARE(m.BU, 15);
        QCOMPARE(m.G, 2);
        QCOMPARE(layoutRect(m, u"cbtSaveButton"), QRect(342, 407, 75, 10));
    }

    void categoryStripByClientWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("strip");
        // At a client width of 1270 the strip is 100; one pixel wider it becomes 150. PW follows
        // both, e.g. 1271 - 60 - 150 = 1061.
        QTest::newRow("1270") << 1270 << 100;
        QTest::newRow("1271") << 1271 << 150;
    }
    void categoryStripByClientWidth()
    {
        QFETCH(int, width);
        QFETCH(int, strip);
        const TLayoutMetrics m = computeLayoutMetrics({QSize(width, 700), 730, 1024, false});
        QCOMPARE(m.R, strip);
        QCOMPARE(m.PW, width - 60 - strip);
    }

    void elementRectangles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QRect>("expected");
        // The notebook's size equals PW x PH of the reference, and the tabs row starts at TT, 812.
        QTest::newRow("notebook") << "ntbNotebook" << false << QRect(30, 102, 1384, 696);
        QTest::newRow("scroll bar") << "scbScrollBar" << false << QRect(37, 798, 1370, 14);
        QTest::newRow("tabs") << "AdvTabSet" << false << QRect(64, 812, 1316, 38);
        QTest::newRow("new tab") << "pnlNewTab" << false << QRect(30, 812, 34, 38);
        QTest::newRow("delete tab") << "pnlDeleteTab" << false << QRect(1380, 812, 34, 38);
        QTest::newRow("search box") << "edtSearchBox" << false << QRect(1222, 2, 138, 25);
        QTest::newRow("quit search") << "JvPanelQuitSearch" << false << QRect(1389, 2, 25, 25);
        QTest::newRow("start search") << "JvPanelStartSearch" << false << QRect(1362, 2, 25, 25);
        QTest::newRow("exit icon") << "imgExitIcon" << false << QRect(1572, 5, 19, 19);
        QTest::newRow("minimise icon") << "imgMinimizeIcon" << false << QRect(1532, 5, 19, 19);
        QTest::newRow("menu symbol") << "pnlImageMainMenu" << false << QRect(5, 5, 18, 11);
        QTest::newRow("save button") << "cbtSaveButton" << false << QRect(1450, 843, 113, 20);
        // The freeform panel fills the 72-pixel band from y 30 down to the notebook's top at 102.
        QTest::newRow("freeform panel") << "pnlFreeform" << false << QRect(30, 30, 1386, 72);
        QTest::newRow("freeform label") << "sttFreeformLabel" << false << QRect(489, 1, 789, 46);
        // A name that the chosen function does not know gives QRect(100, 100, 100, 100). The last
        // row shows that ntbNotebook, known to layoutRect, is unknown to layoutRectExtra.
        QTest::newRow("unknown") << "nothing" << false << QRect(100, 100, 100, 100);
        QTest::newRow("left search box") << "edtSearchBoxLEFT" << true << QRect(130, 2, 138, 25);
        QTest::newRow("left logo") << "imgSchriftzugSEARCHBOX_LEFT" << true << QRect(295, 0, 150, 30);
        QTest::newRow("arrow up") << "imgArrowUp" << true << QRect(1491, 75, 30, 25);
        QTest::newRow("arrow down") << "imgArrowDown" << true << QRect(1491, 799, 30, 25);
        QTest::newRow("big tool bar") << "tbrBigToolBar" << true << QRect(30, 30, 1378, 44);
        QTest::newRow("small tool bar") << "tbrSmallToolBar" << true << QRect(30, 74, 1378, 28);
        QTest::newRow("tool bar arrows") << "pnlMenuAufZu" << true << QRect(1408, 30, 12, 72);
        QTest::newRow("calendar") << "pnlCalendarInit" << true << QRect(1229, 654, 173, 139);
        QTest::newRow("preview") << "PreviewDateInit" << true << QRect(451, 840, 692, 30);
        QTest::newRow("reminder") << "pnlReminderInit" << true << QRect(941, 445, 461, 348);
        QTest::newRow("unknown extra") << "ntbNotebook" << true << QRect(100, 100, 100, 100);
    }
    void elementRectangles()
    {
        QFETCH(QString, name);
        QFETCH(bool, extra);
        QFETCH(QRect, expected);
        const TLayoutMetrics m = reference();
        // The extra column chooses layoutRectExtra over layoutRect for the same reference metrics.
        QCOMPARE(extra ? layoutRectExtra(m, name) : layoutRect(m, name), expected);
    }

    void calendarPanelKeepsItsMinimumOnNarrowPages()
    {
        const TLayoutMetrics m = computeLayoutMetrics({QSize(1000, 600), 630, 1024, false});
        // A client width of 1000 gives the 100 strip, so PW = 1000 - 60 - 100 = 840. The calendar
        // is then kept at 120 x 120.
        QCOMPARE(m.PW, 840);
        QCOMPARE(m.PH, 495);
        QCOMPARE(layoutRectExtra(m, u"pnlCalendarInit"), QRect(738, 400, 120, 120));
    }

    void categoryButtons()
    {
        const TLayoutMetrics m = reference();
        // With true the button starts at CL 1423, with false at BL 1438. Rows are BU + G = 28 + 7
        // = 35 apart: button 3 is at 103 + 2 x 35 = 173. Each button is SW wide and BU high.
        QCOMPARE(categoryButtonRect(m, 1, true), QRect(1423, 103, 137, 28));
        QCOMPARE(categoryButtonRect(m, 3, false), QRect(1438, 173, 137, 28));
        QCOMPARE(categoryButtonRect(m, 20, false).top(), 103 + 19 * 35);
    }

    void textZoom_data()
    {
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("zoom");
        QTest::newRow("full screen height") << 1024 << 1024 << 100;
        QTest::newRow("half screen height") << 512 << 1024 << 75;
        QTest::newRow("medium at full height") << 700 << 700 << 100;
        // p = 47, (100 - 47) / 2 = 26.5 goes to the even 26.
        QTest::newRow("half step to even") << 470 << 1000 << 74;
        QTest::newRow("large above 90 is 100") << 900 << 1024 << 100;
        QTest::newRow("large below 90 stays") << 800 << 2000 << 70;
        QTest::newRow("no screen") << 500 << 0 << 100;
    }
    void textZoom()
    {
        QFETCH(int, outerHeight);
        QFETCH(int, screenHeight);
        QFETCH(int, zoom);
        // The client is 800 wide and 30 pixels shorter than the outer height. Only Z is compared.
        QCOMPARE(computeLayoutMetrics({QSize(800, outerHeight - 30), outerHeight, screenHeight, false}).Z, zoom);
    }

    void heightFactors_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("factor");
        // The expected factor is the height over 1024, rounded to hundredths: 1200 gives 1.171875,
        // so 1.17; 900 gives 0.8789, so 0.88.
        QTest::newRow("1024") << 1024 << 1.0;
        QTest::newRow("1200") << 1200 << 1.17;
        QTest::newRow("900") << 900 << 0.88;
        // 640 / 1024 * 100 = 62.5 exactly: halves go to the even 62.
        QTest::newRow("exact half") << 640 << 0.62;
    }
    void heightFactors()
    {
        QFETCH(int, height);
        QFETCH(double, factor);
        // QCOMPARE on doubles compares fuzzily, so 0.88 matches the computed value despite binary
        // rounding.
        QCOMPARE(heightFactor(height), factor);
    }

    void fontSizes_data()
    {
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("points");
        // A stored value of 0 asks for the automatic size. Other rows show that a stored value
        // changes fields and calendar buttons, while the search box ignores it. A name the
        // function does not know gives 0 points.
        QTest::newRow("fields auto, 1024 screen") << 900 << 1024 << "TextField" << 0 << 10;
        QTest::newRow("fields auto, 1200 screen limited") << 900 << 1200 << "TextField" << 0 << 11;
        QTest::newRow("fields auto, small screen limited") << 600 << 700 << "TextField" << 0 << 8;
        // S = 0.85: 8.5 goes to the even 8.
        QTest::newRow("fields auto, exact half") << 800 << 870 << "TextField" << 0 << 8;
        QTest::newRow("fields stored 1") << 900 << 1024 << "TextField" << 1 << 6;
        QTest::newRow("calendar buttons stored 1") << 900 << 1024 << "CalendarButtons" << 1 << 7;
        // For the large class the title follows round(19 x F): F is 0.88 at 900, so 19 x 0.88 =
        // 16.72, which gives 17.
        QTest::newRow("title large") << 900 << 1024 << "Title" << 0 << 17;
        QTest::newRow("title medium") << 640 << 1024 << "Title" << 0 << 11;
        QTest::newRow("title small at least 5") << 300 << 1024 << "Title" << 0 << 5;
        QTest::newRow("description small") << 450 << 1024 << "Description" << 0 << 6;
        // F = 0.62 (from 62.5): 12 x 0.62 = 7.44.
        QTest::newRow("category after half factor") << 640 << 1024 << "Category" << 0 << 7;
        QTest::newRow("tabs medium") << 640 << 1024 << "AdvTabSet" << 0 << 9;
        QTest::newRow("tabs stored") << 640 << 1024 << "AdvTabSet" << 4 << 9;
        QTest::newRow("calendar small") << 400 << 1024 << "Calendar" << 0 << 6;
        QTest::newRow("preview large") << 900 << 1024 << "PreviewDate" << 0 << 10;
        QTest::newRow("reminder medium") << 640 << 1024 << "Reminder" << 0 << 8;
        QTest::newRow("search box ignores stored") << 900 << 1024 << "edtSearchBox" << 7 << 9;
        QTest::newRow("unknown") << 900 << 1024 << "Other" << 3 << 0;
    }
    void fontSizes()
    {
        QFETCH(int, outerHeight);
        QFETCH(int, screenHeight);
        QFETCH(QString, name);
        QFETCH(int, stored);
        QFETCH(int, points);
        // The client is 900 wide and 30 pixels shorter than the outer height, as in the zoom rows.
        const TLayoutMetrics m = computeLayoutMetrics({QSize(900, outerHeight - 30), outerHeight, screenHeight, false});
        QCOMPARE(zoomFontSize(m, name, stored), points);
    }
};

// Relative rectangles are in ten-thousandths of the container. A twentieth of the container acts
// as the smallest width and height, and the clamp flag keeps results inside the container.
class CoordinatesLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toPixels_data()
    {
        QTest::addColumn<QRect>("relative");
        QTest::addColumn<QSize>("container");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QRect>("pixels");
        // x = 1000 x 1000 / 10000 = 100, y = 2500 x 800 / 10000 = 200, and the height is 5000 x
        // 800 / 10000 = 400.
        QTest::newRow("plain") << QRect(1000, 2500, 3000, 5000) << QSize(1000, 800) << true
                               << QRect(100, 200, 300, 400);
        // Clamped, the width stops at the container's edge: 1000 - 100 = 900 pixels. The height is
        // 500 x 800 / 10000 = 40.
        QTest::newRow("width 20000 clamped, cut at the edge")
            << QRect(1000, 0, 20000, 500) << QSize(1000, 800) << true << QRect(100, 0, 900, 40);
        // Unclamped, the values scale straight through: -500 gives -50, and 20000 gives 2000.
        QTest::newRow("width 20000 unclamped") << QRect(-500, 0, 20000, 500) << QSize(1000, 800) << false
                                               << QRect(-50, 0, 2000, 40);
        QTest::newRow("negative clamped to 0") << QRect(-500, -1, 3000, 3000) << QSize(1000, 800) << true
                                               << QRect(0, 0, 300, 240);
        // 100 units would be 10 x 8 pixels, so they are raised to a twentieth: 1000 / 20 = 50 and
        // 800 / 20 = 40.
        QTest::newRow("floors of a twentieth") << QRect(0, 0, 100, 100) << QSize(1000, 800) << true
                                               << QRect(0, 0, 50, 40);
        // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        QTest::newRow("exact halves") << QRect(5, 25, 6000, 6000) << QSize(1000, 1000) << true
                                      << QRect(0, 2, 600, 600);
        // The floors are 1010 / 20 = 50.5 and 1030 / 20 = 51.5; exact halves go to the even 50 and
        // 52.
        QTest::newRow("floor at an exact half") << QRect(0, 0, 10, 10) << QSize(1010, 1030) << true
                                                << QRect(0, 0, 50, 52);
        // A container without area yields an empty rectangle.
        QTest::newRow("zero container") << QRect(1000, 1000, 3000, 3000) << QSize(0, 0) << true << QRect(0, 0, 0, 0);
    }
    void toPixels()
    {
        QFETCH(QRect, relative);
        QFETCH(QSize, container);
        QFETCH(bool, clamp);
        QFETCH(QRect, pixels);
        QCOMPARE(CoordinatesLibrary::toAbsoluteRect(relative, container, clamp), pixels);
    }

    void toRelative_data()
    {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QSize>("container");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QRect>("relative");
        // x = 100 / 1000 x 10000 = 1000, y = 80 / 800 x 10000 = 1000, height = 200 / 800 x 10000 =
        // 2500.
        QTest::newRow("plain") << QRect(100, 80, 300, 200) << QSize(1000, 800) << true
                               << QRect(1000, 1000, 3000, 2500);
        // Clamped, x 900 becomes 9000 and the width shrinks to the 100 pixels left, which is 1000
        // units. y 1000 lies past the 800 height, so it becomes 10000 with height 0.
        QTest::newRow("past the container clamped") << QRect(900, 1000, 300, 900) << QSize(1000, 800) << true
                                                    << QRect(9000, 10000, 1000, 0);
        QTest::newRow("negative unclamped") << QRect(-100, 0, 300, 200) << QSize(1000, 800) << false
                                            << QRect(-1000, 0, 3000, 2500);
        QTest::newRow("negative clamped") << QRect(-100, 0, 300, 200) << QSize(1000, 800) << true
                                          << QRect(0, 0, 3000, 2500);
        // The floor is a twentieth of the container in pixels, taken as units.
        QTest::newRow("floor in pixels") << QRect(0, 0, 2, 2) << QSize(1000, 800) << true << QRect(0, 0, 50, 40);
        // 1 / 32 * 10000 = 312.5 -> 312.
        QTest::newRow("exact half") << QRect(1, 0, 32, 32) << QSize(32, 32) << false
                                    << QRect(312, 0, 10000, 10000);
    }
    void toRelative()
    {
        QFETCH(QRect, pixels);
        QFETCH(QSize, container);
        QFETCH(bool, clamp);
        QFETCH(QRect, relative);
        // The result is optional because a container without area gives no value, as the next test
        // checks.
        const std::optional<QRect> result = CoordinatesLibrary::toRelativeRect(pixels, container, clamp);
        QVERIFY(result.has_value());
        QCOMPARE(*result, relative);
    }

    // A zero or negative width or height gives no value, whether clamping is on or off.
    void containerWithoutAreaGivesNoValue_data()
    {
        QTest::addColumn<QSize>("container");
        QTest::newRow("minimised") << QSize(0, 0);
        QTest::newRow("no width") << QSize(0, 500);
        QTest::newRow("no height") << QSize(800, 0);
        QTest::newRow("invalid") << QSize(-1, -1);
    }
    void containerWithoutAreaGivesNoValue()
    {
        QFETCH(QSize, container);
        QVERIFY(!CoordinatesLibrary::toRelativeRect(QRect(10, 10, 100, 100), container, true).has_value());
        QVERIFY(!CoordinatesLibrary::toRelativeRect(QRect(10, 10, 100, 100), container, false).has_value());
    }

    void roundTripKeepsAPanelWithinAPixel()
    {
        // The round trip uses the reference notebook size, 1384 x 696. Each of the four values may
        // move by one pixel through the rounding; on failure the message prints the rectangle that
        // came back.
        const QSize container(1384, 696);
        for (const QRect& panel : {QRect(1000, 500, 173, 139), QRect(941, 345, 443, 348), QRect(0, 0, 70, 35)}) {
            const QRect relative = *CoordinatesLibrary::toRelativeRect(panel, container, true);
            const QRect back = CoordinatesLibrary::toAbsoluteRect(relative, container, true);
            QVERIFY2(qAbs(back.x() - panel.x()) <= 1 && qAbs(back.y() - panel.y()) <= 1 &&
                         qAbs(back.width() - panel.width()) <= 1 && qAbs(back.height() - panel.height()) <= 1,
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(back.x()).arg(back.y()).arg(back.width()).arg(back.height())));
        }
    }
};

int main(int argc, char** argv)
{
    int status = 0;
    ZoomHelperTest zoom;
    // Both classes run with the same arguments. qExec returns the number of failed tests, so
    // OR-ing the results gives a nonzero exit status if either class has failures.
    status |= QTest::qExec(&zoom, argc, argv);
    CoordinatesLibraryTest coordinates;
    status |= QTest::qExec(&coordinates, argc, argv);
    return status;
}

#include "ZoomHelperTest.moc"

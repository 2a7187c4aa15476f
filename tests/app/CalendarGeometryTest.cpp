/*
 * Tests the pure geometry behind the calendar panel. placeCalendarPanel turns a stored relative
 * rectangle into pixels inside a notebook rectangle, and storeCalendarPanel goes the other way.
 * keepCalendarPanelInside pulls the panel back after a drag, calendarPanelLayout splits the panel
 * into three buttons and a grid, and calendarFontSizes picks the point sizes. Data rows give
 * inputs with their expected pixels, and round trips check that storing and placing undo each
 * other. No window is created.
 */
#include "reminder/CalendarGeometry.h"
#include "shell/ZoomHelper.h"

#include <QTest>

// Registers TRelativeRect as a metatype so QTest::addColumn and QFETCH can carry it as a column.
Q_DECLARE_METATYPE(TRelativeRect)

// The calendar panel's place, size, inner layout and font sizes.
class CalendarGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("notebook");
        QTest::addColumn<TRelativeRect>("stored");
        QTest::addColumn<QRect>("expected");
        // In these rows the place works out in ten-thousandths of the notebook. For the large row:
        // left 30 + 1600 * 5000 / 10000 = 830 and top 102 + 800 * 5000 / 10000 = 502, with size
        // 1600 / 8 = 200 by 800 / 5 = 160. The stored width and height do not give these sizes.
        const TRelativeRect middle{5000, 5000, 1865, 2558};
        // An eighth of the width, a fifth of the height, at the stored corner.
        QTest::newRow("large notebook") << QRect(30, 102, 1600, 800) << middle << QRect(830, 502, 200, 160);
        // Each side at least 120.
        QTest::newRow("small notebook") << QRect(30, 30, 640, 400) << middle << QRect(350, 230, 120, 120);
        // The height 1000 / 5 = 200 is kept while the width 80 is raised to 120, and the top is 30
        // + 500 = 530.
        QTest::newRow("narrow notebook") << QRect(30, 30, 640, 1000) << middle << QRect(350, 530, 120, 200);
        // Pushed back inside on the right and at the bottom.
        QTest::newRow("sticks out right and bottom")
            << QRect(30, 102, 1600, 800) << TRelativeRect{9500, 9500, 1865, 2558} << QRect(1430, 742, 200, 160);
        QTest::newRow("stored beyond the notebook")
            << QRect(30, 102, 1600, 800) << TRelativeRect{20000, 20000, 0, 0} << QRect(1430, 742, 200, 160);
        // A notebook smaller than the panel: the left and top edges win.
        QTest::newRow("notebook smaller than the panel")
            << QRect(30, 30, 100, 90) << middle << QRect(30, 30, 120, 120);
        QTest::newRow("top left corner") << QRect(30, 102, 1600, 800) << TRelativeRect{} << QRect(30, 102, 200, 160);
    }

    void placement()
    {
        QFETCH(QRect, notebook);
        QFETCH(TRelativeRect, stored);
        QFETCH(QRect, expected);
        QCOMPARE(placeCalendarPanel(stored, notebook), expected);
    }

    // In the 200 x 100 notebook the minimum of 120 exceeds the height, so only the left, top and
    // right edges can be checked. Placing the same stored value in the large notebook again must
    // give the exact original pixels.
    void smallerWindowAndBackKeepTheRelativePlace()
    {
        // The stored place is not touched by a relayout: the panel comes back
        // to where it was once the notebook grows again.
        const QRect large(30, 102, 1600, 800);
        const QRect small(30, 102, 200, 100);
        const TRelativeRect stored = storeCalendarPanel(QRect(430, 302, 200, 160), large);
        const QRect squeezed = placeCalendarPanel(stored, small);
        QCOMPARE(squeezed.size(), QSize(120, 120));
        QVERIFY(squeezed.left() >= small.left() && squeezed.top() >= small.top());
        QVERIFY(squeezed.right() <= small.right());
        QCOMPARE(placeCalendarPanel(stored, large), QRect(430, 302, 200, 160));
    }

    void keptInsideAfterADrag_data()
    {
        QTest::addColumn<QRect>("dragged");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside stays") << QRect(500, 300, 200, 160) << QPoint(500, 300);
        // Each edge is clamped separately: -50 becomes the notebook's left at 30, and 10 becomes
        // its top at 102.
        QTest::newRow("before the left and top") << QRect(-50, 10, 200, 160) << QPoint(30, 102);
        // 1500 + 200 passes the right edge at 1630, giving 1430, and 850 + 160 passes the bottom
        // at 902, giving 742.
        QTest::newRow("beyond the right and bottom") << QRect(1500, 850, 200, 160) << QPoint(1430, 742);
    }

    void keptInsideAfterADrag()
    {
        QFETCH(QRect, dragged);
        QFETCH(QPoint, expected);
        const QRect notebook(30, 102, 1600, 800);
        const QRect kept = keepCalendarPanelInside(dragged, notebook);
        QCOMPARE(kept.topLeft(), expected);
        QCOMPARE(kept.size(), dragged.size());
        // What is stored after the drag brings the panel back to the same place.
        QCOMPARE(placeCalendarPanel(storeCalendarPanel(kept, notebook), notebook), kept);
    }

    void initialPlaceIsTheLayoutsDefault_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("large with tool bar") << QSize(1594, 870) << true;
        QTest::newRow("large without tool bar") << QSize(1594, 870) << false;
        QTest::newRow("medium") << QSize(1000, 600) << true;
        QTest::newRow("small") << QSize(700, 420) << true;
    }

    // Builds the main window's layout metrics for each client size, with the outer height 30 above
    // the client and a 1080 screen. The panel placed from initialCalendarPanelPosition must match
    // the layout's own "pnlCalendarInit" rectangle in size and be within a pixel in place.
    void initialPlaceIsTheLayoutsDefault()
    {
        QFETCH(QSize, client);
        QFETCH(bool, toolbar);
        ZoomHelper::TZoomInput input;
        input.client = client;
        input.outerHeight = client.height() + 30;
        input.screenHeight = 1080;
        input.toolbarShown = toolbar;
        const ZoomHelper::TLayoutMetrics m = ZoomHelper::computeLayoutMetrics(input);
        const QRect notebook = ZoomHelper::layoutRect(m, u"ntbNotebook");
        const QRect expected = ZoomHelper::layoutRectExtra(m, u"pnlCalendarInit");
        const QRect placed = placeCalendarPanel(initialCalendarPanelPosition(notebook), notebook);
        QCOMPARE(placed.size(), expected.size());
        // Relative units round to a pixel either way.
        QVERIFY2(qAbs(placed.x() - expected.x()) <= 1 && qAbs(placed.y() - expected.y()) <= 1,
                 qPrintable(QStringLiteral("placed %1,%2 expected %3,%4")
                                .arg(placed.x()).arg(placed.y()).arg(expected.x()).arg(expected.y())));
    }

    void innerLayout_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("middle");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<QRect>("grid");
        // 200 x 160: buttons 28 x 17, caption 200 - 56 - 6 - 8 = 130 wide.
        QTest::newRow("200 x 160") << QSize(200, 160) << QRect(3, 3, 28, 17) << QRect(34, 3, 130, 17)
                                   << QRect(167, 3, 28, 17) << QRect(1, 23, 197, 136);
        // The same formula at the minimum size: buttons 17 x 13, and a caption 120 - 34 - 6 - 8 =
        // 72 wide starting at 3 + 17 + 3 = 23. The grid starts at 3 + 13 + 3 = 19 and runs 120 - 1
        // - 19 = 100 high, matching 23 and 136 in the 200 x 160 row.
        QTest::newRow("120 x 120") << QSize(120, 120) << QRect(3, 3, 17, 13) << QRect(23, 3, 72, 13)
                                   << QRect(98, 3, 17, 13) << QRect(1, 19, 117, 100);
    }

    void innerLayout()
    {
        QFETCH(QSize, panel);
        QFETCH(QRect, left);
        QFETCH(QRect, middle);
        QFETCH(QRect, right);
        QFETCH(QRect, grid);
        const TCalendarPanelLayout layout = calendarPanelLayout(panel);
        QCOMPARE(layout.monthLeft, left);
        QCOMPARE(layout.monthMiddle, middle);
        QCOMPARE(layout.monthRight, right);
        QCOMPARE(layout.grid, grid);
        // The grid ends one pixel above the bottom.
        QCOMPARE(layout.grid.y() + layout.grid.height(), panel.height() - 1);
    }

    void fontSizes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("buttons");
        // A stored 0 means automatic: an outer height of 900 gives 9, heights from 451 to 750 give
        // 7, and 450 gives 6, with the buttons one point above the grid. A stored n gives n + 5
        // and n + 6 whatever the height, so 1 gives 6 and 7, and 12 gives 17 and 18.
        QTest::newRow("automatic, large") << 0 << 900 << 9 << 10;
        QTest::newRow("automatic, medium") << 0 << 750 << 7 << 8;
        QTest::newRow("automatic, medium low edge") << 0 << 451 << 7 << 8;
        QTest::newRow("automatic, small") << 0 << 450 << 6 << 7;
        QTest::newRow("stored 1") << 1 << 900 << 6 << 7;
        QTest::newRow("stored 12, small window") << 12 << 400 << 17 << 18;
    }

    void fontSizes()
    {
        QFETCH(int, stored);
        QFETCH(int, outerHeight);
        QFETCH(int, grid);
        QFETCH(int, buttons);
        const TCalendarFontSizes sizes = calendarFontSizes(stored, outerHeight);
        QCOMPARE(sizes.grid, grid);
        QCOMPARE(sizes.buttons, buttons);
    }
};

QTEST_GUILESS_MAIN(CalendarGeometryTest)
#include "CalendarGeometryTest.moc"

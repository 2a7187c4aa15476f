/*
 * Checks the page geometry: rounding of halves to even, the grid derived from the client size,
 * snapping to that grid, the field layout of each fixed page design, and turning freeform relative
 * rectangles into pixels. TPageGrid holds the measures that the tests compare with
 * layoutPageDesign's placements. The tests first pin the grid's own values and then check layouts
 * against them on several client sizes. The tiling test applies general rules to every design and
 * size: fields inside the page, nothing overlapping, gaps of a few grid steps, and all edges
 * reached. The known-rectangle rows pin exact pixels for some designs.
 */
#include "PageDesignNames.h"
#include "pages/PageDesigns.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Client sizes every design is laid out on: the example size, a small one and a large one.
const QList<QSize> kClientSizes = {QSize(969, 728), QSize(640, 480), QSize(1600, 1000)};

// Exclusive right edge; QRect::right() would give left + width - 1, one pixel short for the gap
// and edge sums.
int rightOf(const QRect& r)
{
    return r.left() + r.width();
}

// Exclusive bottom edge, for the same reason as rightOf.
int bottomOf(const QRect& r)
{
    return r.top() + r.height();
}

// Top of what a field occupies: its description line when shown.
int blockTop(const TFieldPlacement& p)
{
    return p.descriptionShown ? p.description.top() : p.field.top();
}

// Strict comparisons mean that rectangles which only touch at an edge do not overlap.
bool overlapVertically(const QRect& a, const QRect& b)
{
    return a.top() < bottomOf(b) && b.top() < bottomOf(a);
}

bool overlapHorizontally(const QRect& a, const QRect& b)
{
    return a.left() < rightOf(b) && b.left() < rightOf(a);
}

}  // namespace

class PageDesignsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Exact halves go to the even neighbour for both signs, so 1.5 and 2.5 both give 2; anything
    // off a half rounds to the nearest whole.
    void roundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("below a half") << 2.4999 << 2;
        QTest::newRow("above a half") << 2.5001 << 3;
        QTest::newRow("negative above a half") << -2.6 << -3;
    }
    void roundsHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(roundHalfToEven(value), expected);
    }

    void gridValues_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<double>("gridX");
        QTest::addColumn<double>("gridY");
        // left, titleTop, titleHeight, descriptionHeight, descriptionOffset, width, top, height, right, bottom
        QTest::addColumn<QList<int>>("values");
        // The grid step is a two-hundredth of each side, 969 / 200 = 4.845 and 728 / 200 = 3.64,
        // and in each row width is right minus left, as in 964 - 5 = 959.
        QTest::newRow("969 x 728") << QSize(969, 728) << 4.845 << 3.64
                                   << QList<int>{5, 4, 36, 33, 40, 959, 55, 670, 964, 725};
        QTest::newRow("640 x 480") << QSize(640, 480) << 3.2 << 2.4
                                   << QList<int>{3, 2, 24, 22, 26, 634, 36, 442, 637, 478};
        QTest::newRow("1600 x 1000") << QSize(1600, 1000) << 8.0 << 5.0
                                     << QList<int>{8, 5, 50, 45, 55, 1584, 75, 920, 1592, 995};
        // A zero client area gives a zero grid, so every derived value is 0.
        QTest::newRow("no client area") << QSize(0, 0) << 0.0 << 0.0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // A negative height gives gridY 0 and zero vertical values, while the horizontal values
        // still come from the width of 400.
        QTest::newRow("negative height") << QSize(400, -20) << 2.0 << 0.0
                                         << QList<int>{2, 0, 0, 0, 0, 396, 0, 0, 398, 0};
    }
    void gridValues()
    {
        QFETCH(QSize, client);
        QFETCH(double, gridX);
        QFETCH(double, gridY);
        QFETCH(QList<int>, values);
        const TPageGrid grid(client);
        QCOMPARE(grid.gridX(), gridX);
        QCOMPARE(grid.gridY(), gridY);
        const QList<int> actual{grid.pageLeft(),     grid.titleTop(),     grid.titleHeight(), grid.descriptionHeight(),
                                grid.descriptionOffset(), grid.contentWidth(), grid.contentTop(), grid.contentHeight(),
                                grid.pageRight(),    grid.pageBottom()};
        QCOMPARE(actual, values);
        // The title line spans the content width from the page's left edge, at titleTop.
        QCOMPARE(grid.titleRect(), QRect(values[0], values[1], values[5], values[2]));
    }

    void snapsToTheGrid_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        const QSize example(969, 728);
        // 959.31 is exactly 198 steps of 4.845 and rounds to 959.
        QTest::newRow("x on the grid") << example << true << 959.31 << 959;
        // Zero and negative values snap to the first line, one step in, so 4.845 becomes 5.
        QTest::newRow("x zero goes to the first line") << example << true << 0.0 << 5;
        QTest::newRow("x negative goes to the first line") << example << true << -50.0 << 5;
        // Large x stops at the last line, 200 steps, which is the client width 969.
        QTest::newRow("x stops at the last line") << example << true << 5000.0 << 969;
        // At 800 x 600 a step is 4: 10 / 4 = 2.5 rounds to the even 2, giving 8, while 14 / 4 =
        // 3.5 rounds to 4, giving 16.
        QTest::newRow("x step count rounds half to even, down") << QSize(800, 600) << true << 10.0 << 8;
        QTest::newRow("x step count rounds half to even, up") << QSize(800, 600) << true << 14.0 << 16;
        // 669 / 3.64 is about 183.8, so 184 steps, or 669.76, which rounds to 670.
        QTest::newRow("y between lines") << example << false << 669.0 << 670;
        QTest::newRow("y on a line") << example << false << 724.0 << 724;
        QTest::newRow("y zero goes to the first line") << example << false << 0.0 << 4;
        // Y has no upper limit: 5000 / 3.64 is about 1373.6, so 1374 steps, or 5001.36, giving
        // 5001.
        QTest::newRow("y has no last line") << example << false << 5000.0 << 5001;
        // With a zero grid step on the snapped axis the result is 0 whatever the value.
        QTest::newRow("y without grid") << QSize(100, 0) << false << 50.0 << 0;
        QTest::newRow("x without grid") << QSize(0, 100) << true << 50.0 << 0;
    }
    void snapsToTheGrid()
    {
        QFETCH(QSize, client);
        QFETCH(bool, horizontal);
        QFETCH(double, value);
        QFETCH(int, expected);
        const TPageGrid grid(client);
        QCOMPARE(horizontal ? grid.snapToGridX(value) : grid.snapToGridY(value), expected);
    }

    void everyDesignTilesThePage_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("design");
        // Every fixed design from 2 to the last runs at each of the three sizes, with the design's
        // name in the row label.
        for (const QSize& size : kClientSizes) {
            for (int design = 2; design <= kPageDesignLast; ++design) {
                const QString name = QStringLiteral("%1 at %2x%3").arg(pageDesignName(design)).arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(name)) << size << design;
            }
        }
    }
    void everyDesignTilesThePage()
    {
        QFETCH(QSize, client);
        QFETCH(int, design);
        const TPageGrid grid(client);
        const TPageDesignLayout layout = layoutPageDesign(grid, design);
        const double gx = grid.gridX();
        const double gy = grid.gridY();

        QCOMPARE(layout.design, design);
        // The layout's field count must agree with getFieldNumberByPageDesign for the same design.
        QCOMPARE(layout.fields.size(), getFieldNumberByPageDesign(design));
        QCOMPARE(layout.title, grid.titleRect());
        // These designs hide the first field's description line, and their layout copies that
        // description to the title instead.
        const bool firstHidden = QList<int>{2, 3, 6, 9, 15}.contains(design);
        QCOMPARE(layout.copiesFirstDescriptionToTitle(), firstHidden);

        // The title and every shown description line count as occupied space alongside the fields,
        // so the overlap check below covers them too.
        QList<QRect> occupied{layout.title};
        int minLeft = INT_MAX, maxRight = 0, maxBottom = 0, minTop = INT_MAX;
        for (int k = 0; k < layout.fields.size(); ++k) {
            const TFieldPlacement& p = layout.fields[k];
            QVERIFY2(!p.field.isEmpty(), qPrintable(QStringLiteral("field %1 is empty").arg(k + 1)));
            QCOMPARE(p.descriptionShown, !(k == 0 && firstHidden));
            // Each description rectangle is derived from its field by the grid, whether or not it
            // is shown.
            QCOMPARE(p.description, grid.descriptionRectAbove(p.field));
            // Each field stays within the page area horizontally, and vertically between the
            // content top and the page bottom.
            QVERIFY(p.field.left() >= grid.pageLeft() && rightOf(p.field) <= grid.pageRight());
            QVERIFY(p.field.top() >= grid.contentTop() && bottomOf(p.field) <= grid.pageBottom());
            // A shown description line must start at or below the bottom of the title line.
            if (p.descriptionShown)
                QVERIFY2(p.description.top() >= bottomOf(layout.title), "description line under the title line");
            minLeft = std::min(minLeft, p.field.left());
            minTop = std::min(minTop, p.field.top());
            maxRight = std::max(maxRight, rightOf(p.field));
            maxBottom = std::max(maxBottom, bottomOf(p.field));
            occupied.append(p.field);
            if (p.descriptionShown)
                occupied.append(p.description);
        }
        // The fields reach every edge of the page area.
        QCOMPARE(minLeft, grid.pageLeft());
        // Together with the minimum-left check, the outermost fields must touch the left, right
        // and bottom edges of the page area.
        QCOMPARE(maxRight, grid.pageRight());
        QCOMPARE(maxBottom, grid.pageBottom());
        // Fields start right at the content top only when the first description is hidden.
        // Otherwise the top row leaves room for its description line plus one step, snapped: at
        // 969 x 728, 55 + 33 + 3.64 = 91.64 snaps to 91.
        QCOMPARE(minTop, firstHidden ? grid.contentTop() : grid.snapToGridY(grid.contentTop() + grid.descriptionHeight() + gy));

        // Every pair of occupied rectangles, title included, must be disjoint.
        for (int i = 0; i < occupied.size(); ++i) {
            for (int j = i + 1; j < occupied.size(); ++j)
                QVERIFY2(!occupied[i].intersects(occupied[j]), qPrintable(QStringLiteral("elements %1 and %2 overlap").arg(i).arg(j)));
        }

        // Neighbours keep a gap of about three grid steps: sideways between the
        // fields, downwards between a field and the description line of the next.
        for (int a = 0; a < layout.fields.size(); ++a) {
            const QRect& fa = layout.fields[a].field;
            int sideGap = INT_MAX, downGap = INT_MAX;
            for (int b = 0; b < layout.fields.size(); ++b) {
                const TFieldPlacement& pb = layout.fields[b];
                // Only fields wholly to the right that share some height count as side neighbours,
                // and the nearest one sets the gap.
                if (pb.field.left() >= rightOf(fa) && overlapVertically(fa, pb.field))
                    sideGap = std::min(sideGap, pb.field.left() - rightOf(fa));
                // The gap below is measured to the neighbour's block top, its description line
                // when shown, since that line sits in the space between.
                if (pb.field.top() >= bottomOf(fa) && overlapHorizontally(fa, pb.field))
                    downGap = std::min(downGap, blockTop(pb) - bottomOf(fa));
            }
            // A field with no neighbour to its right must end exactly at the page's right edge.
            if (sideGap != INT_MAX)
                QVERIFY2(sideGap >= 2 * gx && sideGap <= 4 * gx,
                         qPrintable(QStringLiteral("field %1: side gap %2").arg(a + 1).arg(sideGap)));
            else
                QCOMPARE(rightOf(fa), grid.pageRight());
            // Likewise, a field with nothing under it must reach the page bottom.
            if (downGap != INT_MAX)
                QVERIFY2(downGap >= 3 * gy && downGap <= 7 * gy,
                         qPrintable(QStringLiteral("field %1: gap below %2").arg(a + 1).arg(downGap)));
            else
                QCOMPARE(bottomOf(fa), grid.pageBottom());
        }
    }

    // A middle field sits between its neighbours with the same gap on both sides.
    void middleFieldKeepsEqualGaps_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("design");
        QTest::addColumn<QList<int>>("row");  // left, middle, right field
        // Each pair gives a design and three 1-based field numbers lying left, middle and right in
        // one row.
        const QList<std::pair<int, QList<int>>> rows = {
            {5, {1, 2, 3}},  {14, {1, 2, 3}}, {15, {2, 3, 4}}, {16, {1, 2, 3}},
            {17, {3, 4, 5}}, {18, {1, 2, 5}}, {24, {1, 2, 3}}, {25, {1, 2, 3}},
        };
        for (const QSize& size : kClientSizes) {
            for (const auto& [design, row] : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(design).arg(size.width()))) << size << design << row;
        }
    }
    void middleFieldKeepsEqualGaps()
    {
        QFETCH(QSize, client);
        QFETCH(int, design);
        QFETCH(QList<int>, row);
        const TPageDesignLayout layout = layoutPageDesign(client, design);
        const QRect a = layout.fields[row[0] - 1].field;
        const QRect m = layout.fields[row[1] - 1].field;
        const QRect c = layout.fields[row[2] - 1].field;
        // The gap from left to middle must equal the gap from middle to right, and the middle
        // field starts at the same height as the left one.
        QCOMPARE(m.left() - rightOf(a), c.left() - rightOf(m));
        QCOMPARE(m.top(), a.top());
    }

    void knownRectangles_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("design");
        QTest::addColumn<QList<QRect>>("fields");
        const QSize example(969, 728);
        // At 969 x 728 a single field takes the whole content area: left 5, top 55, width 959 and
        // height 670, the values pinned in gridValues.
        QTest::newRow("ONE_FIELD fills the page area") << example << 2 << QList<QRect>{{5, 55, 959, 670}};
        // Three columns: 5 + 310 = 315, then a 14-pixel gap to 329; 329 + 311 = 640, then 14 more
        // to 654; 654 + 310 = 964, the page's right edge. Top 91 leaves room for the descriptions,
        // and 91 + 634 = 725 is the page bottom.
        QTest::newRow("THREE_FIELDS_VERTICAL")
            << example << 5 << QList<QRect>{{5, 91, 310, 634}, {329, 91, 311, 634}, {654, 91, 310, 634}};
        // The right half starts at 101.5 grid steps, which goes to the even 102.
        QTest::newRow("THREE_FIELDS_BIG_RIGHT")
            << example << 8 << QList<QRect>{{5, 91, 470, 288}, {5, 433, 470, 292}, {494, 91, 470, 634}};
        QTest::newRow("FOUR_FIELDS_BIG_LEFT")
            << example << 13
            << QList<QRect>{{5, 91, 470, 634}, {489, 91, 475, 171}, {489, 317, 475, 171}, {489, 542, 475, 183}};
        QTest::newRow("FIVE_FIELDS_SQUARES_BIG_RIGHT")
            << example << 18
            << QList<QRect>{{5, 91, 310, 288}, {329, 91, 311, 288}, {5, 433, 310, 292}, {329, 433, 310, 292},
                            {654, 91, 310, 634}};
        QTest::newRow("FIVE_FIELDS_TWO_LEFT_TOP_BIG")
            << example << 20
            << QList<QRect>{{5, 91, 470, 404}, {489, 91, 475, 171}, {489, 317, 475, 171}, {5, 550, 470, 175},
                            {489, 550, 475, 175}};
        QTest::newRow("SEVEN_FIELDS_WEEK")
            << example << 24
            << QList<QRect>{{5, 91, 310, 288},  {329, 91, 311, 288},  {654, 91, 310, 288}, {5, 433, 310, 292},
                            {329, 433, 311, 292}, {654, 433, 310, 116}, {654, 604, 310, 121}};
        // At 640 x 480 there are three rows of three, and the last row is taller so that 358 + 120
        // = 478 reaches the page bottom.
        QTest::newRow("NINE_FIELDS_THREE_COLUMNS at 640 x 480")
            << QSize(640, 480) << 25
            << QList<QRect>{{3, 60, 205, 113},   {218, 60, 204, 113},  {432, 60, 205, 113},
                            {3, 209, 205, 113},  {218, 209, 204, 113}, {432, 209, 205, 113},
                            {3, 358, 205, 120},  {218, 358, 204, 120}, {432, 358, 205, 120}};
    }
    void knownRectangles()
    {
        QFETCH(QSize, client);
        QFETCH(int, design);
        QFETCH(QList<QRect>, fields);
        const TPageDesignLayout layout = layoutPageDesign(client, design);
        QList<QRect> actual;
        for (const TFieldPlacement& p : layout.fields)
            actual.append(p.field);
        QCOMPARE(actual, fields);
    }

    void onlyFixedDesignsPlaceFields_data()
    {
        QTest::addColumn<int>("design");
        // Undefined, freeform and any number outside the fixed range, negatives included, are not
        // fixed designs.
        QTest::newRow("undefined") << kPageDesignUndefined;
        QTest::newRow("freeform") << kPageDesignFreeform;
        QTest::newRow("above the last") << kPageDesignLast + 1;
        QTest::newRow("negative") << -1;
    }
    void onlyFixedDesignsPlaceFields()
    {
        QFETCH(int, design);
        const TPageGrid grid(QSize(969, 728));
        const TPageDesignLayout layout = layoutPageDesign(grid, design);
        QVERIFY(!isFixedPageDesign(design));
        // Such designs get no field placements, yet the title line is still placed from the grid.
        QVERIFY(layout.fields.isEmpty());
        QCOMPARE(layout.title, grid.titleRect());
        QVERIFY(!layout.copiesFirstDescriptionToTitle());
    }

    void pageWithoutAreaCollapses()
    {
        // Design 25 keeps its nine placements at zero size, and each one collapses to an empty
        // rectangle at the origin.
        const TPageDesignLayout layout = layoutPageDesign(QSize(0, 0), 25);
        QCOMPARE(layout.fields.size(), 9);
        for (const TFieldPlacement& p : layout.fields)
            QCOMPARE(p.field, QRect(0, 0, 0, 0));
    }

    void freeformRectanglesBecomePixels_data()
    {
        // Relative values are ten-thousandths of the container, so 1000 of 1000 px is 100 and 2500
        // of 800 px is 200.
        QTest::addColumn<QList<int>>("relative");
        QTest::addColumn<QRect>("expected");
        // Container 1000 x 800: a twentieth is 50 x 40.
        QTest::newRow("plain") << QList<int>{1000, 2500, 5000, 5000} << QRect(100, 200, 500, 400);
        // Zero width and height are raised to the minimum of a twentieth of the container.
        QTest::newRow("width 0 gets the minimum") << QList<int>{0, 0, 0, 0} << QRect(0, 0, 50, 40);
        // x 9900 is 990, and width 500 would be 50, but the rectangle is cut at the container's
        // right edge, leaving 10; height 1000 of 800 is 80.
        QTest::newRow("cut at the right edge") << QList<int>{9900, 0, 500, 1000} << QRect(990, 0, 10, 80);
        // Sizes above 10000 are capped at the full container.
        QTest::newRow("above 10000 is the full size") << QList<int>{0, 0, 20000, 10001} << QRect(0, 0, 1000, 800);
        // 5 ten-thousandths give 0.5 px in x, which rounds to the even 0, and 0.4 px in y, which
        // is also 0.
        QTest::newRow("halves to even") << QList<int>{5, 5, 5000, 5000} << QRect(0, 0, 500, 400);
    }
    void freeformRectanglesBecomePixels()
    {
        QFETCH(QList<int>, relative);
        QFETCH(QRect, expected);
        QCOMPARE(toAbsoluteRect(relative[0], relative[1], relative[2], relative[3], QSize(1000, 800)), expected);
    }
};

QTEST_GUILESS_MAIN(PageDesignsTest)
#include "PageDesignsTest.moc"

/*
 * Exercises the freeform page geometry on fixed notebook sizes. The tests cover grid minimums, the
 * hit zones of a shape, the shape built around a field, drag limits taken from neighbours, single
 * drag steps and grid fitting on release. They also cover the free-space scan for a new field,
 * split, delete and description toggling, the four neighbour searches and conversion to 1/10000 of
 * the notebook. Most tests build a TFreeformLayout from rectangles or a page design, then call
 * press, drag and release in that order before split, delete or toggle. faultOf states the rules
 * every layout must keep and is checked after each step, including a 3000-step random run.
 */
#include "TestSeed.h"
#include "pages/FreeformGeometry.h"
#include "pages/PageDesigns.h"

#include <QRandomGenerator>
#include <QTest>

// Figures on the 969 x 728 notebook: gridX 4.845, gridY 3.64, pageLeft 5,
// contentTop 55, contentWidth 959, contentHeight 670, pageRight 964,
// pageBottom 725, descriptionOffset 40, descriptionHeight 33.

namespace {

// The notebook size behind the figures above; gridX and gridY are its width and height divided by
// 200.
const QSize kNotebook(969, 728);

// Builds a shown field whose description rectangle is always the grid's slot above the field, even
// when the description is hidden; the shape is left for the layout to compute, and the tests read
// it back from there.
TFreeformField shownField(const QRect& field, bool descriptionShown, const TPageGrid& grid)
{
    TFreeformField f;
    f.shown = true;
    f.descriptionShown = descriptionShown;
    f.field = field;
    f.description = grid.descriptionRectAbove(field);
    return f;
}

// Wraps the fields in a layout on the grid, using the grid's own title rectangle.
TFreeformLayout layoutOf(const QList<TFreeformField>& fields, const TPageGrid& grid)
{
    return TFreeformLayout(grid, grid.titleRect(), true, fields);
}

// Turns every placement of a numbered page design into a shown field, keeping each placement's
// description flag.
TFreeformLayout layoutOfDesign(int design, const TPageGrid& grid)
{
    QList<TFreeformField> fields;
    for (const TFieldPlacement& p : layoutPageDesign(grid, design).fields)
        fields.append(shownField(p.field, p.descriptionShown, grid));
    return layoutOf(fields, grid);
}

// Turns rectangles into visible field boxes numbered from 1; the neighbour functions take and
// return list indices, so with no title box an index is the field number less one.
QList<TPageBox> boxesOf(const QList<QRect>& rects)
{
    QList<TPageBox> boxes;
    for (int i = 0; i < rects.size(); ++i)
        boxes.append({TBoxKind::Field, i + 1, rects[i], true});
    return boxes;
}

// What a user may never see: a field outside the field area, a shape under the
// minimum, or a shape that does not enclose its field once the mouse is up.
QString faultOf(const TFreeformLayout& layout)
{
    const TPageGrid& g = layout.grid();
    // Shown fields are counted so that a layout with none is itself a fault.
    int shown = 0;
    for (int k = 1; k <= layout.fieldCount(); ++k) {
        const TFreeformField& f = layout.field(k);
        // Hidden fields are not checked.
        if (!f.shown)
            continue;
        ++shown;
        // The checks run in order, and the first failure returns at once, prefixed by the field's
        // number and geometry.
        const QString name = QStringLiteral("field %1 %2,%3 %4x%5")
                                 .arg(k)
                                 .arg(f.field.x())
                                 .arg(f.field.y())
                                 .arg(f.field.width())
                                 .arg(f.field.height());
        // rightOf and bottomOf give x + width and y + height: a shape at 0 that is 310 wide has
        // rightOf 310. One pixel of slack is allowed on each side of the field area.
        if (f.field.x() < g.pageLeft() - 1 || rightOf(f.field) > g.pageRight() + 1 || f.field.y() < g.contentTop() - 1
            || bottomOf(f.field) > g.pageBottom() + 1)
            return name + " lies outside the field area";
        // A description line may not start above the bottom of the title line.
        if (f.descriptionShown && f.description.y() < g.titleTop() + g.titleHeight())
            return name + ": description line over the title line";
        if (f.shape.width() < layout.minWidth() || f.shape.height() < layout.minHeight())
            return name + " has a shape under the minimum";
        // While a drag is in progress the shape may run ahead of the field, so the exact enclosure
        // is required only once the mouse is up.
        if (!layout.dragging() && f.shape != shapeAroundField(f.field, f.descriptionShown, g))
            return name + ": shape does not enclose it";
        if (f.field.width() <= 0 || f.field.height() <= 0)
            return name + " is empty";
    }
    if (shown == 0)
        return QStringLiteral("no field left");
    // An empty string means every shown field passed.
    return QString();
}

}  // namespace

class FreeformGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimumFieldSizes()
    {
        const TPageGrid grid(kNotebook);
        // 111 and 76 are the minimum shape sizes that dragSteps passes to dragShape and at which
        // the below-minimum rows end.
        QCOMPARE(minFieldWidth(grid), 111);
        QCOMPARE(minFieldHeight(grid), 76);
        // A collapsed notebook gives the snap rules' smallest values, no crash.
        const TPageGrid none(QSize(0, 0));
        QVERIFY(minFieldWidth(none) >= 0);
    }

    void hitZones_data()
    {
        // Zones run clockwise from 1, the top-left corner, to 8, the left edge; 9 is the inside,
        // which moves the shape, and 0 is a miss.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("zone");
        // Shape 200 x 150.
        QTest::newRow("top-left corner") << QPoint(0, 0) << 1;
        QTest::newRow("top-left, 20 in") << QPoint(20, 20) << 1;
        QTest::newRow("top edge") << QPoint(21, 0) << 2;
        QTest::newRow("top edge, 20 below") << QPoint(100, 20) << 2;
        QTest::newRow("top-right corner") << QPoint(200, 0) << 3;
        // The left and top bands reach 20 pixels in and the bottom band 20 up (130 of 150), while
        // the right band reaches 25 (175 of 200).
        QTest::newRow("right edge, 25 in") << QPoint(175, 75) << 4;
        QTest::newRow("right edge, 26 in is inside") << QPoint(174, 75) << 9;
        QTest::newRow("left edge, 20 in") << QPoint(20, 75) << 8;
        QTest::newRow("left edge, 21 in is inside") << QPoint(21, 75) << 9;
        QTest::newRow("bottom-right corner") << QPoint(190, 140) << 5;
        QTest::newRow("bottom edge") << QPoint(100, 130) << 6;
        QTest::newRow("above the bottom edge") << QPoint(100, 129) << 9;
        QTest::newRow("bottom-left corner") << QPoint(5, 150) << 7;
        QTest::newRow("middle") << QPoint(100, 75) << 9;
        QTest::newRow("outside above") << QPoint(100, -21) << 0;
        QTest::newRow("outside right") << QPoint(230, 75) << 0;
    }
    void hitZones()
    {
        QFETCH(QPoint, at);
        QFETCH(int, zone);
        QCOMPARE(hitZoneOfShape(at, QSize(200, 150)), zone);
    }

    void shapeEnclosesFieldAndDescription()
    {
        const TPageGrid grid(kNotebook);
        const QRect field(5, 95, 300, 200);
        // With a description the shape starts 5 above the description line (95 - 40 - 5 = 50) and
        // ends 5 below the field (295 + 5 = 300, height 250); across, 5 - 5 = 0 and 300 + 10 =
        // 310.
        QCOMPARE(shapeAroundField(field, true, grid), QRect(0, 50, 310, 250));
        // Without a description the top is 95 - 5 = 90 and the height 200 + 10 = 210.
        QCOMPARE(shapeAroundField(field, false, grid), QRect(0, 90, 310, 210));
    }

    void dragLimitsOnAnEmptyPage()
    {
        const TPageGrid grid(kNotebook);
        // Limits list left, top, right and bottom, the order the edge tests below confirm; a lone
        // title box leaves only the bounds of the field area.
        const QList<TPageBox> boxes{{TBoxKind::Title, 0, grid.titleRect(), true}};
        // The title line above is no field: the limit is the first row.
        QCOMPARE(computeDragLimits(grid, boxes, QRect(0, 50, 310, 250), 1, true), (TDragLimits{0, 46, 969, 730}));
        // Without a description line to fit above the field, the top limit is 53 instead of 46.
        QCOMPARE(computeDragLimits(grid, boxes, QRect(0, 90, 310, 210), 1, false), (TDragLimits{0, 53, 969, 730}));
    }

    void dragLimitsKeepThreeGridStepsFromNeighbours()
    {
        const TPageGrid grid(kNotebook);
        // Selected field 1 in the middle; 2 left, 3 right, 4 above, 5 below.
        const QList<QRect> rects{QRect(300, 300, 200, 100), QRect(5, 300, 200, 100), QRect(700, 300, 200, 100),
                                 QRect(300, 95, 200, 100), QRect(300, 600, 200, 100)};
        // The shape is 5 pixels larger than the field on every side.
        const QRect shape = shapeAroundField(rects[0], false, grid);
        const TDragLimits limits = computeDragLimits(grid, boxesOf(rects), shape, 1, false);
        // The left neighbour ends at 5 + 200 = 205. Three grid steps across are 15 pixels (3 x
        // 4.845 rounded), and the shape sticks out 5 past its field, so the shape's left edge may
        // go to 215.
        QCOMPARE(limits.left, 205 + 15 - 5);
        QCOMPARE(limits.right, 700 - 15 + 5);
        // Down the page three steps are 11 pixels (3 x 3.64 rounded): field 4 ends at 195, so the
        // shape's top may go to 201.
        QCOMPARE(limits.top, 195 + 11 - 5);
        QCOMPARE(limits.bottom, 600 - 11 + 5);
    }

    void rightEdgeStopsBeforeTheNeighbour()
    {
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOf({shownField(QRect(5, 95, 300, 200), true, grid),
                                           shownField(QRect(500, 95, 300, 200), true, grid)},
                                          grid);
        QCOMPARE(layout.field(1).shape, QRect(0, 50, 310, 250));
        // Press points are in shape coordinates: (305, 120) is 5 from the right of the 310-wide
        // shape, at mid-height, so it grabs the right edge (zone 4).
        QCOMPARE(layout.press(1, QPoint(305, 120)), 4);
        // Field 2 starts at 500: 500 - 15 + 5 = 490.
        QCOMPARE(layout.dragLimits().right, 500 - 15 + 5);
        // A fast jump past the limit leaves the edge where it was.
        layout.drag(200, 0);
        // A single drag of 200 would put the edge at 510, past 490, so the whole step is refused
        // rather than cut to the limit.
        QCOMPARE(rightOf(layout.field(1).shape), 310);
        // Small steps go up to the last pixel inside the limit, and no further.
        for (int i = 0; i < 40; ++i)
            layout.drag(5, 0);
        // Forty steps of 5 from 310 stop at 485. The next step would land exactly on 490, and
        // landing on the limit is refused too, so the right edge never gets past 489.
        QCOMPARE(rightOf(layout.field(1).shape), 485);
        layout.drag(4, 0);
        QCOMPARE(rightOf(layout.field(1).shape), 489);
        layout.drag(1, 0);
        QCOMPARE(rightOf(layout.field(1).shape), 489);
        // On release the field is fitted to the grid inside the shape; its right edge comes out at
        // 485, 15 short of field 2.
        layout.release();
        // Three grid steps (15 pixels) stay between the two fields.
        QCOMPARE(rightOf(layout.field(1).field), 485);
        QCOMPARE(layout.field(2).field.x() - rightOf(layout.field(1).field), 15);
        QVERIFY2(faultOf(layout).isEmpty(), qPrintable(faultOf(layout)));
    }

    void dragSteps_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QRect>("shape");  // the shape after the step
        QTest::addColumn<bool>("shrankX");
        QTest::addColumn<bool>("shrankY");
        const TDragLimits limits{0, 46, 969, 730};
        Q_UNUSED(limits);
        // Start: shape (100, 100) to (400, 300).
        QTest::newRow("top-left in") << 1 << 10 << 20 << QRect(110, 120, 290, 180) << true << true;
        // Only the coordinate a handle owns is used: the top handle ignores dx, and the right
        // handle ignores the 99 of dy.
        QTest::newRow("top up") << 2 << 50 << -10 << QRect(100, 90, 300, 210) << false << false;
        QTest::newRow("top-right out") << 3 << 30 << -30 << QRect(100, 70, 330, 230) << false << false;
        QTest::newRow("right in") << 4 << -40 << 99 << QRect(100, 100, 260, 200) << true << false;
        QTest::newRow("bottom-right in") << 5 << -10 << -10 << QRect(100, 100, 290, 190) << true << true;
        QTest::newRow("bottom down") << 6 << 0 << 40 << QRect(100, 100, 300, 240) << false << false;
        QTest::newRow("bottom-left out") << 7 << -20 << 20 << QRect(80, 100, 320, 220) << false << false;
        QTest::newRow("left in") << 8 << 20 << 0 << QRect(120, 100, 280, 200) << true << false;
        QTest::newRow("move") << 9 << 25 << -25 << QRect(125, 75, 300, 200) << false << false;
        // The left edge would pass 400 - 111 = 289, so it is set there with the width at the
        // minimum; the other below-minimum rows stop likewise at 300 - 76 = 224 and 100 + 76 =
        // 176.
        QTest::newRow("left below the minimum") << 8 << 250 << 0 << QRect(289, 100, 111, 200) << true << false;
        QTest::newRow("right below the minimum") << 4 << -250 << 0 << QRect(100, 100, 111, 200) << true << false;
        QTest::newRow("top below the minimum") << 2 << 0 << 190 << QRect(100, 224, 300, 76) << false << true;
        QTest::newRow("bottom below the minimum") << 6 << 0 << -190 << QRect(100, 100, 300, 76) << false << true;
        // Top 100 - 60 = 40 would pass the top limit 46, so the edge stays where it was instead of
        // stopping on the limit.
        QTest::newRow("top past its limit stays") << 2 << 0 << -60 << QRect(100, 100, 300, 200) << false << false;
        // Moving by -100 would put the left edge exactly on its limit 0, which is refused like a
        // step past it.
        QTest::newRow("move past the left limit stays") << 9 << -100 << 0 << QRect(100, 100, 300, 200) << false
                                                        << false;
        // A move is checked per axis: the refused horizontal part does not stop the vertical 10.
        QTest::newRow("move: each direction alone") << 9 << -100 << 10 << QRect(100, 110, 300, 200) << false << false;
    }
    void dragSteps()
    {
        QFETCH(int, zone);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QRect, shape);
        QFETCH(bool, shrankX);
        QFETCH(bool, shrankY);
        const TDragLimits limits{0, 46, 969, 730};
        // Every row starts from edges 100, 100, 400, 300 (left, top, right, bottom), with the
        // empty-page limits and minimums of 111 x 76; the two flags report whether width or height
        // got smaller.
        const TDragStep step = dragShape(TEdges{100, 100, 400, 300}, zone, dx, dy, limits, 111, 76);
        QCOMPARE(step.shape.rect(), shape);
        QCOMPARE(step.shrankHorizontally, shrankX);
        QCOMPARE(step.shrankVertically, shrankY);
    }

    void edgeAlreadyBeyondItsLimitIsPutOnIt()
    {
        // An edge that already lies past its limit is put on the limit, unlike a step from inside,
        // which is refused.
        const TDragLimits limits{0, 46, 969, 730};
        // Left edge at -3 (beyond 0), dragged further out: set to the limit.
        QCOMPARE(dragShape(TEdges{-3, 100, 300, 300}, 8, -5, 0, limits, 111, 76).shape.left, 0);
        // Moving a shape that sticks out at the bottom pulls the bottom edge back.
        QCOMPARE(dragShape(TEdges{100, 100, 400, 735}, 9, 0, 0, limits, 111, 76).shape.bottom, 730);
    }

    void leftHandleBelowTheMinimumGivesRightMinusMinimum()
    {
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOf({shownField(QRect(5, 95, 300, 200), true, grid)}, grid);
        // (2, 120) lies in the left band of the shape spanning 0..310: zone 8.
        QCOMPARE(layout.press(1, QPoint(2, 120)), 8);
        layout.drag(250, 0);
        // Dragging 250 right would take the left edge to 250, past 310 - 111 = 199, so it is set
        // to 199 with the minimum width of 111.
        QCOMPARE(layout.field(1).shape.x(), 310 - 111);
        QCOMPARE(layout.field(1).shape.width(), 111);
        layout.release();
        QVERIFY2(faultOf(layout).isEmpty(), qPrintable(faultOf(layout)));
    }

    void fieldFollowsAShrinkAtOnceAndGrowthOnRelease()
    {
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOf({shownField(QRect(5, 95, 300, 200), true, grid)}, grid);
        // (305, 245) is near both the right and the bottom of the 310 x 250 shape: zone 5.
        QCOMPARE(layout.press(1, QPoint(305, 245)), 5);
        layout.drag(-50, -40);
        // Shape 0,50 .. 260,260: the field is inside it already while the button is down.
        QCOMPARE(layout.field(1).field, QRect(5, 95, 252, 160));
        // The description follows the field's new width at once, still 40 above the field.
        QCOMPARE(layout.field(1).description, QRect(5, 55, 252, 33));
        layout.drag(150, 100);
        QCOMPARE(layout.field(1).field, QRect(5, 95, 252, 160));  // growth waits for the release
        layout.release();
        // Shape 0,50 .. 410,360 on the grid: width snap(400) = 402, height snap(260) = 258.
        QCOMPARE(layout.field(1).field, QRect(5, 95, 402, 258));
        // The shape is rebuilt around the fitted field: 402 + 10 wide and 258 + 40 + 10 high.
        QCOMPARE(layout.field(1).shape, QRect(0, 50, 412, 308));
        QCOMPARE(layout.field(1).description, QRect(5, 55, 402, 33));
    }

    void releaseFitsToTheGrid()
    {
        const TPageGrid grid(kNotebook);
        // The third argument carries a 33-pixel description height, matching descriptionHeight.
        const TFieldFit with = fitToGrid(grid, QRect(3, 61, 300, 200), QRect(0, 0, 10, 33), true);
        // left snap(8) = 10, width snap(290) = 291; caption top snap(66) = 66,
        // field height snap(200 - 40 - 10) = 149.
        QCOMPARE(with.description, QRect(10, 66, 291, 33));
        QCOMPARE(with.field, QRect(10, 106, 291, 149));
        // The shape is rebuilt around the fitted parts: 10 - 5 = 5, 291 + 10 = 301, caption top 66
        // - 5 = 61, and field bottom 106 + 149 + 5 = 260, so it is 199 high.
        QCOMPARE(with.shape, QRect(5, 61, 301, 199));
        const TFieldFit without = fitToGrid(grid, QRect(3, 61, 300, 200), QRect(0, 0, 10, 33), false);
        // Without a description the field takes the caption's place at 66 and ends at the same
        // 255, so the shape is the same.
        QCOMPARE(without.field, QRect(10, 66, 291, 189));
        QCOMPARE(without.shape, QRect(5, 61, 301, 199));
    }

    void freePoints_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("free");
        // Shape (100, 100, 200, 100).
        QTest::newRow("inside") << 150.0 << 150.0 << false;
        // A point within 5 of the left or top edge counts as free, and the right and bottom edges
        // themselves are free: 299.4 is taken, while 300 and y 200 are free.
        QTest::newRow("within 5 of the left edge") << 104.0 << 150.0 << true;
        QTest::newRow("6 right of the left edge") << 106.0 << 150.0 << false;
        QTest::newRow("within 5 of the top edge") << 150.0 << 104.6 << true;
        QTest::newRow("on the right edge") << 300.0 << 150.0 << true;
        QTest::newRow("just inside the right edge") << 299.4 << 150.0 << false;
        QTest::newRow("below") << 150.0 << 200.0 << true;
        QTest::newRow("outside the page") << 2000.0 << -50.0 << true;
    }
    void freePoints()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, free);
        // isFreeSpaceAtPoint takes y before x.
        QCOMPARE(isFreeSpaceAtPoint({QRect(100, 100, 200, 100)}, y, x), free);
    }

    void insertTakesTheFirstFreePlaceInReadingOrder()
    {
        const TPageGrid grid(kNotebook);
        // Two fields of the FOUR_FIELDS_SQUARES top row taken, the bottom row free.
        TFreeformLayout layout = layoutOfDesign(11, grid);
        int deleted = 0;
        // press alone selects field 3 for deleteSelected; no release is needed.
        layout.press(3, QPoint(100, 100));
        QCOMPARE(layout.deleteSelected(deleted), TFreeformOutcome::Done);
        const QRect freed = layout.field(3).field;
        int number = 0;
        // insertField reports the number it used through its argument.
        QCOMPARE(layout.insertField(number), TFreeformOutcome::Done);
        // The highest-numbered hidden field is 3, the one just deleted.
        QCOMPARE(number, 3);
        const TFreeformField& added = layout.field(3);
        QVERIFY(added.shown);
        QVERIFY(added.descriptionShown);
        // The new field has the minimum width, and the minimum height less the 40-pixel
        // description offset, since its description is shown.
        QCOMPARE(added.field.size(), QSize(111, 76 - 40));
        QVERIFY2(freed.contains(added.field), "the new field sits where field 3 was");
        // The scan runs in reading order, so the first free place found starts at the left of the
        // field area.
        QCOMPARE(added.field.x(), grid.pageLeft());
        QCOMPARE(added.shape, shapeAroundField(added.field, true, grid));
        // Insertion clears the selection, so split is no longer offered.
        QVERIFY(!layout.splitActive());
        QCOMPARE(layout.selected(), 0);
        QVERIFY2(faultOf(layout).isEmpty(), qPrintable(faultOf(layout)));
    }

    void insertOnAFullPageChangesNothing()
    {
        const TPageGrid grid(kNotebook);
        // Design 2 is a single field, and the page has no room for another.
        TFreeformLayout layout = layoutOfDesign(2, grid);
        const QList<TFreeformField> before = layout.fields();
        int number = -1;
        QCOMPARE(layout.insertField(number), TFreeformOutcome::NoSpace);
        // number went in as -1 and comes out as 0 on NoSpace.
        QCOMPARE(number, 0);
        QCOMPARE(layout.fieldCount(), before.size());
        QCOMPARE(layout.field(1).field, before[0].field);
    }

    void newFieldNeverLiesPastTheFieldArea()
    {
        const TPageGrid grid(kNotebook);
        // The free strip at the right is narrower than a field needs: the scan
        // finds free points there, but the field would reach past pageRight.
        QCOMPARE(findPlaceForNewField(grid, {QRect(0, 50, 846, 690)}), QRect());
        // The same at the bottom.
        QCOMPARE(findPlaceForNewField(grid, {QRect(0, 50, 975, 600)}), QRect());
        // With room enough, the field is placed and inside.
        const QRect placed = findPlaceForNewField(grid, {QRect(0, 50, 700, 690)});
        // The placed field ends at or before pageRight and starts past the occupied 700 pixels.
        QVERIFY(!placed.isEmpty());
        QVERIFY(rightOf(placed) <= grid.pageRight());
        QVERIFY(placed.x() >= 700);
    }

    void splits_data()
    {
        QTest::addColumn<QRect>("field");
        QTest::addColumn<bool>("description");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QRect>("kept");
        // Rows case: 601 / 2 - 3 x 3.64 / 2 = 295.04 gives 295, and the new field starts at 55 +
        // 295 + 11 = 361.
        QTest::addColumn<QRect>("added");
        // Fields on the grid already, so that selecting them changes nothing.
        // Rows: new height round(h / 2 - 3gy / 2) (less half the caption with
        // one), the new field 3 grid steps (11 pixels) below.
        QTest::newRow("tall narrow: top and bottom")
            << QRect(5, 55, 150, 601) << false << int(TFreeformOutcome::Done) << QRect(5, 55, 150, 295)
            << QRect(5, 361, 150, 295);
        // With a description: 561 / 2 - 5.46 - 20 = 255.04 gives 255. The kept field ends at 350,
        // the new description line starts 11 below it at 361, and the new field starts 40 lower at
        // 401.
        QTest::newRow("tall narrow with description")
            << QRect(5, 95, 150, 561) << true << int(TFreeformOutcome::Done) << QRect(5, 95, 150, 255)
            << QRect(5, 401, 150, 255);
        // Columns: new width round(w / 2) - round(3gx / 2), 15 pixels apart.
        QTest::newRow("wide flat: left and right")
            << QRect(5, 55, 901, 98) << false << int(TFreeformOutcome::Done) << QRect(5, 55, 443, 98)
            << QRect(463, 55, 443, 98);
        // Columns: 5 + 443 + 15 puts the second half at 463, and 5 + 119 + 15 puts it at 139.
        // TooSmall keeps the field as it was and adds none.
        QTest::newRow("under twice the minimum both ways")
            << QRect(5, 95, 199, 98) << true << int(TFreeformOutcome::TooSmall) << QRect(5, 95, 199, 98) << QRect();
        // The proportions ask for rows, but halves of 109 pixels are under the
        // minimum height: the field is split into columns instead.
        QTest::newRow("rows too low, columns fit")
            << QRect(5, 55, 252, 109) << false << int(TFreeformOutcome::Done) << QRect(5, 55, 119, 109)
            << QRect(139, 55, 119, 109);
    }
    void splits()
    {
        QFETCH(QRect, field);
        QFETCH(bool, description);
        QFETCH(int, outcome);
        QFETCH(QRect, kept);
        QFETCH(QRect, added);
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOf({shownField(field, description, grid)}, grid);
        const QRect shape = layout.field(1).shape;
        // Pressing the centre of the shape is zone 9; after the release the field stays selected
        // and split is offered.
        QCOMPARE(layout.press(1, QPoint(shape.width() / 2, shape.height() / 2)), 9);
        layout.release();
        QVERIFY(layout.splitActive());
        int number = 0;
        QCOMPARE(int(layout.splitSelected(number)), outcome);
        QCOMPARE(layout.field(1).field, kept);
        // A refused split must not add a field.
        if (outcome != int(TFreeformOutcome::Done)) {
            QCOMPARE(layout.fieldCount(), 1);
            return;
        }
        // The new field gets the next number, 2, and the same description flag as the kept one.
        QCOMPARE(number, 2);
        QCOMPARE(layout.field(2).field, added);
        QCOMPARE(layout.field(2).descriptionShown, description);
        QCOMPARE(layout.field(1).shape, shapeAroundField(kept, description, grid));
        // A split clears the selection.
        QCOMPARE(layout.selected(), 0);
        QVERIFY2(faultOf(layout).isEmpty(), qPrintable(faultOf(layout)));
    }

    void deleteNeedsTwoShapes()
    {
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOfDesign(2, grid);
        // Design 2 has one field; deleting it would leave none, so delete is not offered and is
        // refused.
        layout.press(1, QPoint(100, 100));
        layout.release();
        QVERIFY(!layout.deleteActive());
        int number = 0;
        QCOMPARE(layout.deleteSelected(number), TFreeformOutcome::NotPossible);
        QVERIFY(layout.field(1).shown);

        TFreeformLayout two = layoutOfDesign(4, grid);
        // Deleting field 2 of design 4 hides it; afterwards only insert is offered.
        two.press(2, QPoint(100, 100));
        two.release();
        QVERIFY(two.deleteActive());
        QCOMPARE(two.deleteSelected(number), TFreeformOutcome::Done);
        QCOMPARE(number, 2);
        QVERIFY(!two.field(2).shown);
        QVERIFY(two.insertActive());
        QVERIFY(!two.deleteActive() && !two.splitActive() && !two.toggleActive());
    }

    void toggleMovesTheFieldTopNotTheShape()
    {
        const TPageGrid grid(kNotebook);
        TFreeformLayout layout = layoutOf({shownField(QRect(5, 95, 300, 200), true, grid)}, grid);
        const QRect shape = layout.field(1).shape;
        layout.press(1, QPoint(100, 100));
        layout.release();
        // Hiding the description hands its 40 pixels to the field: top 95 - 40 = 55 and height 200
        // + 40 = 240, with the shape unchanged.
        layout.toggleDescription();
        QVERIFY(!layout.field(1).descriptionShown);
        QCOMPARE(layout.field(1).field, QRect(5, 55, 300, 240));
        QCOMPARE(layout.field(1).shape, shape);
        // Showing the description again takes the 40 pixels back.
        layout.toggleDescription();
        QVERIFY(layout.field(1).descriptionShown);
        QCOMPARE(layout.field(1).field, QRect(5, 95, 300, 200));
        QCOMPARE(layout.field(1).description, QRect(5, 55, 300, 33));
    }

    // Left and width snap one by one, and two halves of a split with their gap
    // may be a pixel or two more than the whole: at the edge of the field area
    // neither takes a field past it.
    void roundingNeverTakesAFieldPastTheFieldArea()
    {
        const TPageGrid wide(QSize(1600, 1000));
        TFreeformLayout shrunk = layoutOf({shownField(QRect(1080, 125, 512, 165), true, wide)}, wide);
        QCOMPARE(rightOf(shrunk.field(1).field), wide.pageRight());
        // (0, 100) lies in the left band: zone 8.
        QCOMPARE(shrunk.press(1, QPoint(0, 100)), 8);
        shrunk.drag(4, 0);
        QVERIFY(shrunk.field(1).field.x() > 1080);
        // A 4-pixel shrink from the left moves and snaps the left edge, yet the rounded width must
        // not push the right edge past pageRight.
        QCOMPARE(rightOf(shrunk.field(1).field), wide.pageRight());
        shrunk.release();
        QVERIFY2(faultOf(shrunk).isEmpty(), qPrintable(faultOf(shrunk)));

        const TPageGrid flat(QSize(1384, 696));
        TFreeformLayout split = layoutOf({shownField(QRect(14, 108, 1363, 70), false, flat)}, flat);
        QCOMPARE(rightOf(split.field(1).field), flat.pageRight());
        const QRect shape = split.field(1).shape;
        // The field spans the 1384-wide notebook; its two halves with their gap may round to more
        // than the whole.
        QCOMPARE(split.press(1, QPoint(shape.width() / 2, shape.height() / 2)), 9);
        split.release();
        int number = 0;
        QCOMPARE(split.splitSelected(number), TFreeformOutcome::Done);
        QCOMPARE(split.field(number).field.x(), 707);
        // The second half starts at 707 and must end exactly on pageRight.
        QCOMPARE(rightOf(split.field(number).field), flat.pageRight());
        QVERIFY2(faultOf(split).isEmpty(), qPrintable(faultOf(split)));
    }

    // A page stretches every freeform field to a twentieth of the notebook. The
    // mode makes none lower, or the field would grow into its neighbour or past
    // the field area once the arrangement is kept.
    void noFieldLowerThanThePageShowsIt()
    {
        const TPageGrid grid(QSize(940, 676));
        // A twentieth of 676 is 33.8, which gives 34.
        const int smallest = smallestFieldSize(grid).height();
        QCOMPARE(smallest, 34);

        TFreeformLayout pushed = layoutOf({shownField(QRect(5, 300, 300, 200), true, grid)}, grid);
        // Pressing on the shape's bottom line grabs the bottom edge (zone 6); dragging it up 300
        // stops at the minimum, and the released field must still be at least 34 high.
        QCOMPARE(pushed.press(1, QPoint(100, pushed.field(1).shape.height())), 6);
        pushed.drag(0, -300);
        pushed.release();
        QVERIFY2(pushed.field(1).field.height() >= smallest, qPrintable(faultOf(pushed)));

        // The lowest field without a description line, at the bottom of the
        // field area, gets one: it keeps its height and stays inside.
        const int low = grid.snapToGridY(minFieldHeight(grid) - 2 * kShapeMargin);
        TFreeformLayout toggled =
            layoutOf({shownField(QRect(5, grid.pageBottom() - low, 300, low), false, grid)}, grid);
        // (100, 30) lies inside the shape: zone 9.
        QCOMPARE(toggled.press(1, QPoint(100, 30)), 9);
        toggled.release();
        toggled.toggleDescription();
        QVERIFY(toggled.field(1).descriptionShown);
        QVERIFY(toggled.field(1).field.height() >= smallest);
        // The description line must sit in the grid's slot directly above the field.
        QCOMPARE(toggled.field(1).description, grid.descriptionRectAbove(toggled.field(1).field));
        QVERIFY2(faultOf(toggled).isEmpty(), qPrintable(faultOf(toggled)));
    }

    void neighboursInTheFourDirections()
    {
        //   title
        //   [1 ]   [2 ]
        //   [3        ]
        const QList<TPageBox> boxes{{TBoxKind::Title, 0, QRect(5, 4, 959, 36), true},
                                    {TBoxKind::Field, 1, QRect(5, 100, 300, 200), true},
                                    {TBoxKind::Field, 2, QRect(400, 100, 300, 200), true},
                                    {TBoxKind::Field, 3, QRect(5, 400, 695, 200), true},
                                    {TBoxKind::Field, 4, QRect(800, 400, 100, 100), false}};
        // The results are list indices: 0 is the title box, and -1 means nothing lies in that
        // direction.
        QCOMPARE(getUpperFolivoElement(boxes, 1), 0);
        QCOMPARE(getLowerFolivoElement(boxes, 1), 3);
        QCOMPARE(getRightFolivoElement(boxes, 1), 2);
        QCOMPARE(getLeftFolivoElement(boxes, 2), 1);
        QCOMPARE(getLeftFolivoElement(boxes, 1), -1);
        // The title box has nothing above it.
        QCOMPARE(getUpperFolivoElement(boxes, 0), -1);
        // Both fields above 3 end at the same height; field 1 is the first found.
        QCOMPARE(getUpperFolivoElement(boxes, 3), 1);
        // A hidden element is no neighbour.
        QCOMPARE(getRightFolivoElement(boxes, 3), -1);
    }

    void neighbourTies_data()
    {
        QTest::addColumn<QList<QRect>>("above");
        QTest::addColumn<int>("expected");  // index into above
        // The element is (100, 300, 200, 50): span 100..300, centre 200.
        const QRect nearLeft(0, 200, 120, 50);      // centre 60
        const QRect farRight(250, 200, 200, 50);    // centre 350
        const QRect covering(50, 200, 400, 50);     // covers 100..300
        // Both candidates end 50 above the element, so the closer centre decides: 200 - 60 = 140
        // beats 350 - 200 = 150, in either order.
        QTest::newRow("closer centre first") << QList<QRect>{nearLeft, farRight} << 0;
        QTest::newRow("closer centre second") << QList<QRect>{farRight, nearLeft} << 1;
        // A box covering the element's whole 100..300 span wins an equal-distance tie against one
        // that only overlaps it, whichever comes first.
        QTest::newRow("covering one challenges") << QList<QRect>{nearLeft, covering} << 1;
        QTest::newRow("covering one holds") << QList<QRect>{covering, nearLeft} << 0;
        // The small box ends at 260, 40 above the element against the covering box's 50, so
        // distance is weighed before the tie rules.
        QTest::newRow("the nearest wins over a tie") << QList<QRect>{covering, QRect(250, 210, 20, 50)} << 1;
    }
    void neighbourTies()
    {
        QFETCH(QList<QRect>, above);
        QFETCH(int, expected);
        QList<QRect> rects = above;
        rects.append(QRect(100, 300, 200, 50));
        // The element is appended last, so its index is size - 1 and the indices in above stay as
        // they are.
        QCOMPARE(getUpperFolivoElement(boxesOf(rects), int(rects.size()) - 1), expected);
    }

    void shapeNeighboursWidenTheSpanAndSkipTheSelectedField()
    {
        const TPageGrid grid(kNotebook);
        // Widening: round(2 x 4.845) - 5 = 5 across, round(2 x 3.64) - 5 = 2 along.
        const QList<TPageBox> boxes{{TBoxKind::Field, 2, QRect(300, 200, 95, 40), true},
                                    {TBoxKind::Description, 1, QRect(405, 262, 90, 33), true},
                                    {TBoxKind::Field, 1, QRect(405, 302, 90, 40), true},
                                    {TBoxKind::Field, 3, QRect(200, 300, 100, 100), true},
                                    {TBoxKind::Field, 4, QRect(200, 403, 100, 100), true}};
        // Indices: 0 is field 2, 1 and 2 are field 1's description line and field, 3 and 4 are
        // fields 3 and 4; the shape is field 1's shape.
        const QRect shape(400, 257, 100, 90);
        // Field 2 ends at 395; widened by 5 it reaches the shape at 400, so it is the upper
        // neighbour.
        QCOMPARE(getUpperFolivoElementByShape(boxes, shape, 1, grid), 0);
        // Field 3 overlaps the shape's rows 257..347 and ends at 300, left of 400.
        QCOMPARE(getLeftFolivoElementByShape(boxes, shape, 1, grid), 3);
        // Field 4 starts 56 below the shape, its span only reaches it widened by 2: not enough.
        QCOMPARE(findNeighbour(boxes, shape, TSearchDirection::Left, 0, [](int i) { return i == 1 || i == 2; }), 3);
        // Without widening field 2 (ending at 395) does not reach the shape (from 400).
        QCOMPARE(findNeighbour(boxes, shape, TSearchDirection::Up, 0, [](int i) { return i == 1 || i == 2; }), -1);
        // The selected field's own description line is never its neighbour.
        QCOMPARE(getLowerFolivoElementByShape(boxes, QRect(400, 150, 100, 60), 1, grid), -1);
        // With field 2 selected, field 1's description line at index 1 counts as a neighbour like
        // any other box.
        QCOMPARE(getLowerFolivoElementByShape(boxes, QRect(400, 150, 100, 60), 2, grid), 1);
    }

    void relativeRectangles_data()
    {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QRect>("relative");
        // 5 / 969 x 10000 = 51.6 gives 52, 95 / 728 x 10000 = 1304.9 gives 1305, 300 / 969 x 10000
        // gives 3096, and 200 / 728 x 10000 = 2747.3 gives 2747.
        QTest::newRow("field") << QRect(5, 95, 300, 200) << false << QRect(52, 1305, 3096, 2747);
        QTest::newRow("zero stays zero") << QRect(0, 0, 969, 728) << false << QRect(0, 0, 10000, 10000);
        QTest::newRow("outside kept without clamping") << QRect(-10, 800, 1000, 10) << false
                                                       << QRect(-103, 10989, 10320, 137);
        // Clamping turns the values -103, 10989, 10320 and 137 into 0, 10000, 10000 and 0.
        QTest::newRow("clamped") << QRect(-10, 800, 1000, 10) << true << QRect(0, 10000, 10000, 0);
        // A zero size is raised instead of being kept at 0.
        QTest::newRow("a width of 0 is raised") << QRect(5, 95, 0, 0) << false << QRect(52, 1305, 48, 36);
    }
    void relativeRectangles()
    {
        QFETCH(QRect, pixels);
        QFETCH(bool, clamp);
        QFETCH(QRect, relative);
        QCOMPARE(toRelativeRect(pixels, kNotebook, clamp), relative);
    }

    // Every field of every design goes to 1/10000 and back within a pixel.
    void relativeRectanglesComeBackToTheSamePixels()
    {
        // Four notebook sizes and designs 2 to 25: each field's relative rectangle must convert
        // back to within 1 pixel on every coordinate.
        for (const QSize size : {kNotebook, QSize(640, 480), QSize(1600, 1000), QSize(1384, 696)}) {
            for (int design = 2; design <= 25; ++design) {
                for (const TFieldPlacement& p : layoutPageDesign(size, design).fields) {
                    const QRect r = toRelativeRect(p.field, size, false);
                    const QRect back = toAbsoluteRect(r.x(), r.y(), r.width(), r.height(), size);
                    const QString where =
                        QStringLiteral("%1x%2 design %3").arg(size.width()).arg(size.height()).arg(design);
                    QVERIFY2(qAbs(back.x() - p.field.x()) <= 1 && qAbs(back.y() - p.field.y()) <= 1
                                 && qAbs(back.width() - p.field.width()) <= 1
                                 && qAbs(back.height() - p.field.height()) <= 1,
                             qPrintable(where));
                }
            }
        }
    }

    // A long random run of what a user can do with the mouse and the four
    // buttons; after every step the page must still be one the program can show
    // and save.
    void randomSequenceKeepsTheLayoutSound_data()
    {
        QTest::addColumn<QSize>("notebook");
        QTest::addColumn<int>("design");
        QTest::newRow("969 x 728, four squares") << kNotebook << 11;
        QTest::newRow("969 x 728, nine fields") << kNotebook << 25;
        QTest::newRow("1384 x 696, one field") << QSize(1384, 696) << 2;
        QTest::newRow("1600 x 1000, week") << QSize(1600, 1000) << 24;
    }
    void randomSequenceKeepsTheLayoutSound()
    {
        QFETCH(QSize, notebook);
        QFETCH(int, design);
        const TPageGrid grid(notebook);
        TFreeformLayout layout = layoutOfDesign(design, grid);
        QRandomGenerator random(testSeed(1812));
        int inserted = 0, split = 0, deleted = 0, dragged = 0;
        for (int step = 0; step < 3000; ++step) {
            // Actions 0 to 5, six in ten, are mouse gestures; 6 inserts, and 7, 8 and 9 split,
            // delete or toggle only when the layout offers that step.
            const int action = random.bounded(10);
            int number = 0;
            QList<int> shown;
            for (int k = 1; k <= layout.fieldCount(); ++k) {
                if (layout.field(k).shown)
                    shown << k;
            }
            // faultOf ends the run as soon as no field is shown, so after the first step this list
            // always holds at least one entry.
            const int target = shown[random.bounded(int(shown.size()))];
            if (action < 6) {
                const QRect shape = layout.field(target).shape;
                // Points reach up to 5 beyond the shape on each side, so some presses may miss and
                // return zone 0.
                const QPoint at(random.bounded(-5, shape.width() + 5), random.bounded(-5, shape.height() + 5));
                if (layout.press(target, at) != 0) {
                    for (int moves = random.bounded(1, 12); moves > 0; --moves) {
                        // Half the moves are small steps of up to 8, the rest jumps of up to 150,
                        // which may pass a limit and be refused.
                        const int reach = random.bounded(2) ? 8 : 150;
                        layout.drag(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1));
                        // The layout is checked during the drag as well; while dragging, faultOf
                        // skips only the enclosure check.
                        const QString fault = faultOf(layout);
                        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1 dragging: ").arg(step) + fault));
                    }
                    ++dragged;
                }
                // release follows every press, including a miss.
                layout.release();
            } else if (action == 6) {
                // Successful steps are counted so that the end of the run can confirm each kind
                // took place.
                inserted += layout.insertField(number) == TFreeformOutcome::Done;
            } else if (action == 7 && layout.splitActive()) {
                split += layout.splitSelected(number) == TFreeformOutcome::Done;
            } else if (action == 8 && layout.deleteActive()) {
                deleted += layout.deleteSelected(number) == TFreeformOutcome::Done;
            } else if (action == 9 && layout.toggleActive()) {
                layout.toggleDescription();
            }
            const QString fault = faultOf(layout);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1 action %2: ").arg(step).arg(action) + fault));
            // However many inserts and splits succeed, the field count never passes
            // kMaxFreeformFields.
            QVERIFY(layout.fieldCount() <= kMaxFreeformFields);
        }
        // The run did exercise every kind of step.
        QVERIFY(inserted > 0 && split > 0 && deleted > 0 && dragged > 100);
    }
};

// A QCoreApplication is enough here, since only geometry is computed and no widget is shown.
QTEST_GUILESS_MAIN(FreeformGeometryTest)
#include "FreeformGeometryTest.moc"

/*
 * Tests the pure geometry helpers behind dragging a category button: where a drop lands between
 * buttons or on an arrow, which moves that drop needs, where a dragged button may go inside the
 * panel, and whether a drop moved far enough to count. Each test is data-driven, so each row is
 * one traced case against a fixed layout of twenty buttons or a single 60-wide button. The
 * functions hold no shared state, so the tests may run in any order.
 */
#include "workspace/CategoryDrag.h"

#include <QTest>

using namespace CategoryDrag;

// QTest columns and QFETCH need std::optional<int> registered as a metatype before it can carry
// the arrow centres.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Twenty buttons of height 20 with a gap of 2 below an arrow of 18: centres 30, 52, ... 448.
std::array<int, kButtonCount> centres()
{
    // Button i has top 20 + i * 22 and height 20, so button 0 centres on 30 and button 19 (top
    // 438) on 448.
    std::array<int, kButtonCount> result{};
    for (int i = 0; i < kButtonCount; ++i)
        result[size_t(i)] = centreOf(QRect(0, 20 + i * 22, 100, 20));
    return result;
}

}  // namespace

class CategoryDragTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropSlot_data()
    {
        // y is the drop position; up and down are the arrow centres when arrows are shown, or
        // none; slot is the expected result.
        QTest::addColumn<int>("y");
        QTest::addColumn<std::optional<int>>("up");
        QTest::addColumn<std::optional<int>>("down");
        QTest::addColumn<int>("slot");
        const std::optional<int> none;
        const std::optional<int> upArrow = 9;
        const std::optional<int> downArrow = 469;
        QTest::newRow("on the first centre") << 30 << none << none << 0;
        // A point one past a centre already counts as below that button, so the slot equals the
        // number of centres lying above y.
        QTest::newRow("just below the first centre") << 31 << none << none << 1;
        QTest::newRow("on the second centre") << 52 << none << none << 1;
        QTest::newRow("between 19 and 20") << 440 << none << none << 19;
        QTest::newRow("below the last, no arrow") << 460 << none << none << 20;
        QTest::newRow("far below, no arrow") << 900 << none << none << 20;
        QTest::newRow("above the first, no arrow") << 5 << none << none << 0;
        // With arrows, a point on or above the up arrow's centre gives -1 and one below the down
        // arrow's centre gives 21, one past the last button slot.
        QTest::newRow("on the up arrow's centre") << 9 << upArrow << downArrow << -1;
        QTest::newRow("just below the up arrow's centre") << 10 << upArrow << downArrow << 0;
        QTest::newRow("on the down arrow's centre") << 469 << upArrow << downArrow << 20;
        QTest::newRow("below the down arrow's centre") << 470 << upArrow << downArrow << 21;
    }
    void dropSlot()
    {
        QFETCH(int, y);
        QFETCH(std::optional<int>, up);
        QFETCH(std::optional<int>, down);
        QFETCH(int, slot);
        QCOMPARE(CategoryDrag::dropSlot(y, centres(), up, down), slot);
    }

    void movesForDrop_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("crossing");
        // Slots above the dragged button's number target the slot plus one: slot 0 for button 3
        // targets 1 and needs 2 upward steps.
        QTest::newRow("3 above the first") << 0 << 3 << 1 << 2 << -1 << false;
        QTest::newRow("3 between 1 and 2") << 1 << 3 << 2 << 1 << -1 << false;
        // Slots 2 and 3 lie directly above and below button 3, so either drop leaves it where it
        // is.
        QTest::newRow("3 between 2 and 3: its own place") << 2 << 3 << 3 << 0 << 0 << false;
        QTest::newRow("3 between 3 and 4: its own place") << 3 << 3 << 3 << 0 << 0 << false;
        QTest::newRow("3 between 4 and 5") << 4 << 3 << 4 << 1 << 1 << false;
        QTest::newRow("3 below the last") << 20 << 3 << 20 << 17 << 1 << false;
        // A drop on slot -1 or 21 crosses into the neighbouring column, stepping the button to the
        // end first: 3 steps up from 3, or 2 down from 19.
        QTest::newRow("3 onto the previous column") << -1 << 3 << 0 << 3 << -1 << true;
        QTest::newRow("19 onto the next column") << 21 << 19 << 21 << 2 << 1 << true;
        QTest::newRow("1 onto the previous column") << -1 << 1 << 0 << 1 << -1 << true;
        QTest::newRow("20 below the last: its own place") << 20 << 20 << 20 << 0 << 0 << false;
    }
    void movesForDrop()
    {
        QFETCH(int, slot);
        QFETCH(int, number);
        QFETCH(int, target);
        QFETCH(int, steps);
        QFETCH(int, direction);
        QFETCH(bool, crossing);
        const TMoves moves = CategoryDrag::movesForDrop(slot, number);
        QCOMPARE(moves.target, target);
        QCOMPARE(moves.steps, steps);
        QCOMPARE(moves.direction, direction);
        QCOMPARE(moves.crossing, crossing);
    }

    void dragStep_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QPoint>("place");
        // A panel of 130 x 480; buttons 60 wide so they may also move sideways.
        QTest::newRow("down and right") << QRect(10, 100, 60, 20) << QPoint(5, 30) << QPoint(15, 130);
        // The top may go down to -10 (y 100 - 110); at -11 the vertical part of the step is
        // refused but the sideways part is still taken.
        QTest::newRow("up to the top limit") << QRect(10, 100, 60, 20) << QPoint(0, -110) << QPoint(10, -10);
        QTest::newRow("beyond the top: only sideways") << QRect(10, 100, 60, 20) << QPoint(4, -111) << QPoint(14, 100);
        // The bottom limit is 470 in a panel 480 high, so a move of 371 is refused and the button
        // stays.
        QTest::newRow("to the bottom limit") << QRect(10, 100, 60, 20) << QPoint(0, 370) << QPoint(10, 470);
        QTest::newRow("beyond the bottom") << QRect(10, 100, 60, 20) << QPoint(0, 371) << QPoint(10, 100);
        // A left edge at 0 is refused and x stays 10, while y still moves by 3.
        QTest::newRow("left edge onto the panel's") << QRect(10, 100, 60, 20) << QPoint(-10, 3) << QPoint(10, 103);
        // A left of 60 with width 60 reaches 120, the panel's 130 less 10, and is refused; a left
        // of 59 passes.
        QTest::newRow("right edge past panel - 10") << QRect(10, 100, 60, 20) << QPoint(50, 0) << QPoint(10, 100);
        QTest::newRow("right edge just inside") << QRect(10, 100, 60, 20) << QPoint(49, 0) << QPoint(59, 100);
    }
    void dragStep()
    {
        QFETCH(QRect, button);
        QFETCH(QPoint, delta);
        QFETCH(QPoint, place);
        QCOMPARE(CategoryDrag::dragStep(button, delta, panelBounds(130, 480, 20)), place);
    }

    void dropCounts_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<bool>("counts");
        // Selected-button left 0, start top 100, buttons 100 x 20.
        QTest::newRow("moved by its height") << QRect(0, 120, 100, 20) << false;
        QTest::newRow("moved by one more") << QRect(0, 121, 100, 20) << true;
        QTest::newRow("moved up far") << QRect(0, 20, 100, 20) << true;
        QTest::newRow("nearly the same height") << QRect(0, 104, 100, 20) << false;
        // Sideways, a full button width does not count as a drop even when the vertical move is
        // large; 99 pixels still does.
        QTest::newRow("a button width aside") << QRect(100, 200, 100, 20) << false;
        QTest::newRow("less than a width aside") << QRect(-99, 200, 100, 20) << true;
    }
    void dropCounts()
    {
        QFETCH(QRect, button);
        QFETCH(bool, counts);
        QCOMPARE(CategoryDrag::dropCounts(button, 0, 100), counts);
    }
};

// The helpers need no windows, so the test runs under a core application without a GUI.
QTEST_GUILESS_MAIN(CategoryDragTest)
#include "CategoryDragTest.moc"

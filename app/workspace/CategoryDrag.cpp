/*
 * Pure geometry for dragging a category button. dragStep limits a move on each axis separately,
 * and dropCounts decides whether a release was a drop at all. dropSlot maps the dropped centre to
 * a gap between buttons or onto an arrow, and movesForDrop turns that slot into a number and
 * direction of one-place exchanges. The centres passed in are taken by the caller at the press, so
 * slots refer to the layout before the drag.
 */
#include "workspace/CategoryDrag.h"

#include <cmath>
#include <cstdlib>

namespace CategoryDrag {

QPoint dragStep(const QRect& button, const QPoint& delta, const TBounds& bounds)
{
    QPoint place = button.topLeft();
    const int left = button.left() + delta.x();
    // The left edge must stay strictly right of panelLeft and the right edge at least 10 short of
    // panelRight. Example: width 100 and panelRight 300 allow left 189 (289 < 290) but not 190;
    // then x keeps its old value.
    if (left > bounds.panelLeft && left + button.width() < bounds.panelRight - 10)
        place.setX(left);
    const int top = button.top() + delta.y();
    if (top >= bounds.minTop && top + button.height() <= bounds.maxBottom)
        place.setY(top);
    return place;
}

TBounds panelBounds(int panelWidth, int panelHeight, int buttonHeight)
{
    // Example: buttonHeight 40, panelHeight 800 give minTop -20 and maxBottom 820, so the centre
    // can reach 0 through 800.
    return {0, panelWidth, -(buttonHeight / 2), panelHeight + buttonHeight / 2};
}

bool dropCounts(const QRect& button, int selectedLeft, int startTop)
{
    // The button must be less than one width off its start column and more than one height away
    // from where it started.
    return std::abs(button.left() - selectedLeft) < button.width() && std::abs(button.top() - startTop) > button.height();
}

int centreOf(const QRect& rect)
{
    // Rounds half away from zero: height 25 gives 12.5, which becomes 13.
    return rect.top() + int(std::lround(rect.height() / 2.0));
}

int dropSlot(int y, const std::array<int, kButtonCount>& centres, std::optional<int> upArrowCentre,
             std::optional<int> downArrowCentre)
{
    // The up arrow is tested before the buttons, so a centre at or above the arrow's centre always
    // means the previous column.
    if (upArrowCentre && *upArrowCentre >= y)
        return -1;
    if (y <= centres[0])
        return 0;
    for (int i = 1; i < kButtonCount; ++i) {
        if (y > centres[size_t(i - 1)] && y <= centres[size_t(i)])
            return i;
    }
    if (downArrowCentre && *downArrowCentre < y)
        return kButtonCount + 1;
    return kButtonCount;
}

TMoves movesForDrop(int slot, int number)
{
    TMoves moves;
    if (slot < 0) {
        moves.target = 0;
        moves.crossing = true;
    } else if (slot > kButtonCount) {
        moves.target = kButtonCount + 1;
        moves.crossing = true;
    } else {
        // A slot above the button's own place means the gap below slot's button, hence + 1. Number
        // 5 in slot 2 gives target 3, two steps up; number 5 in slot 7 gives target 7, two steps
        // down; slots 4 and 5 give target 5, no move.
        moves.target = slot < number ? slot + 1 : slot;
    }
    // Crossing targets 0 and 21 count the final step into the neighbour, e.g. number 5 with slot
    // -1 gives 5 steps up.
    moves.steps = std::abs(number - moves.target);
    moves.direction = moves.target < number ? -1 : moves.target > number ? 1 : 0;
    return moves;
}

}  // namespace CategoryDrag

#pragma once

#include <QPoint>
#include <QRect>

#include <array>
#include <optional>

// The rules of dragging a category button to another place, without widgets:
// how far it may go, where it is dropped, and which moves that makes.
namespace CategoryDrag {

inline constexpr int kButtonCount = 20;

struct TBounds
{
    int panelLeft = 0;  // the right-hand panel, in the buttons' coordinates
    int panelRight = 0;
    int minTop = 10;    // the button's top and bottom stay within these
    int maxBottom = 0;
};
// Bounds that let the button's centre reach every point of the panel, the
// arrows at its ends included.
TBounds panelBounds(int panelWidth, int panelHeight, int buttonHeight);

// Where the button goes when the mouse moved by delta: a step that would take
// it out of the bounds is not made in that direction.
QPoint dragStep(const QRect& button, const QPoint& delta, const TBounds& bounds);

// A release counts as a drop only near the column of buttons and after the
// button moved by more than its own height.
bool dropCounts(const QRect& button, int selectedLeft, int startTop);

// The vertical centre of a button or arrow, rounded.
int centreOf(const QRect& rect);

// The slot the dropped button's centre y falls in: -1 onto the previous
// column (up arrow), 0 above the first button, i between buttons i and i + 1,
// 20 below the last, 21 onto the next column (down arrow). An arrow counts
// only when it is shown.
int dropSlot(int y, const std::array<int, kButtonCount>& centres, std::optional<int> upArrowCentre,
             std::optional<int> downArrowCentre);

struct TMoves
{
    int target = 0;         // 0 and 21: into the previous or next column
    int steps = 0;          // exchanges with the neighbour, one at a time
    int direction = 0;      // -1 up, +1 down, 0 no move
    bool crossing = false;  // the last step goes into the neighbouring column
};
TMoves movesForDrop(int slot, int number);

}  // namespace CategoryDrag

/*
 * Works out the freeform page editor's geometry without drawing anything. It finds where a press
 * lands on a field's frame, how far a frame may be dragged before it meets a neighbour or the page
 * edge, how the field follows and then snaps to the grid, and where a new or split field can go.
 * findNeighbour serves both the element-to-element lookups and the drag limits. TFreeformLayout
 * keeps the session state: the fields, the selected number, the held zone and the cached limits.
 * press must come first, because drag and release do nothing while the zone or the selection is 0;
 * insert, split and delete clear the selection afterwards.
 */
#include "pages/FreeformGeometry.h"

#include "shell/CoordinatesLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Corner zones belong to two groups. Zone 1 (top-left), for example, is both a left and a top
// handle, so a corner drag moves two edges; zone 9 (inside) is in none.
bool isLeftHandle(int zone) { return zone == 1 || zone == 7 || zone == 8; }
bool isRightHandle(int zone) { return zone == 3 || zone == 4 || zone == 5; }
bool isTopHandle(int zone) { return zone == 1 || zone == 2 || zone == 3; }
bool isBottomHandle(int zone) { return zone == 5 || zone == 6 || zone == 7; }

// A closed interval of coordinates across the search direction; both ends count as inside.
struct TSpan
{
    int from = 0;
    int to = 0;
    bool contains(int v) const { return from <= v && v <= to; }
    bool covers(const TSpan& other) const { return from <= other.from && other.to <= to; }
    // True when either end of this span lies in the other, or when this span strictly encloses the
    // other. Example: this {10,50}, other {20,30}: neither 10 nor 50 lies in the other, but 10<20
    // and 30<50, so true. The case where the other encloses this one is caught by contains.
    bool overlaps(const TSpan& other) const
    {
        return other.contains(from) || other.contains(to) || (from < other.from && other.to < to);
    }
    // Integer division truncates, so {10,15} has centre 12.
    int centre() const { return (from + to) / 2; }
};

bool searchesVertically(TSearchDirection direction)
{
    return direction == TSearchDirection::Up || direction == TSearchDirection::Down;
}

// The span of r across the direction of search.
TSpan spanAcross(const QRect& r, TSearchDirection direction, int widen = 0)
{
    // An up or down search compares horizontal spans, widened on both sides. Example: x 100, width
    // 50, widen 8 gives {92,158}.
    if (searchesVertically(direction))
        return {r.x() - widen, rightOf(r) + widen};
    return {r.y() - widen, bottomOf(r) + widen};
}

// The comparisons are strict. With right = left + width, a box that merely touches `from` shares
// the edge coordinate and is not a candidate.
bool liesWhollyBeyond(const QRect& candidate, const QRect& from, TSearchDirection direction)
{
    switch (direction) {
    case TSearchDirection::Up:
        return bottomOf(candidate) < from.y();
    case TSearchDirection::Down:
        return candidate.y() > bottomOf(from);
    case TSearchDirection::Left:
        return rightOf(candidate) < from.x();
    case TSearchDirection::Right:
        return candidate.x() > rightOf(from);
    }
    return false;
}

// Larger is nearer.
int nearness(const QRect& candidate, TSearchDirection direction)
{
    // The nearest box is the one whose facing edge is closest. For Down the top is negated so the
    // smaller top wins: tops at 200 and 150 give -200 and -150, so 150 is nearer.
    switch (direction) {
    case TSearchDirection::Up:
        return bottomOf(candidate);
    case TSearchDirection::Down:
        return -candidate.y();
    case TSearchDirection::Left:
        return rightOf(candidate);
    case TSearchDirection::Right:
        return -candidate.x();
    }
    return 0;
}

// An index outside boxes gives -1. The element itself is skipped so it never counts as its own
// neighbour, and its span is not widened.
int neighbourOf(const QList<TPageBox>& boxes, int element, TSearchDirection direction)
{
    if (element < 0 || element >= boxes.size())
        return -1;
    return findNeighbour(boxes, boxes[element].rect, direction, 0, [element](int i) { return i == element; });
}

// Skips the selected field's text box and description line, but never the title. The title carries
// field 0, so the kind check keeps it a candidate even when selectedField is 0.
int neighbourOfShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField, const TPageGrid& grid,
                     TSearchDirection direction)
{
    // A vertical search compares horizontal spans, so it widens by gridX. Example: gridX 10 gives
    // 20 − 5 = 15 pixels on each side.
    const int widen = searchesVertically(direction) ? roundHalfToEven(2 * grid.gridX()) - kShapeMargin
                                                    : roundHalfToEven(2 * grid.gridY()) - kShapeMargin;
    return findNeighbour(boxes, shape, direction, widen, [&boxes, selectedField](int i) {
        return boxes[i].kind != TBoxKind::Title && boxes[i].field == selectedField;
    });
}

}  // namespace

// Subtracts 21 grid steps of gaps, takes an eighth, adds one step, then snaps. Example: content
// width 800, gridX 10: (800 − 210)/8 + 10 = 83.75 before snapping.
int minFieldWidth(const TPageGrid& grid)
{
    return grid.snapToGridX((grid.contentWidth() - 21 * grid.gridX()) / 8 + grid.gridX());
}

int minFieldHeight(const TPageGrid& grid)
{
    return grid.snapToGridY((grid.contentHeight() - 21 * grid.gridY()) / 8 + grid.gridY());
}

QSize smallestFieldSize(const TPageGrid& grid)
{
    return CoordinatesLibrary::minimumAbsoluteSize(grid.clientSize());
}

// `at` is relative to the shape's top-left corner, and points just outside the shape still hit a
// handle. The left column is tested before the right, so on a narrow shape the left handles win
// where both tolerances overlap. Example: w 30 and x 10 gives a left zone; x 22 is more than 20
// from 0 but within 25 of 30, so it gives a right zone.
int hitZoneOfShape(QPoint at, QSize shape)
{
    const int x = at.x();
    const int y = at.y();
    const int w = shape.width();
    const int h = shape.height();
    const bool atTop = std::abs(y) <= 20;
    const bool atBottom = std::abs(y - h) <= 20;
    if (std::abs(x) <= 20)
        return atTop ? 1 : atBottom ? 7 : 8;
    // The right handles are a little wider: the pen of the frame sits on them.
    if (std::abs(x - w) <= 25)
        return atTop ? 3 : atBottom ? 5 : 4;
    // On a shape under about 40 pixels high both atTop and atBottom can hold; the top handle wins.
    if (atTop)
        return 2;
    if (atBottom)
        return 6;
    // Zone 9 needs the point strictly inside. Points that are beyond every tolerance and outside
    // the shape give 0.
    if (x > 0 && x < w && y > 0 && y < h)
        return 9;
    return 0;
}

// With a description, the shape reaches up past the caption line. Example: field (100,200,80,40),
// offset 20, margin 5 gives (95,175,90,70).
QRect shapeAroundField(const QRect& field, bool descriptionShown, const TPageGrid& grid)
{
    if (descriptionShown) {
        const int offset = grid.descriptionOffset();
        return QRect(field.x() - kShapeMargin, field.y() - offset - kShapeMargin, field.width() + 2 * kShapeMargin,
                     offset + field.height() + 2 * kShapeMargin);
    }
    return field.adjusted(-kShapeMargin, -kShapeMargin, kShapeMargin, kShapeMargin);
}

// Scans every box once. A candidate must be shown, not skipped, wholly beyond `from`, and its own
// unwidened span must overlap from's widened span. The first candidate becomes best; a later one
// replaces it only if nearer or if it wins the tie-break. Full ties keep the lower index.
int findNeighbour(const QList<TPageBox>& boxes, const QRect& from, TSearchDirection direction, int widen,
                  const std::function<bool(int)>& skip)
{
    const TSpan own = spanAcross(from, direction, widen);
    int best = -1;
    for (int i = 0; i < boxes.size(); ++i) {
        const TPageBox& box = boxes[i];
        if (!box.shown || (skip && skip(i)) || !liesWhollyBeyond(box.rect, from, direction))
            continue;
        const TSpan span = spanAcross(box.rect, direction);
        if (!own.overlaps(span))
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const int challenger = nearness(box.rect, direction);
        const int current = nearness(boxes[best].rect, direction);
        if (challenger > current) {
            best = i;
        } else if (challenger == current) {
            // Equally near: prefer the one that lies across the whole element,
            // else the one whose middle is closer to the element's middle.
            const TSpan bestSpan = spanAcross(boxes[best].rect, direction);
            // The current best keeps its place if it covers the whole span. Otherwise the
            // challenger wins if it covers it or its centre is closer. Example: own {100,200}
            // (centre 150), best {50,120} (distance 65), challenger {160,260} (distance 60): the
            // challenger wins.
            if (!bestSpan.covers(own)
                && (span.covers(own)
                    || std::abs(span.centre() - own.centre()) < std::abs(bestSpan.centre() - own.centre())))
                best = i;
        }
    }
    return best;
}

int getUpperFolivoElement(const QList<TPageBox>& boxes, int element)
{
    return neighbourOf(boxes, element, TSearchDirection::Up);
}

int getLowerFolivoElement(const QList<TPageBox>& boxes, int element)
{
    return neighbourOf(boxes, element, TSearchDirection::Down);
}

int getLeftFolivoElement(const QList<TPageBox>& boxes, int element)
{
    return neighbourOf(boxes, element, TSearchDirection::Left);
}

int getRightFolivoElement(const QList<TPageBox>& boxes, int element)
{
    return neighbourOf(boxes, element, TSearchDirection::Right);
}

int getUpperFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid)
{
    return neighbourOfShape(boxes, shape, selectedField, grid, TSearchDirection::Up);
}

int getLowerFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid)
{
    return neighbourOfShape(boxes, shape, selectedField, grid, TSearchDirection::Down);
}

int getLeftFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                const TPageGrid& grid)
{
    return neighbourOfShape(boxes, shape, selectedField, grid, TSearchDirection::Left);
}

int getRightFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid)
{
    return neighbourOfShape(boxes, shape, selectedField, grid, TSearchDirection::Right);
}

// Starts from the field area widened by the shape margin. Each side then comes in to three grid
// steps from the nearest neighbour on that side. Example: gridX 10 gives gapX 30; a left neighbour
// ending at 300 sets limits.left to 325, so the shape's left edge stays right of 325.
TDragLimits computeDragLimits(const TPageGrid& grid, const QList<TPageBox>& boxes, const QRect& shape,
                              int selectedField, bool descriptionShown)
{
    const double gx = grid.gridX();
    const double gy = grid.gridY();
    const int gapX = roundHalfToEven(3 * gx);
    const int gapY = roundHalfToEven(3 * gy);
    TDragLimits limits;
    // With a caption, the limit lets the caption plus one grid step fit below the content top. It
    // is then taken back by the offset and the margin, because the shape's top lies above the
    // caption.
    limits.top = descriptionShown
                     ? grid.snapToGridY(grid.contentTop() + grid.descriptionHeight() + gy) - grid.descriptionOffset()
                           - kShapeMargin
                     : grid.snapToGridY(grid.contentTop() + gy) - kShapeMargin;
    limits.left = grid.pageLeft() - kShapeMargin;
    limits.right = grid.pageLeft() + grid.contentWidth() + kShapeMargin;
    limits.bottom = grid.contentTop() + grid.contentHeight() + kShapeMargin;

    const int left = getLeftFolivoElementByShape(boxes, shape, selectedField, grid);
    if (left >= 0)
        limits.left = rightOf(boxes[left].rect) + gapX - kShapeMargin;
    // A description line or the title line above keeps no distance of its own:
    // the gap is measured from the next text field further up.
    int upper = getUpperFolivoElementByShape(boxes, shape, selectedField, grid);
    // Walks upward from a caption or the title, using unwidened element search, until it reaches a
    // Field box or runs out. Running out leaves the page's top limit in place.
    while (upper >= 0 && boxes[upper].kind != TBoxKind::Field)
        upper = getUpperFolivoElement(boxes, upper);
    if (upper >= 0)
        limits.top = bottomOf(boxes[upper].rect) + gapY - kShapeMargin;
    const int right = getRightFolivoElementByShape(boxes, shape, selectedField, grid);
    if (right >= 0)
        limits.right = boxes[right].rect.x() - gapX + kShapeMargin;
    const int lower = getLowerFolivoElementByShape(boxes, shape, selectedField, grid);
    if (lower >= 0)
        limits.bottom = boxes[lower].rect.y() - gapY + kShapeMargin;
    return limits;
}

TDragStep dragShape(const TEdges& shape, int zone, int dx, int dy, const TDragLimits& limits, int minWidth,
                    int minHeight)
{
    // An edge moves only while it stays strictly inside its limit; one already
    // beyond it is put back on the limit. A fast jump past the limit leaves the
    // edge where it was.
    const auto moveLow = [](int& edge, int delta, int limit) {
        if (edge + delta > limit)
            edge += delta;
        else if (edge < limit)
            edge = limit;
    };
    const auto moveHigh = [](int& edge, int delta, int limit) {
        if (edge + delta < limit)
            edge += delta;
        else if (edge > limit)
            edge = limit;
    };
    TDragStep step;
    TEdges& e = step.shape;
    e = shape;
    // A move shifts both edges only if both stay strictly inside. The x and y checks are separate,
    // so a shape held at the right limit can still slide vertically. The clamps that follow put
    // any edge already past a limit back on it.
    if (zone == 9) {
        if (e.left + dx > limits.left && e.right + dx < limits.right) {
            e.left += dx;
            e.right += dx;
        }
        if (e.top + dy > limits.top && e.bottom + dy < limits.bottom) {
            e.top += dy;
            e.bottom += dy;
        }
        e.left = std::max(e.left, limits.left);
        e.top = std::max(e.top, limits.top);
        e.right = std::min(e.right, limits.right);
        e.bottom = std::min(e.bottom, limits.bottom);
    } else {
        if (isLeftHandle(zone))
            moveLow(e.left, dx, limits.left);
        if (isRightHandle(zone))
            moveHigh(e.right, dx, limits.right);
        if (isTopHandle(zone))
            moveLow(e.top, dy, limits.top);
        if (isBottomHandle(zone))
            moveHigh(e.bottom, dy, limits.bottom);
    }
    // The dragged side gives way to the minimum size. A left handle pushes the left edge out; any
    // other zone, including a move, pushes the right edge. Example: left 100, right 150, minWidth
    // 80, zone 8 gives left 70.
    if (e.right - e.left < minWidth) {
        if (isLeftHandle(zone))
            e.left = e.right - minWidth;
        else
            e.right = e.left + minWidth;
    }
    if (e.bottom - e.top < minHeight) {
        if (isTopHandle(zone))
            e.top = e.bottom - minHeight;
        else
            e.bottom = e.top + minHeight;
    }
    // The flags depend only on the direction of the mouse, even when the edge was held at its
    // limit and did not move. Zone 9 never sets them.
    step.shrankHorizontally = (isRightHandle(zone) && dx < 0) || (isLeftHandle(zone) && dx > 0);
    step.shrankVertically = (isBottomHandle(zone) && dy < 0) || (isTopHandle(zone) && dy > 0);
    return step;
}

// Only an axis that shrank changes the field; growth waits for release. The returned shape is
// always the dragged one. Example: edges 95 to 205 give field x snap(100) and width snap(100).
TFieldFit followShrink(const TPageGrid& grid, const TDragStep& step, const QRect& field, const QRect& description,
                       bool descriptionShown)
{
    // Aggregate order is field, description, shape.
    TFieldFit fit{field, description, step.shape.rect()};
    const TEdges& e = step.shape;
    if (step.shrankHorizontally) {
        fit.field.setX(grid.snapToGridX(e.left + kShapeMargin));
        fit.field.setWidth(grid.snapToGridX(e.right - e.left - 2 * kShapeMargin));
        // Left and width snap one by one and may together reach a step past
        // the page's right edge.
        if (rightOf(fit.field) > grid.pageRight())
            fit.field.setWidth(grid.pageRight() - fit.field.x());
        fit.description.moveLeft(fit.field.x());
        fit.description.setWidth(fit.field.width());
    }
    if (step.shrankVertically) {
        if (descriptionShown) {
            // With a caption, the field starts one offset below the shape's inner top. The caption
            // itself moves to that inner top without snapping.
            const int top = grid.snapToGridY(e.top + grid.descriptionOffset() + kShapeMargin);
            fit.field.moveTop(top);
            fit.field.setHeight(grid.snapToGridY(e.bottom - top - kShapeMargin));
            fit.description.moveTop(e.top + kShapeMargin);
        } else {
            const int top = grid.snapToGridY(e.top + kShapeMargin);
            fit.field.moveTop(top);
            fit.field.setHeight(grid.snapToGridY(e.bottom - top - kShapeMargin));
        }
        if (bottomOf(fit.field) > grid.pageBottom())
            fit.field.setHeight(grid.pageBottom() - fit.field.y());
    }
    return fit;
}

// Builds the field from the shape by removing the margins, snapping position and size separately.
// With a caption, the caption's top is snapped and the field sits one offset below it; the caption
// keeps its height. Each correcting loop that follows is capped at four grid steps.
TFieldFit fitToGrid(const TPageGrid& grid, const QRect& shape, const QRect& description, bool descriptionShown,
                    int minWidth, int minHeight)
{
    TFieldFit fit;
    const int offset = grid.descriptionOffset();
    const int left = grid.snapToGridX(shape.x() + kShapeMargin);
    const int width = grid.snapToGridX(shape.width() - 2 * kShapeMargin);
    if (descriptionShown) {
        const int descriptionTop = grid.snapToGridY(shape.y() + kShapeMargin);
        const int height = grid.snapToGridY(shape.height() - offset - 2 * kShapeMargin);
        fit.field = QRect(left, descriptionTop + offset, width, height);
        fit.description = QRect(left, descriptionTop, width, description.height());
    } else {
        const int top = grid.snapToGridY(shape.y() + kShapeMargin);
        fit.field = QRect(left, top, width, grid.snapToGridY(shape.height() - 2 * kShapeMargin));
        fit.description = description;
    }
    // Snapping to the nearest grid line may take a frame of the smallest size
    // a pixel or two under it.
    const int frameExtraHeight = 2 * kShapeMargin + (descriptionShown ? offset : 0);
    // Example: gridX 10, field width 70, minWidth 90. First pass: 70 + 10 < 90, so the width grows
    // to 80. Second pass: 80 + 10 is not under 90, so the loop stops.
    for (int guard = 0; guard < 4 && fit.field.width() + 2 * kShapeMargin < minWidth; ++guard)
        fit.field.setWidth(grid.snapToGridX(fit.field.width() + grid.gridX()));
    for (int guard = 0; guard < 4 && fit.field.height() + frameExtraHeight < minHeight; ++guard)
        fit.field.setHeight(grid.snapToGridY(fit.field.height() + grid.gridY()));
    // Left and width, top and height snap one by one; together they may reach
    // a grid step past the field area, where the next layout would cut the
    // field. It moves back a step, keeping its size; only a field as wide or as
    // high as the area gets smaller.
    for (int guard = 0; guard < 4 && rightOf(fit.field) > grid.pageRight(); ++guard) {
        // Prefers moving one grid step left when that really moves the field and stays at or right
        // of pageLeft; otherwise it narrows the field by a step.
        const int left = grid.snapToGridX(fit.field.x() - grid.gridX());
        if (left < fit.field.x() && left >= grid.pageLeft())
            fit.field.moveLeft(left);
        else
            fit.field.setWidth(grid.snapToGridX(fit.field.width() - grid.gridX()));
    }
    for (int guard = 0; guard < 4 && bottomOf(fit.field) > grid.pageBottom(); ++guard) {
        const int top = grid.snapToGridY(fit.field.y() - grid.gridY());
        // The field may move up while its caption's top stays no more than one grid step above the
        // content top; otherwise it loses height.
        if (top < fit.field.y() && top - (descriptionShown ? offset : 0) >= grid.contentTop() - grid.gridY())
            fit.field.moveTop(top);
        else
            fit.field.setHeight(grid.snapToGridY(fit.field.height() - grid.gridY()));
    }
    // The caption is realigned only after every move and size change, so it always ends up one
    // offset above the final field.
    if (descriptionShown) {
        fit.description.moveLeft(fit.field.x());
        fit.description.moveTop(fit.field.y() - offset);
        fit.description.setWidth(fit.field.width());
    }
    fit.shape = shapeAroundField(fit.field, descriptionShown, grid);
    return fit;
}

// The parameter order is y, then x. A shape blocks the point only when the point lies strictly
// inside its right and bottom edges and more than the margin past its left and top edges. Example:
// shape at x 100 with point x 103 gives pxMargin 98; 100 is not under 98, so the point is free.
bool isFreeSpaceAtPoint(const QList<QRect>& shownShapes, double y, double x)
{
    const int px = roundHalfToEven(x);
    const int py = roundHalfToEven(y);
    const int pxMargin = roundHalfToEven(x - kShapeMargin);
    const int pyMargin = roundHalfToEven(y - kShapeMargin);
    for (const QRect& s : shownShapes) {
        if (s.x() < pxMargin && rightOf(s) > px && s.y() < pyMargin && bottomOf(s) > py)
            return false;
    }
    return true;
}

QRect findPlaceForNewField(const TPageGrid& grid, const QList<QRect>& shownShapes)
{
    const double gx = grid.gridX();
    const double gy = grid.gridY();
    // A zero or negative grid step would never advance the scan loops.
    if (gx <= 0 || gy <= 0)
        return QRect();
    const int offset = grid.descriptionOffset();
    const QSize smallest = smallestFieldSize(grid);
    const int minW = std::max(minFieldWidth(grid), smallest.width());
    // The height includes room for the caption line above the field.
    const int minH = std::max(minFieldHeight(grid), smallest.height() + offset);
    // Adapts to the (x, y) order used by the probes below.
    const auto free = [&shownShapes](double px, double py) { return isFreeSpaceAtPoint(shownShapes, py, px); };
    // Scans row by row, left to right, one grid step at a time, over every position where a
    // minimum-size field could still start.
    for (double y = grid.contentTop(); y < grid.contentTop() + grid.contentHeight() - minH + gy; y += gy) {
        for (double x = grid.pageLeft(); x < grid.pageLeft() + grid.contentWidth() - minW + gx; x += gx) {
            const int x0 = grid.snapToGridX(x);
            // The probe box reaches past the field's own size so the gap to a neighbour is also
            // free. It reaches further (4 and 6 steps instead of 2 and 3) once x ≥ minW or y ≥
            // minH, where the field itself is shifted 2 and 3 steps in.
            const int x1 = x >= minW ? grid.snapToGridX(x + minW + 4 * gx) : grid.snapToGridX(x + minW + 2 * gx);
            const int y0 = grid.snapToGridY(y);
            const int y1 = y >= minH ? grid.snapToGridY(y + minH + 6 * gy) : grid.snapToGridY(y + minH + 3 * gy);
            const int xm = grid.snapToGridX(x + roundHalfToEven(minW / 2.0));
            const int ym = grid.snapToGridY(y + roundHalfToEven(minH / 2.0));
            // Nine points are sampled: four corners first, then the middle and the four edge
            // midpoints.
            if (!(free(x0, y0) && free(x1, y1) && free(x0, y1) && free(x1, y0)))
                continue;
            if (!(free(xm, ym) && free(x0, ym) && free(x1, ym) && free(xm, y0) && free(xm, y1)))
                continue;
            const int left = x >= minW ? grid.snapToGridX(x + 2 * gx) : grid.snapToGridX(x);
            const int top = y >= minH ? grid.snapToGridY(y + offset + 3 * gy) : grid.snapToGridY(y + offset);
            // minH − offset leaves the caption's height free above the field.
            const QRect field(left, top, minW, minH - offset);
            // The free points only sample the place; a field past the page's
            // edge would be cut when the page is next laid out.
            if (field.x() < grid.pageLeft() || rightOf(field) > grid.pageRight()
                || field.y() - offset < grid.contentTop() || bottomOf(field) > grid.pageBottom())
                continue;
            return field;
        }
    }
    return QRect();
}

// Trims the list to 64 fields and rebuilds shapes for shown fields only; hidden fields keep
// whatever shape they came with. Since at most 64 fields remain, insert starts disabled only when
// all 64 are shown.
TFreeformLayout::TFreeformLayout(const TPageGrid& grid, const QRect& title, bool titleShown,
                                 QList<TFreeformField> fields)
    : m_grid(grid),
      m_title(title),
      m_titleShown(titleShown),
      m_minWidth(minFieldWidth(grid)),
      m_minHeight(minFieldHeight(grid)),
      m_smallestField(smallestFieldSize(grid)),
      m_fields(std::move(fields))
{
    while (m_fields.size() > kMaxFreeformFields)
        m_fields.removeLast();
    for (TFreeformField& f : m_fields) {
        if (f.shown)
            f.shape = shapeAroundField(f.field, f.descriptionShown, m_grid);
    }
    m_insertActive = visibleShapeCount() < kMaxFreeformFields;
}

int TFreeformLayout::minShapeWidth() const
{
    // The larger of the grid minimum and the smallest field plus both margins.
    return std::max(m_minWidth, m_smallestField.width() + 2 * kShapeMargin);
}

int TFreeformLayout::minShapeHeight(bool descriptionShown) const
{
    const int frame = 2 * kShapeMargin + (descriptionShown ? m_grid.descriptionOffset() : 0);
    return std::max(m_minHeight, m_smallestField.height() + frame);
}

// Only the right and bottom edges are checked. A field wider or higher than the area is pinned at
// the left or top and still reaches past.
void TFreeformLayout::keepInFieldArea(QRect& field) const
{
    if (rightOf(field) > m_grid.pageRight())
        field.moveLeft(std::max(m_grid.pageRight() - field.width(), m_grid.pageLeft()));
    if (bottomOf(field) > m_grid.pageBottom())
        field.moveTop(std::max(m_grid.pageBottom() - field.height(), m_grid.contentTop()));
}

int TFreeformLayout::visibleShapeCount() const
{
    return int(std::count_if(m_fields.begin(), m_fields.end(), [](const TFreeformField& f) { return f.shown; }));
}

// The title comes first with field 0, then, for each shown field, its caption before its text box.
// findNeighbour returns indices into this list, not field numbers.
QList<TPageBox> TFreeformLayout::boxes() const
{
    QList<TPageBox> boxes;
    if (m_titleShown)
        boxes.append({TBoxKind::Title, 0, m_title, true});
    for (int k = 1; k <= fieldCount(); ++k) {
        const TFreeformField& f = field(k);
        if (!f.shown)
            continue;
        if (f.descriptionShown)
            boxes.append({TBoxKind::Description, k, f.description, true});
        boxes.append({TBoxKind::Field, k, f.field, true});
    }
    return boxes;
}

void TFreeformLayout::recomputeLimits()
{
    // Nothing is computed without a selection.
    if (m_selected == 0)
        return;
    const TFreeformField& f = field(m_selected);
    // The shape finders skip the selected field's own boxes, so its caption and text box never
    // limit its own drag.
    m_limits = computeDragLimits(m_grid, boxes(), f.shape, m_selected, f.descriptionShown);
}

// A press that misses keeps any earlier selection; only the zone goes back to 0. A hit selects the
// field. Delete then needs two shown fields, split needs fewer than 64, and toggling is always
// allowed.
int TFreeformLayout::press(int number, QPoint at)
{
    if (number < 1 || number > fieldCount() || !field(number).shown)
        return 0;
    const int zone = hitZoneOfShape(at, field(number).shape.size());
    m_zone = zone;
    if (zone == 0)
        return 0;
    m_selected = number;
    const int shown = visibleShapeCount();
    m_deleteActive = shown >= 2;
    m_splitActive = shown < kMaxFreeformFields;
    m_toggleActive = true;
    recomputeLimits();
    return zone;
}

void TFreeformLayout::drag(int dx, int dy)
{
    // Without a press on a handle, a drag has no effect.
    if (m_zone == 0 || m_selected == 0)
        return;
    TFreeformField& f = m_fields[m_selected - 1];
    // dx and dy are one mouse movement, so the shape moves step by step from its current edges.
    const TDragStep step = dragShape(TEdges::of(f.shape), m_zone, dx, dy, m_limits, minShapeWidth(),
                                     minShapeHeight(f.descriptionShown));
    const TFieldFit fit = followShrink(m_grid, step, f.field, f.description, f.descriptionShown);
    f.field = fit.field;
    f.description = fit.description;
    f.shape = fit.shape;
    // As the shape moves, its widened span can meet other neighbours, so the limits are rebuilt
    // after every step.
    recomputeLimits();
}

void TFreeformLayout::release()
{
    if (m_zone == 0 || m_selected == 0) {
        m_zone = 0;
        return;
    }
    // The zone clears but the selection stays, so the buttons stay on and a later press can start
    // a new drag.
    m_zone = 0;
    TFreeformField& f = m_fields[m_selected - 1];
    const TFieldFit fit = fitToGrid(m_grid, f.shape, f.description, f.descriptionShown, minShapeWidth(),
                                    minShapeHeight(f.descriptionShown));
    f.field = fit.field;
    f.description = fit.description;
    f.shape = fit.shape;
}

void TFreeformLayout::deselect()
{
    m_selected = 0;
    m_zone = 0;
    m_splitActive = false;
    m_deleteActive = false;
    m_toggleActive = false;
}

int TFreeformLayout::takeHiddenField()
{
    // Reuses the highest-numbered hidden field. Callers first check that fewer than 64 are shown,
    // so with at most 64 fields either a hidden one or a free number exists.
    for (int k = fieldCount(); k >= 1; --k) {
        if (!field(k).shown)
            return k;
    }
    if (fieldCount() >= kMaxFreeformFields)
        return 0;
    m_fields.append(TFreeformField{});
    return fieldCount();
}

void TFreeformLayout::place(int number, const QRect& rect, bool descriptionShown)
{
    TFreeformField& f = m_fields[number - 1];
    f.shown = true;
    f.field = rect;
    f.descriptionShown = descriptionShown;
    // The caption rect is always set from the grid, even when the caption is not shown, so a later
    // toggle finds it in place.
    f.description = m_grid.descriptionRectAbove(rect);
    f.shape = shapeAroundField(rect, descriptionShown, m_grid);
}

void TFreeformLayout::afterNewField(int shownBefore)
{
    deselect();
    // shownBefore + 1 fields are now shown; insert stays on while that is under 64. Example: 63
    // before gives 64 shown, so insert turns off.
    m_insertActive = shownBefore < kMaxFreeformFields - 1;
}

TFreeformOutcome TFreeformLayout::insertField(int& number)
{
    number = 0;
    const int shownBefore = visibleShapeCount();
    if (shownBefore >= kMaxFreeformFields)
        return TFreeformOutcome::NotPossible;
    QList<QRect> shapes;
    for (const TFreeformField& f : m_fields) {
        if (f.shown)
            shapes.append(f.shape);
    }
    const QRect place = findPlaceForNewField(m_grid, shapes);
    if (place.isEmpty())
        return TFreeformOutcome::NoSpace;
    number = takeHiddenField();
    // An inserted field always starts with its caption shown.
    this->place(number, place, true);
    afterNewField(shownBefore);
    return TFreeformOutcome::Done;
}

TFreeformOutcome TFreeformLayout::splitSelected(int& number)
{
    number = 0;
    const int shownBefore = visibleShapeCount();
    if (m_selected == 0 || shownBefore >= kMaxFreeformFields)
        return TFreeformOutcome::NotPossible;
    TFreeformField& f = m_fields[m_selected - 1];
    const double gx = m_grid.gridX();
    const double gy = m_grid.gridY();
    const int offset = m_grid.descriptionOffset();
    const bool withDescription = f.descriptionShown;
    // The height counts the caption and one grid step of its gap, so a field with a caption splits
    // sooner into rows.
    const int h = f.field.height() + (withDescription ? roundHalfToEven(gy) + offset : 0);
    const int w = f.field.width();
    if (h < 2 * m_minHeight && w < 2 * m_minWidth)
        return TFreeformOutcome::TooSmall;
    // Each half is half the field less half the gap, plus the caption when shown. Example without
    // a caption: height 200, gy 10 gives 100 − 15 = 85. The added field then starts 30 + 85 = 115
    // below the top, so 85 + 30 + 85 = 200.
    const int newHeight = withDescription ? roundHalfToEven(f.field.height() / 2.0 - (3 * gy + offset) / 2.0)
                                          : roundHalfToEven(f.field.height() / 2.0 - 3 * gy / 2.0);
    const int newWidth = roundHalfToEven(f.field.width() / 2.0) - roundHalfToEven(3 * gx / 2.0);
    // The second half takes the size of the first; rounded halves and gap may
    // together be a pixel or two more than the whole, which at the edge of the
    // field area the second half gives up.
    const int addedTop = roundHalfToEven(3 * gy) + f.field.y() + newHeight + (withDescription ? offset : 0);
    const QRect addedBelow(f.field.x(), addedTop, f.field.width(),
                           std::min(newHeight, m_grid.pageBottom() - addedTop));
    const int addedLeft = roundHalfToEven(3 * gx) + f.field.x() + newWidth;
    const QRect addedBeside(addedLeft, f.field.y(), std::min(newWidth, m_grid.pageRight() - addedLeft),
                            f.field.height());
    // Both halves must stay fields and shapes of at least the smallest size;
    // where only one direction allows that, it is taken whatever the
    // proportions say.
    const bool canSplitRows = addedBelow.height() + (withDescription ? offset : 0) + 2 * kShapeMargin
                                  >= minShapeHeight(withDescription);
    const bool canSplitColumns = addedBeside.width() + 2 * kShapeMargin >= minShapeWidth();
    if (!canSplitRows && !canSplitColumns)
        return TFreeformOutcome::TooSmall;
    // Rows are preferred unless the width holds clearly more minimum widths. Example: h 200 over
    // minH 80 plus 1 gives 3.5; w 300 over 83.75 gives 3.58, so the split is into columns.
    bool rows = double(h) / m_minHeight + 1 > double(w) / m_minWidth;
    if (rows && !canSplitRows)
        rows = false;
    else if (!rows && !canSplitColumns)
        rows = true;
    QRect added;
    if (rows) {
        // The shape shrinks by exactly what the field lost. A row split leaves the caption alone;
        // a column split narrows it too.
        f.shape.setHeight(f.shape.height() - (f.field.height() - newHeight));
        f.field.setHeight(newHeight);
        added = addedBelow;
    } else {
        f.shape.setWidth(f.shape.width() - (f.field.width() - newWidth));
        f.field.setWidth(newWidth);
        f.description.setWidth(newWidth);
        added = addedBeside;
    }
    number = takeHiddenField();
    place(number, added, withDescription);
    afterNewField(shownBefore);
    return TFreeformOutcome::Done;
}

TFreeformOutcome TFreeformLayout::deleteSelected(int& number)
{
    number = 0;
    if (m_selected == 0 || visibleShapeCount() < 2)
        return TFreeformOutcome::NotPossible;
    number = m_selected;
    // Hiding keeps the rects, so the number can later be reused by takeHiddenField with new ones.
    TFreeformField& f = m_fields[m_selected - 1];
    f.shown = false;
    f.descriptionShown = false;
    deselect();
    // At least one field is now hidden, so an insert can always find a slot.
    m_insertActive = true;
    return TFreeformOutcome::Done;
}

void TFreeformLayout::toggleDescription()
{
    if (m_selected == 0)
        return;
    TFreeformField& f = m_fields[m_selected - 1];
    const int offset = m_grid.descriptionOffset();
    if (f.descriptionShown) {
        // The caption may sit a little above the field area, as in the fixed
        // designs; the field taking its place does not.
        f.descriptionShown = false;
        // QRect::setTop keeps the bottom edge, so the field grows up into the caption's place.
        // Example: y 100, h 60, offset 20 gives y 80, h 80, unless that crosses the content top.
        f.field.setTop(std::max(f.field.y() - offset, m_grid.contentTop()));
        // Moved down to the field area, the frame keeps at least its smallest size.
        const int missing = minShapeHeight(false) - (f.field.height() + 2 * kShapeMargin);
        if (missing > 0)
            f.field.setHeight(f.field.height() + missing);
    } else {
        f.descriptionShown = true;
        // The top moves down and the bottom stays. Example: y 100, h 60, offset 20 gives y 120, h
        // 40.
        f.field.setTop(f.field.y() + offset);
        // A field made lower than the page would show it grows downwards instead.
        f.field.setHeight(std::max(f.field.height(), m_smallestField.height()));
    }
    keepInFieldArea(f.field);
    if (f.descriptionShown)
        f.description = m_grid.descriptionRectAbove(f.field);
    f.shape = shapeAroundField(f.field, f.descriptionShown, m_grid);
}

QRect toRelativeRect(const QRect& pixels, QSize container, bool clamp)
{
    // A conversion that fails gives an empty QRect.
    return CoordinatesLibrary::toRelativeRect(pixels, container, clamp).value_or(QRect());
}

#pragma once

#include "pages/PageDesigns.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

// Geometry of the freeform mode: the hatched frames ("shapes") the user drags
// around the text fields of a page, the limits that keep fields apart, the
// search for free space, splitting, and the neighbour finders that also serve
// keyboard moves between elements. Pure functions and one plain session class,
// so every figure can be checked without a display; the widgets only mirror
// what is decided here.
//
// Edges follow the page's own convention: right = left + width and
// bottom = top + height (not QRect::right(), which is one less).

// A shape lies this far outside its field (and its description line) on every side.
constexpr int kShapeMargin = 5;
constexpr int kMaxFreeformFields = 64;

inline int rightOf(const QRect& r) { return r.x() + r.width(); }
inline int bottomOf(const QRect& r) { return r.y() + r.height(); }

// The smallest shape: an eighth of the field area less the gaps between fields.
int minFieldWidth(const TPageGrid& grid);
int minFieldHeight(const TPageGrid& grid);

// The smallest field a page shows. Laying out a freeform page stretches every
// field to a twentieth of the notebook, so the mode makes none smaller: such a
// field would grow into its neighbour or past the field area once accepted.
QSize smallestFieldSize(const TPageGrid& grid);

// Hit zones of a shape: 1 top-left, 2 top, 3 top-right, 4 right, 5 bottom-right,
// 6 bottom, 7 bottom-left, 8 left, 9 inside (move), 0 nowhere.
int hitZoneOfShape(QPoint at, QSize shape);

// The shape around a field, with or without its description line above it.
QRect shapeAroundField(const QRect& field, bool descriptionShown, const TPageGrid& grid);

// ---- Neighbours ------------------------------------------------------------

enum class TBoxKind { Title, Description, Field };

// One element of a page as the neighbour finders see it.
struct TPageBox
{
    TBoxKind kind = TBoxKind::Field;
    int field = 0;  // number of the field (or of the field the description line belongs to)
    QRect rect;
    bool shown = true;
};

enum class TSearchDirection { Up, Down, Left, Right };

// Index into boxes of the nearest shown box wholly on that side of `from` whose
// span across the search overlaps from's span widened by `widen` on both sides;
// -1 when there is none. Boxes for which skip(index) holds are not candidates.
int findNeighbour(const QList<TPageBox>& boxes, const QRect& from, TSearchDirection direction, int widen,
                  const std::function<bool(int)>& skip);

// Neighbour of box `element` (an index into boxes), never the element itself.
int getUpperFolivoElement(const QList<TPageBox>& boxes, int element);
int getLowerFolivoElement(const QList<TPageBox>& boxes, int element);
int getLeftFolivoElement(const QList<TPageBox>& boxes, int element);
int getRightFolivoElement(const QList<TPageBox>& boxes, int element);

// Neighbour of a shape, ignoring the selected field and its description line.
// The shape's span is widened so that a neighbour just beside it counts too.
int getUpperFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid);
int getLowerFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid);
int getLeftFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                const TPageGrid& grid);
int getRightFolivoElementByShape(const QList<TPageBox>& boxes, const QRect& shape, int selectedField,
                                 const TPageGrid& grid);

// ---- Dragging ----------------------------------------------------------------

// Edges of a shape while it is dragged.
struct TEdges
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static TEdges of(const QRect& r) { return {r.x(), r.y(), rightOf(r), bottomOf(r)}; }
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const TEdges&) const = default;
};

// An edge stays strictly inside its limit.
struct TDragLimits
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TDragLimits&) const = default;
};

TDragLimits computeDragLimits(const TPageGrid& grid, const QList<TPageBox>& boxes, const QRect& shape,
                              int selectedField, bool descriptionShown);

struct TDragStep
{
    TEdges shape;
    bool shrankHorizontally = false;
    bool shrankVertically = false;
};

// One mouse movement of dx, dy with the handle of `zone` held.
TDragStep dragShape(const TEdges& shape, int zone, int dx, int dy, const TDragLimits& limits, int minWidth,
                    int minHeight);

struct TFieldFit
{
    QRect field;
    QRect description;  // left, top and width follow the field; its height stays
    QRect shape;
};

// A field follows its shape at once when the shape shrinks, so it never sticks out.
TFieldFit followShrink(const TPageGrid& grid, const TDragStep& step, const QRect& field, const QRect& description,
                       bool descriptionShown);
// On release: field and shape snap to the grid, the frame no smaller than the
// minimum and the field inside the field area.
TFieldFit fitToGrid(const TPageGrid& grid, const QRect& shape, const QRect& description, bool descriptionShown,
                    int minWidth = 0, int minHeight = 0);

// ---- Free space --------------------------------------------------------------

// A point is free when no shown shape covers it (with the shapes' left and top margins).
bool isFreeSpaceAtPoint(const QList<QRect>& shownShapes, double y, double x);

// The field a new field gets at the first free place in reading order, with
// room for its description line, inside the field area; an empty rect when
// there is none.
QRect findPlaceForNewField(const TPageGrid& grid, const QList<QRect>& shownShapes);

// ---- The session ---------------------------------------------------------------

struct TFreeformField
{
    bool shown = false;
    bool descriptionShown = false;
    QRect field;
    QRect description;
    QRect shape;
};

enum class TFreeformOutcome { Done, NoSpace, TooSmall, NotPossible };

// The arrangement of one page while the freeform mode is on. Index 0 is field
// 1; fields keep their numbers until the arrangement is accepted.
class TFreeformLayout
{
public:
    TFreeformLayout(const TPageGrid& grid, const QRect& title, bool titleShown, QList<TFreeformField> fields);

    const TPageGrid& grid() const { return m_grid; }
    int minWidth() const { return m_minWidth; }
    int minHeight() const { return m_minHeight; }
    const QList<TFreeformField>& fields() const { return m_fields; }
    const TFreeformField& field(int number) const { return m_fields[number - 1]; }
    int fieldCount() const { return int(m_fields.size()); }
    int visibleShapeCount() const;

    int selected() const { return m_selected; }
    bool dragging() const { return m_zone != 0; }
    int dragZone() const { return m_zone; }
    const TDragLimits& dragLimits() const { return m_limits; }

    bool insertActive() const { return m_insertActive; }
    bool splitActive() const { return m_splitActive; }
    bool deleteActive() const { return m_deleteActive; }
    bool toggleActive() const { return m_toggleActive; }

    // The page's shown elements for the neighbour finders.
    QList<TPageBox> boxes() const;

    // Press at `at` inside the shape of field `number`: the zone, 0 when it
    // misses every handle (nothing happens then).
    int press(int number, QPoint at);
    void drag(int dx, int dy);
    void release();
    void deselect();

    // The number of the new field (0 unless Done). A new field takes the
    // highest-numbered hidden field, or the next number when all are shown.
    TFreeformOutcome insertField(int& number);
    TFreeformOutcome splitSelected(int& number);
    // Hides the selected field; refused while it is the only one shown.
    TFreeformOutcome deleteSelected(int& number);
    void toggleDescription();

private:
    int takeHiddenField();
    // The smallest shape around a field that is no smaller than smallestFieldSize.
    int minShapeWidth() const;
    int minShapeHeight(bool descriptionShown) const;
    // Moves a field that reaches past the right or bottom edge of the field area back inside.
    void keepInFieldArea(QRect& field) const;
    void afterNewField(int shownBefore);
    void recomputeLimits();
    void place(int number, const QRect& field, bool descriptionShown);

    TPageGrid m_grid;
    QRect m_title;
    bool m_titleShown = true;
    int m_minWidth = 0;
    int m_minHeight = 0;
    QSize m_smallestField;
    QList<TFreeformField> m_fields;
    int m_selected = 0;
    int m_zone = 0;
    TDragLimits m_limits;
    bool m_insertActive = true;
    bool m_splitActive = false;
    bool m_deleteActive = false;
    bool m_toggleActive = false;
};

// A pixel rectangle in 1/10000 of the container. Without clamping a rectangle
// partly outside keeps its true proportions.
QRect toRelativeRect(const QRect& pixels, QSize container, bool clamp);

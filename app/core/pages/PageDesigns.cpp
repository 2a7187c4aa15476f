/*
 * Turns a client size into the rectangles of a page. TPageGrid divides the size into 200 steps
 * each way, snaps values to those steps and derives the title, description and content bands from
 * them. layoutPageDesign then lets a TDesignBuilder place the numbered fields of one fixed design.
 * placeFields chooses the arrangement by design number: each place() call stores a final field
 * rectangle together with its description rectangle, and later calls read earlier fields back
 * through left, top, width, height, belowOf and rightOf. Designs outside the fixed range get the
 * title rectangle only, and every result is recomputed from the grid on each call.
 */
#include "pages/PageDesigns.h"

#include "shell/CoordinatesLibrary.h"

#include "PageDesignNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Rounds to the nearest integer, with halves going to the even neighbour: 2.5 gives 2 *
// round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4, while all other values go through std::round
// unchanged.
double roundEven(double value)
{
    // std::round goes away from zero on halves; only exact halves need the even neighbour.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

// These are markers for place(), not sizes: the two lowest int values, kept distinct, mean "fill
// to the page's right edge" and "fill down to its bottom".
constexpr int kToRight = std::numeric_limits<int>::min();
constexpr int kToBottom = std::numeric_limits<int>::min() + 1;

// Places the fields of one design. Later fields refer to the final bounds of
// earlier ones, so the order of the place() calls matters.
class TDesignBuilder
{
    const TPageGrid& g;  // declared first: the quantities below are computed from it

public:
    const double gx, gy;
    const int L, T, W, H, R, B, DH;
    const int Y1;                     // top of a first-row field with a description line above it
    const double hw, tw, hh, th, qh;  // half, third and quarter widths and heights, unrounded
    const int XH, XM, XR;             // left edges of the right half, the middle and the right third
    const int h2, h3, h4;             // heights of the upper rows of two, three and four

    // Each initializer uses only members declared above it, such as Y1 reading T, DH and gy, or XH
    // reading hw. Members are built in declaration order, so moving a declaration below its users
    // would read an unset value. With a 1000 x 800 client (gx 5, gy 4) this gives L 5, T 60, W
    // 990, H 736, DH 36, Y1 100 and hw 487.5. XH is sx(507.5) = 510, because 507.5 / 5 = 101.5
    // rounds to the even 102 steps.
    explicit TDesignBuilder(const TPageGrid& grid)
        : g(grid),
          gx(grid.gridX()),
          gy(grid.gridY()),
          L(grid.pageLeft()),
          T(grid.contentTop()),
          W(grid.contentWidth()),
          H(grid.contentHeight()),
          R(grid.pageRight()),
          B(grid.pageBottom()),
          DH(grid.descriptionHeight()),
          Y1(sy(T + DH + gy)),
          hw((W - 3 * gx) / 2),
          tw((W - 6 * gx) / 3),
          hh((H - 3 * gy) / 2),
          th((H - 6 * gy) / 3),
          qh((H - 9 * gy) / 4),
          XH(sx(L + hw + 3 * gx)),
          XM(sx(L + tw + 3 * gx)),
          XR(sx(L + W - tw)),
          h2(sy(hh - 2 * gy - DH)),
          h3(sy(th - DH - 3 * gy)),
          h4(sy(qh - DH - 3 * gy))
    {
    }

    // Both snap through the page grid, so every position computed here lands on a grid line.
    int sx(double v) const { return g.snapToGridX(v); }
    int sy(double v) const { return g.snapToGridY(v); }

    // width kToRight: up to the page's right edge; height kToBottom: down to its bottom.
    void place(int number, int left, int top, int width, int height, bool descriptionShown = true)
    {
        // A marker width is resolved against the left edge passed in, so the field ends exactly at
        // pageRight; in the example grid a field at XH 510 gets width 995 - 510 = 485.
        if (width == kToRight)
            width = R - left;
        if (height == kToBottom)
            height = B - top;
        // number must lie between 1 and 9, the size of m_fields; placing the same number again
        // overwrites its slot.
        TFieldPlacement& p = m_fields[size_t(number - 1)];
        p.field = QRect(left, top, width, height);
        // The description rectangle is always computed, even when hidden, and it comes from the
        // field's final rectangle.
        p.description = g.descriptionRectAbove(p.field);
        p.descriptionShown = descriptionShown;
        // m_count keeps the highest number placed, so fields may be placed out of order, as the
        // three-column designs do, and fields() still returns all of them.
        m_count = std::max(m_count, number);
    }

    int left(int f) const { return field(f).left(); }
    int top(int f) const { return field(f).top(); }
    int width(int f) const { return field(f).width(); }
    int height(int f) const { return field(f).height(); }
    // Top of the field under f, leaving room for that field's description line.
    int belowOf(int f) const { return sy(top(f) + height(f) + DH + 6 * gy); }
    // Left edge right of field f, one column gap away.
    int rightOf(int f) const { return sx(left(f) + width(f) + 3 * gx); }
    // Width of a middle field starting at middleLeft, so that it keeps equal
    // gaps to its neighbours a and c.
    int middleWidth(int a, int c, int middleLeft) const { return left(a) + width(a) + left(c) - 2 * middleLeft; }

    // Copies slots 1 to m_count in number order; every case in placeFields places each number from
    // 1 to its count, so no default slot is returned.
    QList<TFieldPlacement> fields() const { return QList<TFieldPlacement>(m_fields.begin(), m_fields.begin() + m_count); }

private:
    QRect field(int f) const { return m_fields[size_t(f - 1)].field; }

    std::array<TFieldPlacement, 9> m_fields{};
    int m_count = 0;
};

// Fields with a shown description start at Y1, so their description line fits above them, while
// full-width top fields start at T with the description hidden. Where a field's size depends on a
// field with a higher number, that higher number is placed first.
void placeFields(TDesignBuilder& b, int design)
{
    const int L = b.L, T = b.T, W = b.W, Y1 = b.Y1, XH = b.XH, XM = b.XM, XR = b.XR;
    const int h2 = b.h2, h3 = b.h3, h4 = b.h4;
    const double gy = b.gy, hh = b.hh, th = b.th, hw = b.hw, tw = b.tw;
    const int DH = b.DH;
    // Passed as the descriptionShown argument, so it hides the description line of the field it is
    // given to.
    const bool hidden = false;
    // A full-width field at the top: no description line, the title line stands in for it.
    const int bigTopHeight = b.sy(hh + 3 * gy - DH);

    switch (design) {
    case 2:  // ONE_FIELD
        b.place(1, L, T, W, b.H, hidden);
        break;
    case 3:  // TWO_FIELDS_HORIZONTAL
        // In the example, bigTopHeight = sy(362 + 12 - 36) = sy(338) = 336, so field 1 spans 60 to
        // 396. Field 2 starts at belowOf(1) = sy(60 + 336 + 36 + 24) = 456 and runs to 796.
        b.place(1, L, T, W, bigTopHeight, hidden);
        b.place(2, L, b.belowOf(1), W, kToBottom);
        break;
    case 4:  // TWO_FIELDS_VERTICAL
        // Field 1 is sx(487.5) = 490 wide in the example and ends at 495, so field 2 at XH 510
        // keeps a 3 * gx = 15 gap. Field 2 copies field 1's height, which kToBottom has already
        // resolved.
        b.place(1, L, Y1, b.sx(hw), kToBottom);
        b.place(2, XH, Y1, kToRight, b.height(1));
        break;
    case 5:  // THREE_FIELDS_VERTICAL
        b.place(1, L, Y1, b.sx(tw), kToBottom);
        // Field 3 goes before field 2 because middleWidth needs field 3's left edge.
        b.place(3, XR, Y1, kToRight, b.height(1));
        b.place(2, XM, Y1, b.middleWidth(1, 3, XM), b.height(1));
        break;
    case 6:  // THREE_FIELDS_HORIZONTAL
        // Rows one and two are about a third of the height each; the last row takes what remains
        // down to the bottom, which absorbs the rounding.
        b.place(1, L, T, W, b.sy(th - DH + gy), hidden);
        b.place(2, L, b.belowOf(1), W, b.height(1));
        b.place(3, L, b.belowOf(2), W, kToBottom);
        break;
    case 7:  // THREE_FIELDS_BIG_LEFT
        b.place(1, L, Y1, b.sx(hw), kToBottom);
        b.place(2, XH, Y1, kToRight, h2);
        // Field 3 sits under field 2 in the right column and fills the rest of it.
        b.place(3, b.left(2), b.belowOf(2), kToRight, kToBottom);
        break;
    case 8:  // THREE_FIELDS_BIG_RIGHT
        b.place(1, L, Y1, b.sx(hw), h2);
        b.place(2, L, b.belowOf(1), b.width(1), kToBottom);
        b.place(3, XH, Y1, kToRight, kToBottom);
        break;
    case 9:  // THREE_FIELDS_BIG_TOP
        b.place(1, L, T, W, bigTopHeight, hidden);
        b.place(2, L, b.belowOf(1), b.sx(hw), kToBottom);
        b.place(3, XH, b.top(2), kToRight, b.height(2));
        break;
    case 10:  // THREE_FIELDS_BIG_BOTTOM
        b.place(1, L, Y1, b.sx(hw), h2);
        b.place(2, XH, Y1, kToRight, b.height(1));
        b.place(3, L, b.belowOf(1), W, kToBottom);
        break;
    case 11:  // FOUR_FIELDS_SQUARES
        b.place(1, L, Y1, b.sx(hw), h2);
        b.place(2, XH, Y1, kToRight, b.height(1));
        b.place(3, L, b.belowOf(1), b.width(1), kToBottom);
        // Field 4 takes its column from field 2 and its row from field 3, which closes the
        // two-by-two grid.
        b.place(4, b.left(2), b.top(3), b.width(2), b.height(3));
        break;
    case 12:  // FOUR_FIELDS_BIG_RIGHT
        b.place(1, L, Y1, b.sx(hw), h3);
        b.place(2, XH, Y1, kToRight, kToBottom);
        b.place(3, L, b.belowOf(1), b.width(1), b.height(1));
        b.place(4, L, b.belowOf(3), b.width(1), kToBottom);
        break;
    case 13:  // FOUR_FIELDS_BIG_LEFT
        b.place(1, L, Y1, b.sx(hw), kToBottom);
        // rightOf(1) puts the right column one gap past field 1's snapped edge rather than at XH;
        // in the example both give 510.
        b.place(2, b.rightOf(1), Y1, kToRight, h3);
        b.place(3, b.left(2), b.belowOf(2), b.width(2), b.height(2));
        b.place(4, b.left(2), b.belowOf(3), b.width(2), kToBottom);
        break;
    case 14:  // FOUR_FIELDS_THREE_TOP
        b.place(1, L, Y1, b.sx(tw), h2);
        b.place(3, XR, Y1, kToRight, b.height(1));
        b.place(2, XM, Y1, b.middleWidth(1, 3, XM), b.height(1));
        b.place(4, L, b.belowOf(1), W, kToBottom);
        break;
    case 15:  // FOUR_FIELDS_ONE_BIG_TOP
        b.place(1, L, T, W, bigTopHeight, hidden);
        b.place(2, L, b.belowOf(1), b.sx(tw), kToBottom);
        b.place(4, XR, b.top(2), kToRight, b.height(2));
        b.place(3, XM, b.top(2), b.middleWidth(2, 4, XM), b.height(2));
        break;
    case 16:  // FIVE_FIELDS_THREE_TOP
        b.place(1, L, Y1, b.sx(tw), h2);
        b.place(3, XR, Y1, kToRight, b.height(1));
        b.place(2, XM, Y1, b.middleWidth(1, 3, XM), b.height(1));
        b.place(4, L, b.belowOf(1), b.sx(hw), kToBottom);
        b.place(5, XH, b.top(4), kToRight, b.height(4));
        break;
    case 17:  // FIVE_FIELDS_TWO_TOP
        b.place(1, L, Y1, b.sx(hw), h2);
        b.place(2, XH, Y1, kToRight, b.height(1));
        b.place(3, L, b.belowOf(1), b.sx(tw), kToBottom);
        b.place(5, XR, b.top(3), kToRight, b.height(3));
        b.place(4, XM, b.top(3), b.middleWidth(3, 5, XM), b.height(3));
        break;
    case 18:  // FIVE_FIELDS_SQUARES_BIG_RIGHT
        b.place(1, L, Y1, b.sx(tw), h2);
        b.place(5, XR, Y1, kToRight, kToBottom);
        b.place(2, XM, Y1, b.middleWidth(1, 5, XM), b.height(1));
        b.place(3, L, b.belowOf(1), b.width(1), kToBottom);
        // Field 1's width, not field 2's: the two small squares of a column stay alike.
        b.place(4, b.left(2), b.top(3), b.width(1), b.height(3));
        break;
    case 19:  // FIVE_FIELDS_TWO_BIG_LEFT
        b.place(1, L, Y1, b.sx(hw), h2);
        b.place(2, b.rightOf(1), Y1, kToRight, h3);
        b.place(3, b.left(2), b.belowOf(2), b.width(2), b.height(2));
        b.place(4, L, b.belowOf(1), b.width(1), kToBottom);
        b.place(5, b.left(2), b.belowOf(3), b.width(2), kToBottom);
        break;
    case 20:  // FIVE_FIELDS_TWO_LEFT_TOP_BIG
        // Field 1 is about two of the three row heights tall, beside fields 2 and 3; field 5 then
        // shares field 4's row.
        b.place(1, L, Y1, b.sx(hw), b.sy(2 * th - DH + gy));
        b.place(2, b.rightOf(1), Y1, kToRight, h3);
        b.place(3, b.left(2), b.belowOf(2), b.width(2), b.height(2));
        b.place(4, L, b.belowOf(1), b.width(1), kToBottom);
        b.place(5, b.left(2), b.top(4), b.width(2), b.height(4));
        break;
    case 21:  // FIVE_FIELDS_TWO_RIGHT_BOTTOM_BIG
        b.place(1, L, Y1, b.sx(hw), h3);
        b.place(2, XH, Y1, kToRight, b.height(1));
        b.place(3, L, b.belowOf(1), b.width(1), b.height(1));
        b.place(4, L, b.belowOf(3), b.width(1), kToBottom);
        b.place(5, b.left(2), b.top(3), kToRight, kToBottom);
        break;
    case 22:  // FIVE_FIELDS_BIG_LEFT
        b.place(1, L, Y1, b.sx(hw), kToBottom);
        // h4 divides the right column into four rows, fields 2 to 5, with the last taking the
        // remainder.
        b.place(2, XH, Y1, kToRight, h4);
        b.place(3, b.left(2), b.belowOf(2), b.width(2), b.height(2));
        b.place(4, b.left(2), b.belowOf(3), b.width(2), b.height(2));
        b.place(5, b.left(2), b.belowOf(4), b.width(2), kToBottom);
        break;
    case 23:  // SIX_FIELDS_TWO_COLUMNS
        b.place(1, L, Y1, b.sx(hw), h3);
        b.place(2, XH, Y1, kToRight, b.height(1));
        b.place(3, L, b.belowOf(1), b.width(1), b.height(1));
        b.place(4, b.left(2), b.top(3), kToRight, b.height(1));
        b.place(5, L, b.belowOf(3), b.width(1), kToBottom);
        b.place(6, b.left(2), b.top(5), kToRight, kToBottom);
        break;
    case 24:  // SEVEN_FIELDS_WEEK
        b.place(1, L, Y1, b.sx(tw), h2);
        b.place(3, XR, Y1, kToRight, b.height(1));
        b.place(2, XM, Y1, b.middleWidth(1, 3, XM), b.height(1));
        b.place(4, L, b.belowOf(1), b.width(1), kToBottom);
        b.place(5, b.left(2), b.top(4), b.width(2), b.height(4));
        // Fields 6 and 7 split the third column below field 3 into one row of height h4 and the
        // rest.
        b.place(6, b.left(3), b.top(4), kToRight, h4);
        b.place(7, b.left(3), b.belowOf(6), kToRight, kToBottom);
        break;
    case 25:  // NINE_FIELDS_THREE_COLUMNS
        b.place(1, L, Y1, b.sx(tw), h3);
        b.place(3, XR, Y1, kToRight, b.height(1));
        b.place(2, XM, Y1, b.middleWidth(1, 3, XM), b.height(1));
        b.place(4, L, b.belowOf(1), b.width(1), b.height(1));
        b.place(5, b.left(2), b.top(4), b.width(2), b.height(1));
        b.place(6, b.left(3), b.top(4), kToRight, b.height(1));
        b.place(7, L, b.belowOf(4), b.width(1), kToBottom);
        b.place(8, b.left(2), b.top(7), b.width(2), kToBottom);
        b.place(9, b.left(3), b.top(7), kToRight, kToBottom);
        break;
    // An unlisted number leaves m_count at 0, so fields() returns an empty list.
    default:
        break;
    }
}

}  // namespace

int roundHalfToEven(double value)
{
    return static_cast<int>(roundEven(value));
}

// A grid step is a two-hundredth of the client size each way. For 1000 x 800 the steps are 5 and
// 4, the title starts at 4 with height 40, and the description height is 36 with offset 44. The
// content width is snap(990) = 990, the content top snap(4 + 40 + 16) = 60 and the content height
// snap(snap(796) - 60) = 736, so the page ends at right 995 and bottom 796.
TPageGrid::TPageGrid(QSize clientSize)
    : m_clientSize(clientSize),
      m_gridX(clientSize.width() > 0 ? clientSize.width() / 200.0 : 0.0),
      m_gridY(clientSize.height() > 0 ? clientSize.height() / 200.0 : 0.0)
{
    m_pageLeft = roundHalfToEven(m_gridX);
    m_titleTop = roundHalfToEven(m_gridY);
    m_titleHeight = roundHalfToEven(10 * m_gridY);
    m_descriptionHeight = roundHalfToEven(9 * m_gridY);
    m_descriptionOffset = roundHalfToEven(11 * m_gridY);
    m_contentWidth = snapToGridX(clientSize.width() - 2 * m_gridX);
    m_contentTop = snapToGridY(m_titleTop + m_titleHeight + 4 * m_gridY);
    m_contentHeight = snapToGridY(snapToGridY(clientSize.height() - m_titleTop) - m_contentTop);
}

int TPageGrid::snapToGridX(double value) const
{
    // Rounds to a whole number of steps and then back to pixels; a zero value or a zero step gives
    // 0 steps. A result of 0 or less becomes the first line, one step in, and anything past 200
    // steps is held at the last line. With step 5, 0 gives 5 and 1020 gives 1000.
    const double steps = (value == 0 || m_gridX == 0) ? 0.0 : roundEven(value / m_gridX);
    int r = roundHalfToEven(steps * m_gridX);
    if (r <= 0)
        r = roundHalfToEven(m_gridX);
    const int lastLine = roundHalfToEven(200 * m_gridX);
    if (r >= lastLine)
        r = lastLine;
    return r;
}

int TPageGrid::snapToGridY(double value) const
{
    // Uses the same rounding and lower bound as snapToGridX but no upper bound, so values past the
    // client height stay as snapped.
    const double steps = (value == 0 || m_gridY == 0) ? 0.0 : roundEven(value / m_gridY);
    int r = roundHalfToEven(steps * m_gridY);
    if (r <= 0)
        r = roundHalfToEven(m_gridY);
    return r;
}

QRect TPageGrid::titleRect() const
{
    return QRect(m_pageLeft, m_titleTop, m_contentWidth, m_titleHeight);
}

QRect TPageGrid::descriptionRectAbove(const QRect& field) const
{
    // The description's top lies descriptionOffset above the field's top; with offset 44 and
    // height 36 it ends 8 pixels above the field.
    return QRect(field.left(), field.top() - m_descriptionOffset, field.width(), m_descriptionHeight);
}

bool isFixedPageDesign(int design)
{
    // The freeform value itself does not count as fixed, and neither does anything above
    // kPageDesignLast.
    return design > kPageDesignFreeform && design <= kPageDesignLast;
}

TPageDesignLayout layoutPageDesign(const TPageGrid& grid, int design)
{
    TPageDesignLayout layout;
    layout.design = design;
    layout.title = grid.titleRect();
    // Returns before any builder is made, which leaves fields empty.
    if (!isFixedPageDesign(design))
        return layout;
    TDesignBuilder builder(grid);
    placeFields(builder, design);
    layout.fields = builder.fields();
    return layout;
}

TPageDesignLayout layoutPageDesign(QSize clientSize, int design)
{
    // Builds a temporary grid for this one layout.
    return layoutPageDesign(TPageGrid(clientSize), design);
}

QRect toAbsoluteRect(int left, int top, int width, int height, QSize container)
{
    // Packs the four numbers into a QRect and leaves the conversion to CoordinatesLibrary.
    return CoordinatesLibrary::toAbsoluteRect(QRect(left, top, width, height), container, true);
}

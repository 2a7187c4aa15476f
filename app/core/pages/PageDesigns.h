#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Geometry of the fixed page designs. Nothing here is stored: every layout is
// computed afresh from the notebook's client size on a grid of 200 x 200
// cells, so pages follow resizing and zoom exactly. Pure functions only; the
// page widgets, the freeform mode and the design picker's miniatures all draw
// from here, so a picture and a page can never disagree.

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
int roundHalfToEven(double value);

class TPageGrid
{
public:
    // A client size that is not positive in one direction gives a grid step of 0
    // there; the rectangles then collapse to the snap rules' minimum values.
    explicit TPageGrid(QSize clientSize);

    QSize clientSize() const { return m_clientSize; }
    double gridX() const { return m_gridX; }
    double gridY() const { return m_gridY; }

    // Nearest grid line, never left of the first; never right of the last.
    int snapToGridX(double value) const;
    // Nearest grid line, never above the first; pages may grow downwards.
    int snapToGridY(double value) const;

    int pageLeft() const { return m_pageLeft; }
    int titleTop() const { return m_titleTop; }
    int titleHeight() const { return m_titleHeight; }
    int descriptionHeight() const { return m_descriptionHeight; }
    // How far a description line's top lies above its field's top.
    int descriptionOffset() const { return m_descriptionOffset; }
    int contentWidth() const { return m_contentWidth; }
    int contentTop() const { return m_contentTop; }
    int contentHeight() const { return m_contentHeight; }
    int pageRight() const { return m_pageLeft + m_contentWidth; }
    int pageBottom() const { return m_contentTop + m_contentHeight; }

    QRect titleRect() const;
    // Where a field's description line goes when it is shown.
    QRect descriptionRectAbove(const QRect& field) const;

private:
    QSize m_clientSize;
    double m_gridX = 0;
    double m_gridY = 0;
    int m_pageLeft = 0;
    int m_titleTop = 0;
    int m_titleHeight = 0;
    int m_descriptionHeight = 0;
    int m_descriptionOffset = 0;
    int m_contentWidth = 0;
    int m_contentTop = 0;
    int m_contentHeight = 0;
};

struct TFieldPlacement
{
    QRect field;
    QRect description;  // valid also when hidden, so a later toggle knows the place
    bool descriptionShown = true;
};

struct TPageDesignLayout
{
    int design = 0;
    QRect title;
    // Index 0 is field 1. Empty for freeform pages (their rectangles are the
    // user's) and for undefined designs, which show the title line only.
    QList<TFieldPlacement> fields;

    // A design that hides field 1's description line lets the title line take
    // over that caption when the title is empty, so the caption does not vanish.
    bool copiesFirstDescriptionToTitle() const { return !fields.isEmpty() && !fields.first().descriptionShown; }
};

bool isFixedPageDesign(int design);

// A freeform rectangle in 1/10000 of the container to pixels: at least a
// twentieth of the container in each direction and never past its edge.
QRect toAbsoluteRect(int left, int top, int width, int height, QSize container);
TPageDesignLayout layoutPageDesign(const TPageGrid& grid, int design);
TPageDesignLayout layoutPageDesign(QSize clientSize, int design);

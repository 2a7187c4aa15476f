#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Relative coordinates: rectangles the user places (freeform fields, the
// calendar and reminder panels) are kept in ten-thousandths of their
// container's width (left, width) and height (top, height), so they follow
// every window size. Pure functions, no widgets; rounding is to the nearest
// integer with halves to the even neighbour throughout.
namespace CoordinatesLibrary {

constexpr int kRelativeUnits = 10000;

// Nearest integer, halves to the even neighbour (std::nearbyint in the default
// rounding mode): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
int roundHalfEven(double value);

// The smallest width and height a rectangle gets in a container: a twentieth
// of each side.
QSize minimumAbsoluteSize(QSize container);

// Relative units to pixels of a container. Width and height are raised to
// minimumAbsoluteSize; with clamping, values below 1 give 0, above
// 10000 the full size, and the rectangle is cut at the container's far edges.
QRect toAbsoluteRect(const QRect& relative, QSize container, bool clamp);

// Pixels to relative units. A container without area (a minimised window, a
// hidden panel) gives no value: the caller keeps the rectangle it stored, so
// nothing is divided by zero and a panel saved meanwhile keeps its place.
// The floors of width and height are a twentieth of the container counted in
// pixels, as files written so far have them.
std::optional<QRect> toRelativeRect(const QRect& pixels, QSize container, bool clamp);

}  // namespace CoordinatesLibrary

/*
 * Converts between stored relative rectangles and pixel rectangles of a container. Both directions
 * scale each coordinate on its own axis and raise width and height to a floor. When asked, they
 * clip values into range and shorten the rectangle at the far edges.
 */
#include "shell/CoordinatesLibrary.h"

#include <algorithm>
#include <cmath>

namespace CoordinatesLibrary {

int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

QSize minimumAbsoluteSize(QSize container)
{
    return QSize(roundHalfEven(container.width() / 20.0), roundHalfEven(container.height() / 20.0));
}

QRect toAbsoluteRect(const QRect& relative, QSize container, bool clamp)
{
    const auto scale = [clamp](int value, int size) {
        // Zero returns early, so the division below never divides by zero. E.g. x 2500 in an
        // 800-pixel width gives 800 / (10000 / 2500) = 200.
        if (value == 0 || (clamp && value < 1))
            return 0;
        if (clamp && value > kRelativeUnits)
            return size;
        return roundHalfEven(double(size) / (double(kRelativeUnits) / double(value)));
    };
    const int wn = container.width();
    const int hn = container.height();
    const int left = scale(relative.x(), wn);
    const int top = scale(relative.y(), hn);
    const QSize least = minimumAbsoluteSize(container);
    int width = std::max(scale(relative.width(), wn), least.width());
    int height = std::max(scale(relative.height(), hn), least.height());
    if (clamp) {
        // Clipping comes after the floor, so the far edge wins: left 780 in an 800-wide container
        // with the 40-pixel floor width shrinks to 20.
        width = std::min(width, std::max(0, wn - left));
        height = std::min(height, std::max(0, hn - top));
    }
    return QRect(left, top, width, height);
}

std::optional<QRect> toRelativeRect(const QRect& pixels, QSize container, bool clamp)
{
    const int wn = container.width();
    const int hn = container.height();
    if (wn <= 0 || hn <= 0)
        return std::nullopt;
    const auto scale = [clamp](int value, int size) {
        if (value == 0 || (clamp && value < 1))
            return 0;
        if (clamp && value > size)
            return kRelativeUnits;
        // E.g. 200 pixels of an 800-pixel width give 200 / 800 * 10000 = 2500 units.
        return roundHalfEven(double(value) / double(size) * kRelativeUnits);
    };
    const int left = scale(pixels.x(), wn);
    const int top = scale(pixels.y(), hn);
    int width = std::max(scale(pixels.width(), wn), roundHalfEven(wn / 20.0));
    int height = std::max(scale(pixels.height(), hn), roundHalfEven(hn / 20.0));
    if (clamp) {
        width = std::min(width, std::max(0, kRelativeUnits - left));
        height = std::min(height, std::max(0, kRelativeUnits - top));
    }
    return QRect(left, top, width, height);
}

}  // namespace CoordinatesLibrary

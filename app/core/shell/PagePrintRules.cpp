/*
 * Computes the printed size of a page picture, plus a sixteen-step grey palette with a
 * nearest-grey lookup for greyscale prints.
 */
#include "shell/PagePrintRules.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero; c > 0, a, b >= 0.
qint64 mulDivRounded(qint64 a, qint64 b, qint64 c)
{
    // Adding c before dividing by 2c rounds halves up: 3 * 5 / 2 gives (30 + 2) / 4 = 8.
    return (a * b * 2 + c) / (c * 2);
}

}  // namespace

namespace PagePrintRules {

QSize fitPictureOnPage(QSize picture, QSize page)
{
    if (picture.isEmpty() || page.isEmpty())
        return QSize();
    const double pictureRatio = double(picture.width()) / picture.height();
    const double pageRatio = double(page.width()) / page.height();
    if (pictureRatio > pageRatio)
        return QSize(page.width(), int(mulDivRounded(picture.height(), page.width(), picture.width())));
    return QSize(int(mulDivRounded(picture.width(), page.height(), picture.height())), page.height());
}

std::array<uint32_t, kGreyCount> greyPalette()
{
    std::array<uint32_t, kGreyCount> palette{};
    for (int i = 0; i < kGreyCount; ++i) {
        const uint32_t v = uint32_t(i * 17);
        palette[size_t(i)] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
    return palette;
}

int nearestGreyIndex(int red, int green, int blue)
{
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < kGreyCount; ++i) {
        const int v = i * 17;
        const int distance = (red - v) * (red - v) + (green - v) * (green - v) + (blue - v) * (blue - v);
        // Strict less keeps the lower index on ties. E.g. (100, 100, 100) picks index 6, grey 102,
        // at distance 12 against 675 for index 5.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace PagePrintRules

#pragma once

#include <QSize>

#include <array>
#include <cstdint>

// How a page picture reaches the paper: its size on the page, and the greys
// of a greyscale print.
namespace PagePrintRules {

constexpr int kGreyCount = 16;

// The picture fitted into the page with its aspect ratio kept, anchored at the
// top left: the full page width when the picture is relatively wider than the
// page, else the full page height. The other side is a 64-bit product divided
// with rounding to the nearest integer, halves away from zero. Empty for an
// empty picture or page.
QSize fitPictureOnPage(QSize picture, QSize page);

// Entry i is the grey with red = green = blue = i * 17, as 0xAARRGGBB.
std::array<uint32_t, kGreyCount> greyPalette();

// The palette entry nearest to the colour by RGB distance.
int nearestGreyIndex(int red, int green, int blue);

}  // namespace PagePrintRules

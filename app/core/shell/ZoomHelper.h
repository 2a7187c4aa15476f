#pragma once

#include <QRect>
#include <QSize>
#include <QStringView>

// The main window's layout: every element's rectangle and every automatic font
// size follow from the window's client size, its outer height and the screen
// height. Pure functions over one metrics record; the window only places what
// is computed here. All values are device-independent pixels.
namespace ZoomHelper {

enum class TSizeClass { Small, Medium, Large };

// Large above 750 pixels of outer height, small up to 450, medium between.
TSizeClass sizeClassOf(int outerHeight);

struct TZoomInput
{
    QSize client;          // W, H
    int outerHeight = 0;   // the window's frame height
    int screenHeight = 0;  // the height of the window's screen
    bool toolbarShown = false;
};

struct TLayoutMetrics
{
    TSizeClass sizeClass = TSizeClass::Medium;
    bool T = false;  // tool bar shown
    int W = 0, H = 0;
    // Constants of the size class.
    int E = 0, TB = 0, SB = 0, ST = 0, SS = 0, k = 0, j = 0;
    int buttonHeightDivisor = 25, buttonGapDivisor = 19;
    int tabStartMargin = 0, tabMargin = 0;
    // Fixed values.
    int B = 30, M = 72, R = 150;
    // Derived.
    int PW = 0, PH = 0, TT = 0, CL = 0, BL = 0, SW = 0, CT = 0, CH = 0, BU = 0, G = 0;
    // Page grid of the page area.
    double gridX = 0, gridY = 0;
    int contentWidth = 0, contentTop = 0;
    // Height factors (two decimals) and the text zoom percent of rich-text fields.
    double F = 1.0, S = 1.0;
    int Z = 100;
};

TLayoutMetrics computeLayoutMetrics(const TZoomInput& input);

// round(height / 1024 * 100) / 100.
double heightFactor(int height);
// p = round(outer / screen * 100); Z = 100 - round((100 - p) / 2); 100 in the
// large class when that comes out above 90. A screen of no height gives 100.
int textZoomPercent(int outerHeight, int screenHeight, TSizeClass sizeClass);

// An element's rectangle by its control name; (100, 100, 100, 100) for a name
// neither table knows.
QRect layoutRect(const TLayoutMetrics& m, QStringView name);
QRect layoutRectExtra(const TLayoutMetrics& m, QStringView name);

// Category button `index` (1 to 20); the selected one sticks out to the left.
QRect categoryButtonRect(const TLayoutMetrics& m, int index, bool selected);

// Point size for an element by the stored size s (0 = automatic); 0 for names
// without a rule.
int zoomFontSize(const TLayoutMetrics& m, QStringView name, int stored);

}  // namespace ZoomHelper

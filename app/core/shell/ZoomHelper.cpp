/*
 * Turns the window's outer and client size into layout metrics for the main window. A size class
 * picks a set of constants, and computeLayoutMetrics derives every value from them once.
 * layoutRect, layoutRectExtra, categoryButtonRect and zoomFontSize then only read those metrics. A
 * name not matched there gets a 100 x 100 rectangle at (100, 100) or font size 0.
 */
#include "shell/ZoomHelper.h"

#include "pages/PageDesigns.h"
#include "shell/CoordinatesLibrary.h"

#include <algorithm>

using CoordinatesLibrary::roundHalfEven;

namespace ZoomHelper {

namespace {

struct TClassConstants
{
    int E, TB, SB, ST, SS, k, j, heightDivisor, gapDivisor, tabStartMargin, tabMargin;
};

// One row of constants per size class, in the field order of TClassConstants; computeLayoutMetrics
// copies them into the metrics.
constexpr TClassConstants kLarge{10, 38, 14, 2, 25, -13, 0, 25, 19, -5, 20};
constexpr TClassConstants kMedium{0, 31, 14, 1, 23, 16, 15, 25, 19, -7, 10};
constexpr TClassConstants kSmall{0, 31, 12, 1, 20, 48, 30, 23, 35, -8, 3};

const TClassConstants& constantsOf(TSizeClass c)
{
    return c == TSizeClass::Large ? kLarge : c == TSizeClass::Medium ? kMedium : kSmall;
}

int byClass(TSizeClass c, int large, int medium, int small)
{
    return c == TSizeClass::Large ? large : c == TSizeClass::Medium ? medium : small;
}

}  // namespace

TSizeClass sizeClassOf(int outerHeight)
{
    // An outer height of 751 is Large, 750 and 451 are Medium, and 450 is Small.
    if (outerHeight > 750)
        return TSizeClass::Large;
    if (outerHeight >= 451)
        return TSizeClass::Medium;
    return TSizeClass::Small;
}

double heightFactor(int height)
{
    // Rounded to two decimals: a height of 768 gives 75 / 100 = 0.75.
    return roundHalfEven(height / 1024.0 * 100.0) / 100.0;
}

int textZoomPercent(int outerHeight, int screenHeight, TSizeClass sizeClass)
{
    if (screenHeight <= 0)
        return 100;
    const int p = roundHalfEven(double(outerHeight) / double(screenHeight) * 100.0);
    // E.g. outer 610 on a 1000 screen gives p = 61, and (100 - 61) / 2 = 19.5 rounds to the even
    // 20, so z = 80. Large windows reaching 91 or more jump to 100.
    const int z = 100 - roundHalfEven((100 - p) / 2.0);
    if (sizeClass == TSizeClass::Large && z > 90)
        return 100;
    return z;
}

TLayoutMetrics computeLayoutMetrics(const TZoomInput& input)
{
    TLayoutMetrics m;
    m.sizeClass = sizeClassOf(input.outerHeight);
    const TClassConstants& c = constantsOf(m.sizeClass);
    m.T = input.toolbarShown;
    m.W = input.client.width();
    m.H = input.client.height();
    m.E = c.E;
    m.TB = c.TB;
    m.SB = c.SB;
    m.ST = c.ST;
    m.SS = c.SS;
    m.k = c.k;
    m.j = c.j;
    m.buttonHeightDivisor = c.heightDivisor;
    m.buttonGapDivisor = c.gapDivisor;
    m.tabStartMargin = c.tabStartMargin;
    m.tabMargin = c.tabMargin;
    m.R = m.W >= 1271 ? 150 : 100;
    // The toolbar term adds M only while the toolbar is shown, here and in the layout functions.
    const int toolbar = m.T ? m.M : 0;
    m.PW = m.W - 2 * m.B - m.R;
    m.PH = m.E + m.H - 2 * m.B - m.SB - m.TB - toolbar;
    m.TT = m.E + m.H - m.B - m.TB;
    m.CL = m.B + m.PW + m.B / 2 - 6;
    m.BL = m.R / 10 + m.CL;
    m.SW = m.R - m.R / 10 + 2;
    m.CT = 3 * m.B - m.k;
    m.CH = m.PH - m.B - m.j + toolbar + 2 * m.k;
    // Integer divisions: in the Medium class a CH of 500 gives BU = 20 and G = 100 / 19 = 5.
    m.BU = m.CH / m.buttonHeightDivisor;
    m.G = m.BU * 5 / m.buttonGapDivisor;
    // The grid is built from the page size just computed, so PW and PH must be set before it.
    const TPageGrid grid(QSize(m.PW, m.PH));
    m.gridX = grid.gridX();
    m.gridY = grid.gridY();
    m.contentWidth = grid.contentWidth();
    m.contentTop = grid.contentTop();
    m.F = heightFactor(input.outerHeight);
    m.S = heightFactor(input.screenHeight);
    m.Z = textZoomPercent(input.outerHeight, input.screenHeight, m.sizeClass);
    return m;
}

QRect layoutRect(const TLayoutMetrics& m, QStringView name)
{
    const int toolbar = m.T ? m.M : 0;
    if (name == u"ntbNotebook")
        return QRect(m.B, m.B + toolbar, m.PW, m.PH);
    if (name == u"scbScrollBar")
        return QRect(roundHalfEven(m.gridX) + m.B, m.TT - m.SB, m.contentWidth, m.SB);
    // The tab set spans from B + 34 to W - B - R - 34, leaving room for the 34-pixel new and
    // delete tab panels on either side.
    if (name == u"AdvTabSet")
        return QRect(m.B + 34, m.TT, m.W - 2 * m.B - m.R - 68, m.TB);
    if (name == u"pnlNewTab")
        return QRect(m.B, m.TT, 34, 38);
    if (name == u"pnlDeleteTab")
        return QRect(m.W - m.B - m.R - 34, m.TT, 34, 38);
    if (name == u"edtSearchBox")
        return QRect(m.W - m.B - 2 * m.SS - m.PW / 10 - 4 - m.R, m.ST, m.PW / 10, m.SS);
    if (name == u"JvPanelQuitSearch")
        return QRect(m.W - m.B - m.SS - m.R, m.ST, m.SS, m.SS);
    if (name == u"JvPanelStartSearch")
        return QRect(m.W - m.B - 2 * m.SS - 2 - m.R, m.ST, m.SS, m.SS);
    if (name == u"pnlMinimizeField")
        return QRect(m.PW - 65, m.contentTop + m.B, 44, 44);
    if (name == u"imgExitIcon")
        return QRect(m.W - 22, 5, 19, 19);
    if (name == u"imgMaximizeIcon")
        return QRect(m.W - 42, 5, 19, 19);
    if (name == u"imgMinimizeIcon")
        return QRect(m.W - 62, 5, 19, 19);
    if (name == u"pnlImageMainMenu")
        return QRect(5, 5, 18, 11);
    if (name == u"cbtSaveButton") {
        // Three quarters of R by integer division: R 150 gives 150 - 37 = 113, centred on SW / 2 +
        // BL.
        const int w = m.R - m.R / 4;
        const int h = m.CH / 35;
        const int lift = m.sizeClass == TSizeClass::Small ? 8 : 17;
        return QRect(m.SW / 2 + m.BL - w / 2, m.H - h / 2 - lift, w, h);
    }
    if (name == u"imgSchriftzug")
        return QRect(50, 0, 150, 30);
    if (name == u"pnlFreeform")
        return QRect(m.B, m.B, m.contentWidth + 16, m.T ? 72 : 51);
    if (name == u"imgFreeformInsertField")
        return QRect(12, 1, 101, 47);
    if (name == u"imgFreeformSplitField")
        return QRect(134, 1, 101, 47);
    if (name == u"imgFreeformDeleteField")
        return QRect(256, 1, 101, 47);
    if (name == u"imgFreeformToggleDescription")
        return QRect(378, 1, 101, 47);
    if (name == u"xpbFreeformOkay")
        return QRect(m.contentWidth - 82, 2, 80, 21);
    if (name == u"xpbFreeformCancel")
        return QRect(m.contentWidth - 82, 25, 80, 21);
    if (name == u"sttFreeformLabel")
        return QRect(489, 1, m.contentWidth - 581, 46);
    return QRect(100, 100, 100, 100);
}

QRect layoutRectExtra(const TLayoutMetrics& m, QStringView name)
{
    const int toolbar = m.T ? m.M : 0;
    if (name == u"edtSearchBoxLEFT")
        return QRect(m.B + 100, m.ST, m.PW / 10, m.SS);
    if (name == u"JvPanelStartSearchLEFT")
        return QRect(m.PW / 10 + m.B + 100, m.ST, m.SS, m.SS);
    if (name == u"imgSchriftzugSEARCHBOX_LEFT")
        return QRect(m.PW / 10 + m.B + m.SS + 102, 0, 150, 30);
    if (name == u"imgArrowUp") {
        const int a = byClass(m.sizeClass, 3, 2, 1);
        return QRect(m.SW / 2 + m.BL - 15, m.CT - a - 25, 30, 25);
    }
    if (name == u"imgArrowDown") {
        const int e = byClass(m.sizeClass, 3, 2, -1);
        // CT + 19 * G + 20 * BU is the bottom of category button 20 in categoryButtonRect. The
        // arrow sits e pixels below it, or 1 pixel above it for Small.
        return QRect(m.SW / 2 + m.BL - 15, e + m.CT + 19 * m.G + 20 * m.BU, 30, 25);
    }
    if (name == u"tbrBigToolBar")
        return QRect(m.B, m.B, m.PW - 6, 44);
    // The small toolbar sits right under the 44-pixel big one. Together they are 72 high, the
    // height of pnlMenuAufZu and of the freeform panel with the toolbar shown.
    if (name == u"tbrSmallToolBar")
        return QRect(m.B, m.B + 44, m.PW - 6, 28);
    if (name == u"pnlMenuAufZu")
        return QRect(m.B + m.PW - 6, m.B, 12, 72);
    if (name == u"pnlCalendarInit") {
        // E.g. PW 1200 gives max(120, 150) = 150; below 960 the width stays 120. Both init panels
        // are anchored 12 pixels from the page's right edge and 5 above its bottom.
        const int width = m.PW < 960 ? 120 : std::max(120, m.PW / 8);
        const int height = std::max(120, m.PH / 5);
        return QRect(m.PW + m.B - width - 12, m.PH + m.B + toolbar - height - 5, width, height);
    }
    if (name == u"PreviewDateInit")
        return QRect(m.W / 2 - m.PW / 4, m.H - 30, m.PW / 2, 30);
    if (name == u"pnlReminderInit") {
        const int width = m.PW / 3;
        const int height = m.PH / 2;
        return QRect(m.PW + m.B - width - 12, m.PH + m.B + toolbar - height - 5, width, height);
    }
    return QRect(100, 100, 100, 100);
}

QRect categoryButtonRect(const TLayoutMetrics& m, int index, bool selected)
{
    // Index 1 is the top button at CT, and each next one moves down by BU + G. The selected button
    // starts at CL, R / 10 pixels left of the others.
    return QRect(selected ? m.CL : m.BL, m.CT + (index - 1) * (m.BU + m.G), m.SW, m.BU);
}

int zoomFontSize(const TLayoutMetrics& m, QStringView name, int stored)
{
    const TSizeClass c = m.sizeClass;
    // A stored size below 1 means automatic. Otherwise the stored value is raised by 5, or by 6
    // for the calendar buttons; the search box ignores it.
    const bool automatic = stored < 1;
    const auto scaled = [](double factor, double base) { return std::max(5, roundHalfEven(base * factor)); };
    if (name == u"edtSearchBox")
        return byClass(c, 9, 7, 6);
    if (name == u"TextField")
        return automatic ? std::clamp(roundHalfEven(10 * m.S), 8, 11) : stored + 5;
    if (name == u"Title")
        return automatic ? scaled(m.F, byClass(c, 19, 17, 15)) : stored + 5;
    if (name == u"Description")
        return automatic ? scaled(m.F, byClass(c, 18, 16, 14)) : stored + 5;
    if (name == u"Category")
        return automatic ? scaled(m.F, 12) : stored + 5;
    if (name == u"AdvTabSet")
        return automatic ? byClass(c, 11, 9, 7) : stored + 5;
    if (name == u"Calendar")
        return automatic ? byClass(c, 9, 7, 6) : stored + 5;
    if (name == u"CalendarButtons")
        return automatic ? byClass(c, 10, 8, 7) : stored + 6;
    if (name == u"PreviewDate")
        return automatic ? byClass(c, 10, 9, 8) : stored + 5;
    if (name == u"Reminder")
        return automatic ? byClass(c, 9, 8, 7) : stored + 5;
    return 0;
}

}  // namespace ZoomHelper

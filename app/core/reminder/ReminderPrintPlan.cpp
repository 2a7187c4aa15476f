/*
 * Lays out a text grid for printing as plain numbers in tenths of a millimetre. It picks the
 * paper, how many rows fit a page, each shown column's x and width, and each row's y. It then puts
 * each row's texts on the page the row falls on.
 */
#include "reminder/ReminderPrintPlan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 100;       // 10 mm left and right
constexpr int kFirstRowY = 110;    // 11 mm from the top
constexpr int kBottomSpace = 300;  // below the last row: the rule and the page line
constexpr double kTenthsPerPixel = 3.0;

}  // namespace

TPrintPlan planStringGridPrint(const std::vector<QStringList>& rows, const std::vector<int>& columnWidths,
                               int paperWidthMm, int paperHeightMm)
{
    TPrintPlan plan;
    if (paperWidthMm <= 0 || paperHeightMm <= 0) {
        paperWidthMm = 210;
        paperHeightMm = 297;
    }
    plan.paperWidth = paperWidthMm;
    plan.paperHeight = paperHeightMm;
    const int height = paperHeightMm * 10;
    // A4 gives (2970 - 300) / 36 = 74 rows per page, the header row included. 150 rows make (150 +
    // 73) / 74 = 3 pages, and no rows still make one page.
    plan.rowsPerPage = std::max(1, (height - kBottomSpace) / plan.rowStep);
    const int rowCount = int(rows.size());
    plan.pageCount = std::max(1, (rowCount + plan.rowsPerPage - 1) / plan.rowsPerPage);
    plan.bottomRuleY = height - 200;
    plan.pageTextTop = height - 160;
    plan.right = std::max(kMargin + 1, paperWidthMm * 10 - kMargin);

    std::vector<int> shown;
    int screenTotal = 0;
    for (int c = 0; c < int(columnWidths.size()); ++c) {
        if (columnWidths[size_t(c)] > 0) {
            shown.push_back(c);
            screenTotal += columnWidths[size_t(c)];
        }
    }
    const int printable = plan.right - plan.left;
    // On A4 the printable width is 1900: 500 screen pixels would scale by 3.8 but are capped at 3,
    // while 1000 pixels scale by 1.9.
    const double scale = screenTotal > 0 ? std::min(kTenthsPerPixel, double(printable) / screenTotal) : 0.0;
    std::vector<int> xs;
    std::vector<int> widths;
    double x = plan.left;
    for (const int c : shown) {
        const double next = x + columnWidths[size_t(c)] * scale;
        xs.push_back(int(std::lround(x)));
        // Widths come from rounded running edges, so neighbouring columns meet without gaps and
        // rounding errors do not add up along the row.
        widths.push_back(std::max(0, int(std::lround(next)) - int(std::lround(x))));
        x = next;
    }

    for (int p = 0; p < plan.pageCount; ++p) {
        TPrintPage page;
        page.number = p + 1;
        page.pageText = QStringLiteral("Page: %1 of %2").arg(p + 1).arg(plan.pageCount);
        const int first = p * plan.rowsPerPage;
        const int last = std::min(rowCount, first + plan.rowsPerPage);
        for (int r = first; r < last; ++r) {
            TPrintRow row;
            // Each page starts its rows again at 11 mm.
            row.y = kFirstRowY + (r - first) * plan.rowStep;
            for (size_t i = 0; i < shown.size(); ++i)
                row.cells.push_back({xs[i], widths[i], rows[size_t(r)].value(shown[i])});
            page.rows.push_back(std::move(row));
        }
        plan.pages.push_back(std::move(page));
    }
    return plan;
}

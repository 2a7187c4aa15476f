#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Where every text of a printed grid goes, in tenths of a millimetre from the
// paper's top-left corner: the title, two rules, the page line and the rows,
// page by page. Only visible columns print; together they are scaled to the
// printable width (never wider than 3 tenths of a millimetre per screen
// pixel) and each text is clipped to its column.
struct TPrintCell
{
    int x = 0;
    int width = 0;
    QString text;
    bool operator==(const TPrintCell&) const = default;
};

struct TPrintRow
{
    int y = 0;
    std::vector<TPrintCell> cells;
};

struct TPrintPage
{
    int number = 1;
    QString pageText;  // "Page: 1 of 3"
    std::vector<TPrintRow> rows;
};

struct TPrintPlan
{
    // Paper size in whole millimetres; A4 portrait stands in when the printer reports none.
    int paperWidth = 0;
    int paperHeight = 0;
    int rowsPerPage = 1;
    int pageCount = 1;
    int titleTop = 20;
    int titleFontHeight = 48;
    int topRuleY = 100;
    int ruleWidth = 5;
    int bottomRuleY = 0;
    int pageTextTop = 0;
    int textFontHeight = 36;
    int rowStep = 36;
    int left = 100;
    int right = 0;
    std::vector<TPrintPage> pages;
};

// rows are the grid's rows, the header first, each with one text per column;
// columnWidths are the screen widths (a negative width is a hidden column).
TPrintPlan planStringGridPrint(const std::vector<QStringList>& rows, const std::vector<int>& columnWidths,
                               int paperWidthMm, int paperHeightMm);

/*
 * Prints grid rows on a QPrinter following the layout from planStringGridPrint. The printer's
 * printable size is first turned into millimetres for the planner. The painter is then scaled so
 * that the plan's coordinates, in tenths of a millimetre, map to device pixels. Each planned page
 * gets the title, two horizontal rules, its page text and its cells.
 */
#include "reminder/ReminderPrint.h"

#include <QPageLayout>
#include <algorithm>
#include <QPainter>
#include <QPrinter>

QString printProblemText()
{
    return QStringLiteral("Problem while trying to print.\r\nPlease make sure that your printer is ready and try again.");
}

QString printQuestionText()
{
    return QStringLiteral("Do you want to print the reminder dates now?\r\nIt is no print preview possible!");
}

bool PrintStringGrid(QPrinter& printer, const std::vector<QStringList>& rows, const std::vector<int>& columnWidths,
                     const QString& title, int orientation)
{
    // Any orientation other than 1 prints portrait.
    printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(title);
    // Full-page mode measures from the paper's corner rather than from the printer's margins.
    printer.setFullPage(true);
    if (!printer.isValid())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;

    // max(1, ...) keeps the divisions below from dividing by zero.
    const int dpiX = std::max(1, printer.logicalDpiX());
    const int dpiY = std::max(1, printer.logicalDpiY());
    // Pixels divided by dpi gives inches, times 25.4 gives millimetres: 4961 pixels at 600 dpi is
    // 210 mm.
    const int paperWidth = int(double(printer.width()) / dpiX * 25.4);
    const int paperHeight = int(double(printer.height()) / dpiY * 25.4);
    const TPrintPlan plan = planStringGridPrint(rows, columnWidths, paperWidth, paperHeight);
    // Everything below is in tenths of a millimetre.
    painter.scale(dpiX / 254.0, dpiY / 254.0);
    const int width = plan.paperWidth * 10;

    QFont titleFont(QStringLiteral("Sans Serif"));
    titleFont.setPixelSize(plan.titleFontHeight);
    QFont textFont(QStringLiteral("Sans Serif"));
    // Font pixel sizes are in the scaled units: cell text is three quarters of textFontHeight, and
    // the page text uses the full height.
    textFont.setPixelSize(plan.textFontHeight * 3 / 4);
    QFont pageFont(textFont);
    pageFont.setPixelSize(plan.textFontHeight);
    QPen rule(Qt::black);
    rule.setWidth(plan.ruleWidth);

    for (const TPrintPage& page : plan.pages) {
        // Each page numbered above 1 starts on a new sheet, while the first goes on the sheet the
        // printer already opened.
        if (page.number > 1)
            printer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRect(0, plan.titleTop, width, plan.titleFontHeight * 2), Qt::AlignHCenter | Qt::AlignTop,
                         title);
        painter.setPen(rule);
        painter.drawLine(0, plan.topRuleY, width, plan.topRuleY);
        painter.drawLine(0, plan.bottomRuleY, width, plan.bottomRuleY);
        painter.setPen(Qt::black);
        painter.setFont(pageFont);
        painter.drawText(QRect(0, plan.pageTextTop, width, plan.textFontHeight * 2), Qt::AlignHCenter | Qt::AlignTop,
                         page.pageText);
        painter.setFont(textFont);
        for (const TPrintRow& row : page.rows) {
            for (const TPrintCell& cell : row.cells) {
                const QRect box(cell.x, row.y, cell.width, plan.rowStep);
                painter.save();
                // The clip keeps long text inside its cell; the text starts 5 units, half a
                // millimetre, from the cell's left edge.
                painter.setClipRect(box);
                painter.drawText(box.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, cell.text);
                painter.restore();
            }
        }
    }
    // The result is end()'s own, so a failure while finishing the job also answers false.
    return painter.end();
}

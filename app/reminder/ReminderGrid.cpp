/*
 * Presents a vector of TReminderRow to a QTableView and paints its cells. The model always reports
 * at least one row, and rowAt hands back a shared empty row for any index outside the records, so
 * an empty list shows one blank row. The delegate paints each cell from reminderCellLook: icons in
 * column 0, the priority bar in column 5, and text elsewhere. Any exception while painting is
 * caught and reported only once.
 */
#include "reminder/ReminderGrid.h"

#include "AppMessages.h"
#include "reminder/ReminderPictures.h"

#include <QApplication>
#include <algorithm>
#include <QPainter>

void TReminderGridModel::setRows(std::vector<TReminderRow> rows)
{
    // A full reset: attached views drop their selection and current index along with the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const TReminderRow& TReminderGridModel::rowAt(int modelRow) const
{
    // Example: in a model with no records, row 0 (the blank row shown by rowCount) gets m_empty,
    // and so does any negative index.
    return modelRow >= 0 && modelRow < int(m_rows.size()) ? m_rows[size_t(modelRow)] : m_empty;
}

int TReminderGridModel::rowCount(const QModelIndex& parent) const
{
    // Example: no records give 1 row, and 3 records give 3 rows.
    return parent.isValid() ? 0 : std::max(1, int(m_rows.size()));
}

int TReminderGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kReminderColumnCount;
}

QVariant TReminderGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const TReminderRow& row = rowAt(index.row());
        // Column 0 shows its icon code as words in the tooltip. A code that is not numeric reads
        // as 0 through toInt.
        if (role == Qt::ToolTipRole && index.column() == 0)
            return reminderIconWords(row.iconCode.toInt());
        return row.cell(index.column());
    }
    return {};
}

QVariant TReminderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // QStringList::value gives an empty string for a section past the list.
    return reminderHeaderTexts().value(section);
}

TReminderGridDelegate::TReminderGridDelegate(const TReminderGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void TReminderGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    try {
        // Every exception is caught here, so none leaves the paint call.
        stgReminderDrawCell(*painter, option, index);
    } catch (...) {
        // Once: a failure here repeats with every paint of the grid.
        if (!m_failureShown) {
            m_failureShown = true;
            AppMessages::reportUnexpectedFailure(QStringLiteral("stgReminderDrawCell"));
        }
    }
}

void TReminderGridDelegate::stgReminderDrawCell(QPainter& p, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const TReminderRow& row = m_model.rowAt(index.row());
    const int column = index.column();
    const QRect cell = option.rect;
    const QPalette& palette = option.palette;
    const TReminderCellLook look = reminderCellLook(row, column, selected);

    p.save();
    // The clip keeps icons and text from drawing into the neighbouring cells.
    p.setClipRect(cell);
    QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    // The cell's own colour, when set, replaces the palette's colour, whether or not the cell is
    // selected.
    if (look.background)
        background = QColor::fromRgb(*look.background);
    p.fillRect(cell, background);
    if (column == 0) {
        int x = cell.x();
        // An empty code is passed as -1 instead of toInt's 0, so an empty code stays distinct from
        // code 0.
        for (const TReminderIcon icon : reminderIconsOfCode(row.iconCode.isEmpty() ? -1 : row.iconCode.toInt())) {
            // Each icon is centred vertically and placed kReminderIconStep pixels right of the one
            // before, starting at the cell's left edge.
            ReminderPictures::drawIcon(p, QPoint(x, cell.y() + (cell.height() - ReminderPictures::kIconSize) / 2), icon);
            x += kReminderIconStep;
        }
    } else if (column == 5) {
        ReminderPictures::drawPriorityBar(p, cell, look.bar);
    } else {
        QFont font = option.font;
        font.setBold(look.bold);
        p.setFont(font);
        QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        if (look.font)
            text = QColor::fromRgb(*look.font);
        p.setPen(text);
        const QString value = row.cell(column);
        // Column 1 is left-aligned with a 5-pixel indent, and the other text columns are centred.
        if (column == 1)
            p.drawText(cell.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, value);
        else
            p.drawText(cell, Qt::AlignCenter, value);
    }
    // Restores the clip, font and pen so the next cell starts from the painter's earlier state.
    p.restore();
}

// Tables of the RTF reader: \trowd row definitions, \intbl paragraphs, \cell and
// \row marks and their nested forms (\itap, \nestcell, \nestrow) into QTextTable.
//
// A row's cells are only known once its \row mark is read (many writers repeat the
// row definition right before it), so cells are filled as their text comes and
// the row's widths, backgrounds and merges are applied at its end.

#include "RtfReading.h"

#include <QTextTable>

namespace Rtf::Reading {

int TReader::tableLevel() const
{
    const int level = paragraph().nestingLevel > 0 ? paragraph().nestingLevel : (paragraph().inTable ? 1 : 0);
    return qMin(level, kMaxTableNesting);
}

TRowDefinition& TReader::rowDefinition()
{
    // Row properties of nested tables come inside {\*\nesttableprops ...}.
    const int level = state().nestedRowProperties ? qMax(2, tableLevel()) : 1;
    if (int(m_rowDefinitions.size()) < level)
        m_rowDefinitions.resize(size_t(level));
    return m_rowDefinitions[size_t(level - 1)];
}

bool TReader::tableWord(const QByteArray& word, bool hasParameter, int parameter)
{
    Q_UNUSED(hasParameter);
    if (word == "intbl") {
        paragraph().inTable = true;
    } else if (word == "itap") {
        paragraph().nestingLevel = qBound(0, parameter, kMaxTableNesting);
    } else if (word == "trowd") {
        rowDefinition() = TRowDefinition();
    } else if (word == "trleft") {
        rowDefinition().leftTwips = qBound(-31680, parameter, 31680);
    } else if (word == "cellx") {
        TRowDefinition& definition = rowDefinition();
        definition.pending.rightTwips = qBound(-31680, parameter, 31680);
        if (definition.cells.size() < size_t(kMaxTableColumns))
            definition.cells.push_back(definition.pending);
        definition.pending = TCellDefinition();
        definition.borderSide = -1;
    } else if (borderWord(word, parameter)) {
    } else if (word == "trrh") {
        rowDefinition().heightTwips = qBound(-31680, parameter, 31680);
    } else if (word == "clvertalt" || word == "clvertalc" || word == "clvertalb") {
        rowDefinition().pending.verticalAlign = word == "clvertalt" ? 0 : word == "clvertalc" ? 1 : 2;
    } else if (word == "clcbpat") {
        rowDefinition().pending.background = qMax(0, parameter);
    } else if (word == "clmgf") {
        rowDefinition().pending.mergeFirst = true;
    } else if (word == "clmrg") {
        rowDefinition().pending.merged = true;
    } else if (word == "clvmgf") {
        rowDefinition().pending.verticalFirst = true;
    } else if (word == "clvmrg") {
        rowDefinition().pending.verticalMerged = true;
    } else if (word == "cell") {
        if (inText())
            endCell(1);
    } else if (word == "nestcell") {
        // A nested cell of the paragraph's own level; a paragraph outside nested
        // tables can only end one that is open.
        const int level = tableLevel() >= 2 ? tableLevel() : int(m_tables.size());
        if (inText() && level >= 2)
            endCell(level);
    } else if (word == "row") {
        if (!inText())
            return true;
        if (m_tables.empty() && tableLevel() == 0)
            endParagraph();  // a row mark outside any table ends the paragraph
        else
            endRow(1);
    } else if (word == "nestrow") {
        if (inText())
            endRow(qMax(2, tableLevel()));
    } else {
        return false;
    }
    return true;
}

void TReader::syncTables()
{
    const int desired = tableLevel();
    if (size_t(desired) == m_tables.size() && (m_tables.empty() || !m_tables.back().moveToCell))
        return;
    syncTablesTo(desired);
}

void TReader::syncTablesTo(int desired)
{
    desired = qMin(desired, kMaxTableNesting);
    while (int(m_tables.size()) > desired)
        closeTable();
    while (int(m_tables.size()) < desired) {
        if (!m_tables.empty() && m_tables.back().moveToCell)
            moveToCell(m_tables.back());
        if (!spendStructure())
            break;
        openTable();
    }
    if (!m_tables.empty() && m_tables.back().moveToCell)
        moveToCell(m_tables.back());
}

void TReader::insertPendingBreaks(int keep)
{
    while (m_pendingBreaks > keep) {
        flushRun();
        m_cursor.insertBlock(blockFormat(), charFormat(state().chars));
        --m_pendingBreaks;
    }
}

void TReader::openTable()
{
    flushRun();
    // The table follows the paragraph that ended last; more paragraph marks are empty paragraphs before it.
    insertPendingBreaks(1);
    m_pendingBreaks = 0;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    // Every change of a table's shape makes Qt walk the whole document: a top-level
    // table starts with the columns of its row definition and room for some rows.
    const size_t index = m_tables.size();
    const int columns = index == 0 && !m_rowDefinitions.empty() ? int(m_rowDefinitions[0].cells.size()) : 1;
    QTextTable* table = m_cursor.insertTable(kFirstTableRows, qBound(1, columns, kMaxTableColumns), format);
    TTableLevel level;
    level.table = table;
    m_tables.push_back(level);
    m_cursor = table->cellAt(0, 0).firstCursorPosition();
    m_blockHasContent = false;
    m_list = nullptr;
}

void TReader::closeTable()
{
    flushRun();
    QTextTable* table = m_tables.back().table;
    const int used = m_tables.back().usedRows;
    m_tables.pop_back();
    if (table->rows() > used)
        table->removeRows(used, table->rows() - used);
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_pendingBreaks = 0;
    m_blockHasContent = false;
    m_list = nullptr;
}

void TReader::moveToCell(TTableLevel& level)
{
    level.moveToCell = false;
    flushRun();
    QTextTable* table = level.table;
    bool beyondLastColumn = false;
    if (level.column >= kMaxTableColumns) {
        // Cells beyond any sensible width go on as paragraphs of the last cell.
        level.column = kMaxTableColumns - 1;
        beyondLastColumn = true;
    }
    if (level.column >= table->columns()) {
        const int add = level.column + 1 - table->columns();
        if (spendStructureFor(qint64(add) * level.usedRows))
            table->appendColumns(add);
        else
            level.column = table->columns() - 1;
    }
    if (level.row >= level.usedRows) {
        if (spendStructureFor(qint64(level.row + 1 - level.usedRows) * table->columns()))
            level.usedRows = level.row + 1;
        else
            level.row = level.usedRows - 1;
    }
    if (level.row >= table->rows()) {
        // Each change of a table's shape costs a walk through the document: rows are
        // added in growing steps and the unused ones removed at the end.
        const int needed = level.row + 1 - table->rows();
        table->appendRows(qMax(needed, qMin(table->rows(), 4096)));
    }
    m_cursor = table->cellAt(level.row, level.column).lastCursorPosition();
    m_pendingBreaks = beyondLastColumn ? 1 : 0;
    m_blockHasContent = false;
    m_list = nullptr;
}

void TReader::endCell(int level)
{
    flushBytes();
    syncTablesTo(level);
    if (int(m_tables.size()) != level)
        return;
    insertPendingBreaks(0);
    flushRun();
    m_cursor.setBlockFormat(blockFormat());
    applyListToCurrentBlock();
    m_pendingBreaks = 0;
    m_blockHasContent = false;
    m_list = nullptr;
    TTableLevel& table = m_tables.back();
    if (spendStructure()) {
        ++table.column;
        table.moveToCell = true;
    }
}

void TReader::endRow(int level)
{
    flushBytes();
    if (int(m_tables.size()) < level)
        return;
    while (int(m_tables.size()) > level)
        closeTable();
    flushRun();
    TTableLevel& table = m_tables.back();
    if (table.row >= table.usedRows)
        return;  // no cell of this row was read
    const size_t definitionIndex = size_t(level - 1);
    if (definitionIndex < m_rowDefinitions.size())
        applyRowDefinition(table, m_rowDefinitions[definitionIndex]);
    ++table.row;
    table.column = 0;
    table.moveToCell = true;
    m_pendingBreaks = 0;
    m_blockHasContent = false;
    m_list = nullptr;
}

// Every word of cell borders is taken here, also where it describes no cell
// (row and paragraph borders), so that none of them is passed over for good.
bool TReader::borderWord(const QByteArray& word, int parameter)
{
    if (!word.startsWith("brdr") && !word.startsWith("clbrdr") && !word.startsWith("trbrdr") && word != "box")
        return false;
    if (word.startsWith("clbrdr")) {
        TRowDefinition& definition = rowDefinition();
        const char side = word.size() == 7 ? word[6] : 0;
        definition.borderSide = side == 't' ? 0 : side == 'b' ? 1 : side == 'l' ? 2 : side == 'r' ? 3 : -1;
        if (definition.borderSide >= 0) {
            definition.pending.hasBorders = true;
            definition.pending.borders[size_t(definition.borderSide)] = TCellBorder();
            definition.pending.borders[size_t(definition.borderSide)].given = true;
        }
        return true;
    }
    if (!word.startsWith("brdr") || word == "brdrbtw" || word == "brdrbar" ||
        (word.size() == 5 && QByteArrayView("tblr").contains(word[4]))) {
        // Borders of the row or of a paragraph: what follows is none of a cell's.
        if (!m_rowDefinitions.empty() || state().nestedRowProperties)
            rowDefinition().borderSide = -1;
        return true;
    }
    if (m_rowDefinitions.empty() && !state().nestedRowProperties)
        return true;
    TRowDefinition& definition = rowDefinition();
    if (definition.borderSide < 0)
        return true;
    TCellBorder& border = definition.pending.borders[size_t(definition.borderSide)];
    using S = QTextFrameFormat::BorderStyle;
    if (word == "brdrw")
        border.widthTwips = qBound(0, parameter, 255);
    else if (word == "brdrcf")
        border.color = qMax(0, parameter);
    else if (word == "brdrnone" || word == "brdrnil")
        border.style = S::BorderStyle_None;
    else if (word == "brdrdb")
        border.style = S::BorderStyle_Double;
    else if (word == "brdrdot")
        border.style = S::BorderStyle_Dotted;
    else if (word == "brdrdash" || word == "brdrdashsm")
        border.style = S::BorderStyle_Dashed;
    else if (word == "brdrdashd")
        border.style = S::BorderStyle_DotDash;
    else if (word == "brdrdashdd")
        border.style = S::BorderStyle_DotDotDash;
    else if (word == "brdrinset")
        border.style = S::BorderStyle_Inset;
    else if (word == "brdroutset")
        border.style = S::BorderStyle_Outset;
    else if (word == "brdrengrave")
        border.style = S::BorderStyle_Groove;
    else if (word == "brdremboss")
        border.style = S::BorderStyle_Ridge;
    else
        border.style = S::BorderStyle_Solid;  // single, thick, hairline, triple, wavy, ...
    return true;
}

namespace {

// Thin single lines all round, no colour: the lines of the table itself.
bool hasTableLines(const TCellDefinition& definition)
{
    for (const TCellBorder& border : definition.borders) {
        if (!border.given || border.style != QTextFrameFormat::BorderStyle_Solid || border.color != 0 ||
            (border.widthTwips != kThinBorderTwips && border.widthTwips != 0))
            return false;
    }
    return true;
}

}  // namespace

// Borders, vertical alignment and row height as the row definition gave them.
// A row that names no cell border, or only the thin lines every table has,
// keeps the table's own lines.
void TReader::applyCellLooks(QTextTableCell& cell, const TCellDefinition& definition, int heightTwips)
{
    const bool borders = definition.hasBorders && !hasTableLines(definition);
    if (!borders && definition.verticalAlign == 0 && heightTwips == 0)
        return;
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    if (borders) {
        for (int side = 0; side < 4; ++side) {
            const TCellBorder& border = definition.borders[size_t(side)];
            const bool drawn = border.given && border.style != QTextFrameFormat::BorderStyle_None;
            const double width = drawn ? (border.widthTwips > 0 ? border.widthTwips : kThinBorderTwips) / 15.0 : 0.0;
            format.setProperty(QTextFormat::TableCellTopBorder + side, width);
            format.setProperty(QTextFormat::TableCellTopBorderStyle + side,
                               drawn ? int(border.style) : int(QTextFrameFormat::BorderStyle_None));
            if (drawn && border.color > 0 && border.color < int(m_colors.size()) && m_colors[size_t(border.color)].isValid())
                format.setProperty(QTextFormat::TableCellTopBorderBrush + side, QBrush(m_colors[size_t(border.color)]));
        }
    }
    if (definition.verticalAlign == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (definition.verticalAlign == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    if (heightTwips != 0)
        format.setProperty(TableRowHeight, heightTwips);
    cell.setFormat(format);
}

void TReader::applyRowDefinition(TTableLevel& level, const TRowDefinition& definition)
{
    QTextTable* table = level.table;
    const int row = level.row;
    const int columns = table->columns();
    const std::vector<TCellDefinition>& cells = definition.cells;

    // Column widths from the cell boundaries; the widest row definition wins.
    if (!cells.empty() && cells.size() >= level.widthsTwips.size()) {
        std::vector<int> widths;
        int left = definition.leftTwips;
        for (const TCellDefinition& cell : cells) {
            widths.push_back(qMax(15, cell.rightTwips - left));
            left = qMax(left, cell.rightTwips);
        }
        if (widths != level.widthsTwips) {
            level.widthsTwips = widths;
            QList<QTextLength> constraints;
            for (int c = 0; c < columns; ++c) {
                constraints << (size_t(c) < widths.size() ? QTextLength(QTextLength::FixedLength, widths[size_t(c)] / 15.0)
                                                          : QTextLength());
            }
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(constraints);
            table->setFormat(format);
        }
    }

    const int count = qMin(int(cells.size()), columns);
    for (int c = 0; c < count; ++c) {
        QTextTableCell cell = table->cellAt(row, c);
        if (cell.row() == row && cell.column() == c)
            applyCellLooks(cell, cells[size_t(c)], definition.heightTwips);
    }
    for (int c = 0; c < count; ++c) {
        const int colour = cells[size_t(c)].background;
        if (colour <= 0 || colour >= int(m_colors.size()) || !m_colors[size_t(colour)].isValid())
            continue;
        QTextTableCell cell = table->cellAt(row, c);
        if (cell.row() != row || cell.column() != c)
            continue;
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setBackground(m_colors[size_t(colour)]);
        cell.setFormat(format);
    }

    // Cells merged into the one before them, left to right. Qt walks the whole table
    // for each merge, so a table with merges in every one of many rows keeps the rest apart.
    const qint64 mergeCost = qint64(table->rows()) * columns;
    for (int c = 1; c < count; ++c) {
        if (!cells[size_t(c)].merged || m_mergeWork + mergeCost > kMaxMergeWork)
            continue;
        m_mergeWork += mergeCost;
        const int first = c - 1;
        int last = c;
        while (last + 1 < count && cells[size_t(last + 1)].merged)
            ++last;
        table->mergeCells(row, first, 1, last - first + 1);
        c = last;
    }
    // Cells merged into the one above them.
    if (row > 0) {
        for (int c = 0; c < count; ++c) {
            if (!cells[size_t(c)].verticalMerged || m_mergeWork + mergeCost > kMaxMergeWork)
                continue;
            m_mergeWork += mergeCost;
            const QTextTableCell above = table->cellAt(row - 1, c);
            if (above.column() != c)
                continue;
            table->mergeCells(above.row(), c, row - above.row() + 1, above.columnSpan());
        }
    }
}

}  // namespace Rtf::Reading

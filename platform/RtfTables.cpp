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

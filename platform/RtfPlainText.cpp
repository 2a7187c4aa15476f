// The text of a rich-text document as the user reads it, for export, search and
// rtf2text: list markers as shown, tables one line per row, nothing hidden.

#include "Rtf.h"
#include "RtfListNumbers.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace Rtf {
namespace {

QString markerOf(const QTextBlock& block, const TListNumbers& numbers)
{
    const QTextList* list = block.textList();
    if (!list)
        return QString();
    if (numbers.isCounted(block)) {
        const QString marker = numbers.markerOf(block);
        return marker.isEmpty() ? QString() : marker + numbers.followOf(block);
    }
    switch (list->format().style()) {
    case QTextListFormat::ListDisc: return QStringLiteral("\u2022\t");
    case QTextListFormat::ListCircle: return QStringLiteral("\u25e6\t");
    case QTextListFormat::ListSquare: return QStringLiteral("\u25aa\t");
    default: break;
    }
    const QString number = list->itemText(block);
    return number.isEmpty() ? QString() : number + u'\t';
}

QString blockText(const QTextBlock& block, const TListNumbers& numbers)
{
    QString text = markerOf(block, numbers);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.charFormat().objectType() == KeptTextObject)
            continue;
        text += fragment.text();
    }
    text.remove(QChar(0x00AD));  // an optional hyphen shows only where a line breaks
    text.replace(QChar(0x2028), u'\n');
    return text;
}

void frameLines(const QTextFrame* frame, QStringList& lines, bool nested, const TListNumbers& numbers);

// One line per row, cells separated by a tab; a cell's paragraphs are joined by
// blanks, so a row stays one line. A table inside a cell is all blanks.
void tableLines(const QTextTable* table, QStringList& lines, bool nested, const TListNumbers& numbers)
{
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column) {
                if (cell.row() == row)
                    column = cell.column() + cell.columnSpan() - 1;  // merged across
                else
                    cells << QString();  // merged from above: the column stays
                continue;
            }
            QStringList parts;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame* child = it.currentFrame()) {
                    QStringList inner;
                    frameLines(child, inner, true, numbers);
                    parts << inner;
                } else {
                    parts << blockText(it.currentBlock(), numbers);
                }
            }
            parts.removeAll(QString());
            QString text = parts.join(u' ');
            text.replace(u'\n', u' ');
            cells << text;
        }
        if (nested)
            cells.removeAll(QString());
        lines << cells.join(nested ? u' ' : u'\t');
    }
}

void frameLines(const QTextFrame* frame, QStringList& lines, bool nested, const TListNumbers& numbers)
{
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        tableLines(table, lines, nested, numbers);
        return;
    }
    bool afterTable = false;
    QStringList own;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            // The empty paragraph a table needs before it at the very start is none of the text.
            if (own.size() == 1 && own.first().isEmpty() && lines.isEmpty())
                own.clear();
            lines << own;
            own.clear();
            frameLines(child, lines, nested, numbers);
            afterTable = true;
            continue;
        }
        own << blockText(it.currentBlock(), numbers);
    }
    // Nor is the empty paragraph that always follows a table at the end.
    if (afterTable && own.size() == 1 && own.first().isEmpty())
        own.clear();
    lines << own;
}

}  // namespace

QString plainText(const QTextDocument& document)
{
    QStringList lines;
    const TListNumbers numbers(document);
    frameLines(document.rootFrame(), lines, false, numbers);
    return lines.join(u'\n');
}

QString rtfToPlainText(const QByteArray& rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    return plainText(document);
}

}  // namespace Rtf

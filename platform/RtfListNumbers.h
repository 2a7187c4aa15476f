#pragma once

#include <QHash>
#include <QString>

class QTextBlock;
class QTextDocument;

namespace Rtf {

// The markers of lists from a list table as the user sees them ("1.", "1.2.1",
// "a)", "•"), counted through the whole document the way word processors count:
// a level goes on after other paragraphs and tables, starts again after an item
// of a level above it, and each list of the document counts on its own.
class TListNumbers
{
public:
    explicit TListNumbers(const QTextDocument& document);

    bool isCounted(const QTextBlock& block) const;
    QString markerOf(const QTextBlock& block) const;  // without what follows it
    QString followOf(const QTextBlock& block) const;  // the tab, blank or nothing after the marker

private:
    QHash<int, QString> m_markers;  // by block number
};

// A number in a list table's number format.
QString listNumberText(int number, int kind);

}  // namespace Rtf

// Lists of the RTF reader: {\*\pn ...} paragraph numbering of the rich-edit
// control, and lists of a list table known by the marker text their writer
// put before each paragraph (\listtext).

#include "RtfReading.h"

#include <QTextBlock>
#include <QTextList>

namespace Rtf::Reading {

TParagraph& TReader::numberingParagraph()
{
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
        const TDestination d = it->destination;
        if (d != TDestination::ParagraphNumbering && d != TDestination::NumberBefore && d != TDestination::NumberAfter)
            return it->paragraph;
    }
    return m_groups.front().paragraph;
}

void TReader::applyListToCurrentBlock()
{
    QTextListFormat::Style style = paragraph().listStyle;
    QString prefix = paragraph().numberPrefix;
    QString suffix = paragraph().numberSuffix;
    if (paragraph().listFromMarker && !m_markerText.isEmpty()) {
        // Lists of a list table are known here by the marker their writer put before the text.
        style = styleOfMarker(m_markerText, &prefix, &suffix);
        if ((style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) && m_list &&
            m_listFormat.style() != style && m_markerText.trimmed().size() <= 2 &&
            (m_listFormat.style() == QTextListFormat::ListLowerAlpha ||
             m_listFormat.style() == QTextListFormat::ListUpperAlpha))
            style = m_listFormat.style();  // "i." after "h." goes on counting letters
    }
    m_markerText.clear();
    if (style == QTextListFormat::ListDisc && !paragraph().listFromMarker) {
        // The bullet a {\*\pn ...} draws tells the kind of bullet.
        const QString bullet = prefix.trimmed();
        if (bullet == QStringLiteral("o") || bullet == QStringLiteral("\u25e6"))
            style = QTextListFormat::ListCircle;
        else if (bullet == QStringLiteral("\u25aa") || bullet == QStringLiteral("\u25a0") || bullet == QStringLiteral("\u00a7"))
            style = QTextListFormat::ListSquare;
    }
    if (style == QTextListFormat::ListStyleUndefined) {
        m_list = nullptr;
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // One list indent leaves room for the marker left of the text.
    format.setIndent(1);
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
        style != QTextListFormat::ListSquare) {
        format.setNumberPrefix(prefix);
        format.setNumberSuffix(suffix.isEmpty() && prefix.isEmpty() ? QStringLiteral(".") : suffix);
    }
    if (m_list && m_listFormat == format) {
        m_list->add(m_cursor.block());
        return;
    }
    m_list = m_cursor.createList(format);
    m_listFormat = format;
}


namespace {

bool isRomanNumber(const QString& core, bool lower)
{
    const QString letters = lower ? QStringLiteral("ivxlcdm") : QStringLiteral("IVXLCDM");
    for (const QChar c : core) {
        if (!letters.contains(c))
            return false;
    }
    // A single "c", "d", "l" or "m" is rather a letter of an alphabetic list.
    return core.size() > 1 || core == letters.mid(0, 1) || core == letters.mid(1, 1) || core == letters.mid(2, 1);
}

}  // namespace

QTextListFormat::Style styleOfMarker(const QString& marker, QString* prefix, QString* suffix)
{
    QString text = marker;
    text.remove(u'\t');
    text = text.trimmed();
    qsizetype start = 0;
    while (start < text.size() && !text[start].isLetterOrNumber())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    const QString core = text.mid(start, end - start);
    const QString before = text.left(start);
    const QString after = text.mid(end);
    const auto numbered = [&](QTextListFormat::Style style) {
        *prefix = before.left(4);
        *suffix = after.left(4);
        return style;
    };
    if (core.isEmpty())
        return text == QStringLiteral("\u00a7") || text == QStringLiteral("\u25aa") || text == QStringLiteral("\u25a0")
                   ? QTextListFormat::ListSquare
                   : QTextListFormat::ListDisc;
    if (core == QStringLiteral("o") && before.isEmpty() && after.isEmpty())
        return QTextListFormat::ListCircle;  // the second-level bullet of word processors
    bool digits = true;
    for (const QChar c : core)
        digits = digits && c.isDigit();
    if (digits)
        return numbered(QTextListFormat::ListDecimal);
    if (isRomanNumber(core, true))
        return numbered(QTextListFormat::ListLowerRoman);
    if (isRomanNumber(core, false))
        return numbered(QTextListFormat::ListUpperRoman);
    if (core.size() <= 3 && core == core.toLower() && core[0].isLetter())
        return numbered(QTextListFormat::ListLowerAlpha);
    if (core.size() <= 3 && core == core.toUpper() && core[0].isLetter())
        return numbered(QTextListFormat::ListUpperAlpha);
    return QTextListFormat::ListDisc;
}

}  // namespace Rtf::Reading

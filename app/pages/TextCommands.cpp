/*
 * Sorts selected lines, inserts a date line and pastes plain text into rich-text fields and line
 * edits. Each command that changes text first asks the lock callback, when one is given, and
 * leaves the text alone when it returns false. Rich-text changes are wrapped in one edit block, so
 * a single undo reverts them. Sorting and pasting give the new text the standard format through
 * TextFormat::applyStandardFormat.
 */
#include "pages/TextCommands.h"

#include <QCollator>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace TextCommands {

QString sortObjectRefusedText()
{
    return QStringLiteral("The selection holds a picture or another embedded object and cannot be sorted.\r\n"
                          "Select only lines of text to sort them.");
}

TSortResult sortRichEdit(QTextCursor& cursor, const QLocale& locale, const TStandardFormat& standard,
                         const TLockCategory& lock)
{
    if (!cursor.hasSelection())
        return TSortResult::NothingSelected;
    QString selected = cursor.selectedText();
    // The object check comes before the lock, so a selection that holds a picture is turned down
    // without locking the category.
    if (selected.contains(QChar::ObjectReplacementCharacter))
        return TSortResult::HoldsObject;
    if (lock && !lock())
        return TSortResult::Refused;
    // selectedText marks paragraph ends with ParagraphSeparator; soft line breaks and newlines are
    // turned into the same mark, so each of them also ends a line to sort.
    selected.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    selected.replace(u'\n', QChar::ParagraphSeparator);
    QStringList lines = selected.split(QChar::ParagraphSeparator);
    // Lines made only of whitespace count as blank and are dropped.
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps lines the collator rates equal, such as "apple" and "Apple", in their
    // original order.
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    TextFormat::applyStandardFormat(cursor, standard);
    cursor.insertText(lines.join(u'\n'));
    cursor.endEditBlock();
    return TSortResult::Sorted;
}

QString formatInsertedDate(const QDate& date, const QLocale& locale)
{
    const QString month = locale.monthName(date.month(), QLocale::ShortFormat);
    // In English, a Monday, 5 January gives "Mon Jan.05": no blank follows the stop, and the day
    // is padded to two digits.
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + u' ' + month +
           (month.endsWith(u'.') ? QString() : QStringLiteral(".")) +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool InsertDateInRich(QTextCursor& cursor, const QString& dateText, const TLockCategory& lock)
{
    if (lock && !lock())
        return false;
    QTextDocument* document = cursor.document();
    const int y = cursor.blockNumber();
    const QTextBlock next = document->findBlockByNumber(y + 1);
    // "above" means the date goes into a new block at the caret's own index y, pushing the caret's
    // line down; otherwise the date goes into a new block at y+1.
    const bool above = !next.isValid() || next.text().isEmpty();
    const int line = above ? y : y + 1;
    QTextCursor editor(document);
    editor.beginEditBlock();
    const QTextBlock caretBlock = document->findBlockByNumber(y);
    if (above) {
        editor.setPosition(caretBlock.position());
        editor.insertBlock();
        // After insertBlock the editor stands at the start of the old text, so it steps back into
        // the new empty block.
        editor.movePosition(QTextCursor::PreviousBlock);
    } else {
        editor.setPosition(caretBlock.position() + caretBlock.length() - 1);
        editor.insertBlock();
    }
    editor.insertText(dateText + u'\t');
    const QTextBlock before = document->findBlockByNumber(line - 1);
    // Calling deleteChar on an empty block removes its paragraph break, which pulls the date line
    // up by one; the editor's position follows this removal.
    if (line > 0 && before.isValid() && before.text().isEmpty()) {
        QTextCursor remover(before);
        remover.deleteChar();
    }
    editor.endEditBlock();
    // The caret ends right after the tab, ready for the entry's text.
    cursor.setPosition(editor.position());
    return true;
}

bool InsertDateInEdit(QLineEdit* edit, const QString& dateText, const TLockCategory& lock)
{
    if (!edit || (lock && !lock()))
        return false;
    edit->setFocus();
    edit->setCursorPosition(edit->cursorPosition());
    edit->insert(dateText);
    return true;
}

QString plainTextOf(const QMimeData* data)
{
    if (!data)
        return QString();
    // Plain text is preferred over HTML; null data, or data with neither, gives an empty string.
    if (data->hasText())
        return data->text();
    if (data->hasHtml())
        return QTextDocumentFragment::fromHtml(data->html()).toPlainText();
    return QString();
}

bool pasteTextOnly(QTextCursor& cursor, const QString& text, const TStandardFormat& standard,
                   const TLockCategory& lock)
{
    if (lock && !lock())
        return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    TextFormat::applyStandardFormat(cursor, standard);
    QString plain = text;
    // CRLF must be replaced before lone CR; the other order would turn "a\r\nb" into two breaks
    // and leave an empty line.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    cursor.insertText(plain);
    cursor.endEditBlock();
    return true;
}

}  // namespace TextCommands

#pragma once

#include "pages/TextFormat.h"

#include <QDate>
#include <QLocale>
#include <QString>

class QLineEdit;
class QMimeData;
class QTextCursor;

// Commands that put new text into a field or a line: sorting, the date line,
// plain-text paste.
namespace TextCommands {

enum class TSortResult { Sorted, NothingSelected, HoldsObject, Refused };

// Sorts the selected lines case-insensitively by the locale, drops blank lines
// and puts them back in the standard format, the last without a line break.
// A selection holding a picture or another object is left as it is: plain
// lines cannot carry it. One undo step brings the original back.
TSortResult sortRichEdit(QTextCursor& cursor, const QLocale& locale, const TStandardFormat& standard,
                         const TLockCategory& lock);
QString sortObjectRefusedText();

// "ddd mmm.dd" in the locale: abbreviated day, blank, abbreviated month, full
// stop (unless the month's abbreviation ends in one), two-digit day.
QString formatInsertedDate(const QDate& date, const QLocale& locale);

// The date line: above the caret's line when the next line is empty or
// missing, else below it; an empty line right above the new one goes.
bool InsertDateInRich(QTextCursor& cursor, const QString& dateText, const TLockCategory& lock);
bool InsertDateInEdit(QLineEdit* edit, const QString& dateText, const TLockCategory& lock);

// Plain text of clipboard data: its text, or the text of its HTML.
QString plainTextOf(const QMimeData* data);
// Replaces the selection with text in the standard format.
bool pasteTextOnly(QTextCursor& cursor, const QString& text, const TStandardFormat& standard,
                   const TLockCategory& lock);

}  // namespace TextCommands

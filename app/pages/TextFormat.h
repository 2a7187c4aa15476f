#pragma once

#include "Rtf.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QVariant>

#include <functional>

class QTextCursor;
class QTextDocument;

// Takes the category for editing before a command changes a field; false
// stops the command without a change.
using TLockCategory = std::function<bool()>;

// The standard text of a field: the user's main font at the field size in the
// window-text colour (no colour of its own), left aligned, no indents.
struct TStandardFormat
{
    QString family;
    double pointSize = 10.0;
};

// Character property of protected text, as the RTF reader keeps \protect.
inline constexpr int kProtectedTextProperty = Rtf::ProtectedText;

// What copy format takes from one place of a field and gives to another.
struct TCapturedFormat
{
    bool armed = false;
    double pointSize = 0;
    QColor color;              // invalid: the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString family;
    QVariant charset;          // carried as read, no Qt counterpart
    QVariant pitch;
    double firstIndent = 0;    // pixels of 1/96 inch, as the document keeps them
    double leftIndent = 0;
    double rightIndent = 0;
    bool bullets = false;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Character and paragraph commands on a cursor of a text field. Each one asks
// for the lock only when it is about to change the document, and changes
// nothing when the lock is refused. The caller hands the cursor back to its
// field so a format set at the caret applies to what is typed next.
namespace TextFormat {

inline constexpr double kIndentStepPoints = 10.0;
inline constexpr double kBulletIndentPoints = 5.0;
inline constexpr int kDefaultCharset = 1;

double pointsToPixels(double points);
double pixelsToPoints(double pixels);

enum class TStyle { Bold, Italic, Underline, Strike };

// True when every character of the selection (or the caret's format) has the style.
bool selectionHasStyle(const QTextCursor& cursor, TStyle style);
void toggleStyle(QTextCursor& cursor, TStyle style, const TLockCategory& lock);

void alignLeft(QTextCursor& cursor, const TLockCategory& lock);
void alignCenter(QTextCursor& cursor, const TLockCategory& lock);
// First-line indent of the selection's paragraphs by +/- 10 points; below 10 goes to 0.
void indent(QTextCursor& cursor, const TLockCategory& lock);
void unindent(QTextCursor& cursor, const TLockCategory& lock);
void toggleBullets(QTextCursor& cursor, const TLockCategory& lock);
// Size of every character of the selection by delta points (never below 1).
void changeFontSize(QTextCursor& cursor, int deltaPoints, const TLockCategory& lock);

void NormalizeText(QTextCursor& cursor, const TStandardFormat& standard, const TLockCategory& lock);
// NormalizeText without asking for the lock, for commands that hold it already.
void applyStandardFormat(QTextCursor& cursor, const TStandardFormat& standard);

// The colour a character shows: its own, else the automatic black.
QColor colorOf(const QTextCharFormat& format);
bool selectionHasColor(const QTextCursor& cursor, const QColor& color);
// Font colour rule: nothing happens unless some selected character differs.
bool setFontColor(QTextCursor& cursor, const QColor& color, const TLockCategory& lock);
// Clears every character background of the document so the field colour shows.
void clearTextBackground(QTextDocument* document);

TCapturedFormat captureFormat(const QTextCursor& cursor);
// Applies a captured format to the selection and its paragraphs.
void applyCapturedFormat(QTextCursor& cursor, const TCapturedFormat& format, const TLockCategory& lock);

// Protected text: true when a change at position (removed/added characters)
// touches text that carries the protected mark.
bool changeTouchesProtectedText(const QTextDocument* document, int position, int removed, int added);
bool documentHasProtectedText(const QTextDocument* document);
void clearProtection(QTextDocument* document);

}  // namespace TextFormat

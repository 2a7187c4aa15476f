#pragma once

#include <QByteArray>

class QTextEdit;

// The one way to set, clear and read a text field's content. A field keeps the
// RTF it was filled from with its own document, so content nobody changed is
// written back byte for byte, and the bytes travel with the field when fields
// trade places.
namespace FieldContent {

// The field then shows its text from the start.
void setFromRtf(QTextEdit* field, const QByteArray& rtf);
void clear(QTextEdit* field);
// True while the field holds what clear left: nothing was typed, pasted or
// formatted since, and no other content was set.
bool isClearedAndUntouched(QTextEdit* field);
// The content to write: the bytes it was filled from while unchanged, else
// the document written anew.
QByteArray toRtf(QTextEdit* field);
// True when toRtf gives the bytes the field was filled from.
bool keepsOriginal(QTextEdit* field);
// After a save wrote rtf for the field: those are its bytes from now on.
void markSaved(QTextEdit* field, const QByteArray& rtf);

}  // namespace FieldContent

#include "pages/FieldContent.h"

#include "Rtf.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

namespace {

const char* const kOriginalRtf = "fvOriginalRtf";

void remember(QTextDocument* document, const QByteArray& rtf)
{
    document->setProperty(kOriginalRtf, rtf.isEmpty() ? QVariant() : QVariant(rtf));
    document->setModified(false);
}

}  // namespace

namespace FieldContent {

void setFromRtf(QTextEdit* field, const QByteArray& rtf)
{
    if (!field)
        return;
    Rtf::readRtf(rtf, *field->document());
    field->document()->clearUndoRedoStacks();
    remember(field->document(), rtf);
    // A field reused for other content shows it from its start, not from
    // where the scroll bars of the content before were. The cursor stays
    // where it is: moved, it would hand its format to what is typed next.
    field->horizontalScrollBar()->setValue(0);
    field->verticalScrollBar()->setValue(0);
}

void clear(QTextEdit* field)
{
    if (!field)
        return;
    field->clear();
    remember(field->document(), QByteArray());
}

bool keepsOriginal(QTextEdit* field)
{
    return field && !field->document()->isModified() && field->document()->property(kOriginalRtf).isValid();
}

QByteArray toRtf(QTextEdit* field)
{
    if (!field)
        return QByteArray();
    if (keepsOriginal(field))
        return field->document()->property(kOriginalRtf).toByteArray();
    return Rtf::writeRtf(*field->document());
}

void markSaved(QTextEdit* field, const QByteArray& rtf)
{
    if (field)
        remember(field->document(), rtf);
}

}  // namespace FieldContent

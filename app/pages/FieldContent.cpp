#include "pages/FieldContent.h"

#include "Rtf.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

namespace {

const char* const kOriginalRtf = "fvOriginalRtf";
const char* const kCleared = "fvCleared";

void remember(QTextDocument* document, const QByteArray& rtf)
{
    document->setProperty(kOriginalRtf, rtf.isEmpty() ? QVariant() : QVariant(rtf));
    document->setProperty(kCleared, QVariant());
    document->setModified(false);
}

}  // namespace

namespace FieldContent {

void setFromRtf(QTextEdit* field, const QByteArray& rtf)
{
    if (!field)
        return;
    // With a zero page size the document layout skips its work, so the field
    // is not laid out once emptied and again filled (and a third time when
    // its scroll bar leaves and comes back); it is laid out once, below.
    QTextDocument* document = field->document();
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    Rtf::readRtf(rtf, *document);
    document->setPageSize(pageSize);
    document->clearUndoRedoStacks();
    remember(field->document(), rtf);
    // A field reused for other content shows it from its start, not from
    // where the scroll bars of the content before were. The cursor stays
    // where it is: moved, it would hand its format to what is typed next.
    field->horizontalScrollBar()->setValue(0);
    field->verticalScrollBar()->setValue(0);
    // A field not shown yet would scroll to its cursor, which the loaded text
    // has moved to its end, when it first shows. Scrolling to an anchor no text
    // has takes that first show's place and goes to the top.
    if (!field->isVisible())
        field->scrollToAnchor(QStringLiteral("\u0001start"));
}

void clear(QTextEdit* field)
{
    if (!field)
        return;
    field->clear();
    remember(field->document(), QByteArray());
    field->document()->setProperty(kCleared, true);
}

bool isClearedAndUntouched(QTextEdit* field)
{
    const QTextDocument* document = field ? field->document() : nullptr;
    return document && document->property(kCleared).toBool() && !document->isModified() && document->isEmpty();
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

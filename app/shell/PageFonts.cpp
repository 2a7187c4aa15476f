/*
 * Scales how page text fields draw by laying out their documents against a paint device whose
 * resolution is Z percent of the screen's. Fields holding only blanks also get the zoomed size and
 * the user's face for what is typed next. sizesFor turns the layout metrics and stored sizes into
 * TSizes. applyToField sets the zoom and, for a blank field, the size. The page functions walk the
 * title line, then fields 1 to kMaxFieldsPerPage with their description lines. The current zoom is
 * kept as a document property, so a repeat call with the same percent does nothing.
 */
#include "shell/PageFonts.h"

#include "PageDesignNames.h"
#include "pages/PageElements.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalBlocker>
#include <QTextEdit>

#include <map>
#include <memory>
#include <tuple>

namespace {

// Dynamic property on a field's document; when absent the zoom counts as 100.
const char* const kZoomProperty = "fvTextZoom";

// A paint device with the screen's metrics but a resolution of Z percent: a
// document laid out against it draws every font, picture and distance at Z
// percent, while the point sizes in the document stay untouched.
class TZoomDevice : public QPaintDevice
{
public:
    TZoomDevice(int dpiX, int dpiY, int percent) : m_dpiX(dpiX), m_dpiY(dpiY), m_percent(percent) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            // Example: 96 dpi at 125 percent gives 120 dpi, so every point size draws a quarter
            // larger; qMax keeps the result at least 1.
            return qMax(1, m_dpiX * m_percent / 100);
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return qMax(1, m_dpiY * m_percent / 100);
        case PdmWidth:
        case PdmHeight:
            return 4096;
        case PdmWidthMM:
        case PdmHeightMM:
            // Millimetres from pixels and the unzoomed X dpi in integers: 4096 * 25.4 / dpi.
            return 4096 * 254 / qMax(1, m_dpiX * 10);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_dpiX, m_dpiY, m_percent;
};

// One device per resolution and percent, alive for the whole run: layouts keep
// a plain pointer to it.
QPaintDevice* zoomDevice(int dpiX, int dpiY, int percent)
{
    // Keyed by screen dpi and percent. Entries are never erased, because a document layout may
    // still point at one.
    static std::map<std::tuple<int, int, int>, std::unique_ptr<TZoomDevice>> devices;
    auto& device = devices[{dpiX, dpiY, percent}];
    if (!device)
        device = std::make_unique<TZoomDevice>(dpiX, dpiY, percent);
    return device.get();
}

void setFieldZoom(QTextEdit* field, int percent)
{
    QTextDocument* document = field->document();
    const QVariant current = document->property(kZoomProperty);
    // An unset property counts as 100, so the first call with 100 changes nothing.
    if ((current.isValid() ? current.toInt() : 100) == percent)
        return;
    document->setProperty(kZoomProperty, percent == 100 ? QVariant() : QVariant(percent));
    // At 100 the property is removed and the layout's paint device is reset to null.
    QPaintDevice* device = percent == 100 ? nullptr
                                          : zoomDevice(field->logicalDpiX(), field->logicalDpiY(), percent);
    document->documentLayout()->setPaintDevice(device);
    // Laid out anew against the new resolution; the content is not touched.
    document->markContentsDirty(0, document->characterCount());
    field->viewport()->update();
}

// Gives a blank field and its blanks the font and the format, and makes the
// format that of what is typed next. Nothing of this is an edit: the field
// stays unchanged for saving, and the change handler hears nothing.
void giveBlankField(QTextEdit* field, const QFont& font, const QTextCharFormat& format)
{
    QTextDocument* document = field->document();
    // The modified flag is saved and restored around the changes, so they do not mark the document
    // edited.
    const bool modified = document->isModified();
    const QSignalBlocker quiet(document);
    const QSignalBlocker quietField(field);
    document->setDefaultFont(font);
    // An empty document has nothing to select; only its default font and the typing format change.
    if (!document->isEmpty()) {
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        // Merging changes only the given size or family and keeps every other attribute of the
        // blanks.
        all.mergeCharFormat(format);
    }
    field->mergeCurrentCharFormat(format);
    document->setModified(modified);
}

void setBlankFieldSize(QTextEdit* field, int pointSize)
{
    if (pointSize <= 0)
        return;
    QFont font = field->document()->defaultFont();
    const QTextCharFormat typing = field->currentCharFormat();
    // Skips only when nothing would change. A field of blanks is redone each time, so its blanks
    // take the size.
    if (font.pointSize() == pointSize && typing.fontPointSize() == pointSize && field->document()->isEmpty())
        return;
    font.setPointSize(pointSize);
    QTextCharFormat size;
    size.setFontPointSize(pointSize);
    giveBlankField(field, font, size);
}

void setBlankFieldFace(QTextEdit* field, const QString& family)
{
    QFont font = field->document()->defaultFont();
    const QTextCharFormat typing = field->currentCharFormat();
    // The typing format's families are a list, and only its first entry is compared.
    if (font.family() == family && typing.fontFamilies().toStringList().value(0) == family &&
        field->document()->isEmpty())
        return;
    font.setFamily(family);
    QTextCharFormat face;
    face.setFontFamilies({family});
    giveBlankField(field, font, face);
}

void setLineFace(QLineEdit* line, const QString& family)
{
    if (!line || line->font().family() == family)
        return;
    QFont font = line->font();
    font.setFamily(family);
    line->setFont(font);
}

}  // namespace

namespace PageFonts {

TSizes sizesFor(const ZoomHelper::TLayoutMetrics& metrics, int storedTextFieldSize, int storedDescriptionSize)
{
    TSizes sizes;
    sizes.zoomPercent = metrics.Z;
    sizes.blankField = ZoomHelper::zoomFontSize(metrics, u"TextField", storedTextFieldSize);
    sizes.title = ZoomHelper::zoomFontSize(metrics, u"Title", storedDescriptionSize);
    sizes.description = ZoomHelper::zoomFontSize(metrics, u"Description", storedDescriptionSize);
    return sizes;
}

bool holdsOnlyBlanks(const QTextEdit* field)
{
    const QTextDocument* document = field->document();
    // Two blocks mean a line break, so the field counts as content. A document with one empty
    // block counts as blank.
    if (document->blockCount() >= 2)
        return false;
    const QString text = document->firstBlock().text();
    for (const QChar c : text) {
        // Only spaces and tabs are blanks: "  \t" is blank, while " a" or a non-breaking space is
        // text.
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

int fieldZoomPercent(const QTextEdit* field)
{
    const QVariant zoom = field->document()->property(kZoomProperty);
    return zoom.isValid() ? zoom.toInt() : 100;
}

void applyToField(QTextEdit* field, const TSizes& sizes)
{
    if (!field)
        return;
    setFieldZoom(field, sizes.zoomPercent);
    // The zoom applies to every field; the size changes only blank fields, so sizes the user gave
    // to text stay.
    if (holdsOnlyBlanks(field))
        setBlankFieldSize(field, sizes.blankField);
}

void applyToLine(QLineEdit* line, int pointSize)
{
    // Zero or negative sizes are ignored, and an unchanged size causes no setFont.
    if (!line || pointSize <= 0 || line->font().pointSize() == pointSize)
        return;
    QFont font = line->font();
    font.setPointSize(pointSize);
    line->setFont(font);
}

void applyToElement(QWidget* element, const TSizes& sizes)
{
    switch (TPageElements::getTypeOfFolivoElement(element)) {
    case TElementKind::TextField:
        applyToField(qobject_cast<QTextEdit*>(element), sizes);
        break;
    case TElementKind::TitleLine:
        applyToLine(qobject_cast<QLineEdit*>(element), sizes.title);
        break;
    case TElementKind::DescriptionLine:
        applyToLine(qobject_cast<QLineEdit*>(element), sizes.description);
        break;
    // Any other widget is left alone.
    case TElementKind::Unknown:
        break;
    }
}

void applyToPage(TPageElements& elements, int page, const TSizes& sizes)
{
    applyToLine(elements.titleLine(page), sizes.title);
    // Fields are numbered from 1, and the first missing field ends the page.
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = elements.textField(page, f);
        if (!field)
            break;
        applyToField(field, sizes);
        applyToLine(elements.descriptionLine(page, f), sizes.description);
    }
}

void applyToAllPages(TPageElements& elements, const TSizes& sizes)
{
    // Pages 1 to createdPageCount only; a page created later gets its sizes through layoutPage.
    for (int page = 1; page <= elements.createdPageCount(); ++page)
        applyToPage(elements, page, sizes);
}

void applyFaceToField(QTextEdit* field, const QString& family)
{
    if (field && !family.isEmpty() && holdsOnlyBlanks(field))
        setBlankFieldFace(field, family);
}

void applyFaceToPage(TPageElements& elements, int page, const QString& family)
{
    if (family.isEmpty())
        return;
    setLineFace(elements.titleLine(page), family);
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = elements.textField(page, f);
        if (!field)
            break;
        applyFaceToField(field, family);
        setLineFace(elements.descriptionLine(page, f), family);
    }
}

void applyFaceToAllPages(TPageElements& elements, const QString& family)
{
    for (int page = 1; page <= elements.createdPageCount(); ++page)
        applyFaceToPage(elements, page, family);
}

}  // namespace PageFonts

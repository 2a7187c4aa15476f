// Arbitrary bytes through the search's file scan: as a whole category file,
// and as the rich text of one field. The scan may only say "maybe" too often,
// never "no" too often: any piece of the text the loaded field shows must be
// found in the scan's text too, unless the scan said it was unsure, and any
// word a loaded category shows must leave its file a possible hit.

#include "CategoryFile.h"
#include "Rtf.h"
#include "SearchScan.h"
#include "XMLHelperLibrary.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

Rtf::TReadLimits fuzzLimits()
{
    Rtf::TReadLimits limits;
    limits.maxPictureBytes = 1 << 20;
    return limits;
}

QString loadedText(const QByteArray& rtf)
{
    QTextDocument document;
    Rtf::readRtf(rtf, document, fuzzLimits());
    return document.toRawText();
}

// The piece of the text that the two selector bytes pick, or an empty text.
QString pieceOf(const QString& text, uint8_t at, uint8_t length)
{
    if (text.isEmpty())
        return QString();
    const qsizetype from = at % text.size();
    return text.mid(from, 1 + length % qMin<qsizetype>(12, text.size() - from));
}

void checkCategory(const QByteArray& bytes, uint8_t at, uint8_t length)
{
    const CodePage1252::TByteLines lines(bytes);
    int bodyLine = 0;
    if (locateXmlBody(lines, QStringLiteral("FolivoCategory"), bodyLine) != RESULT_LOADSAVEOKAY)
        return;
    TCategoryRecord record;
    readCategoryLines(lines, bodyLine, record);
    if (record.empty)
        return;
    QString shown = record.name;
    for (const TCategoryPage& page : record.pages) {
        shown += u'\n' + page.name;
        if (page.titleShown)
            shown += u'\n' + page.titleText;
        for (const TCategoryField& field : page.fields) {
            if (field.descriptionShown)
                shown += u'\n' + field.descriptionText;
            if (!field.empty)
                shown += u'\n' + loadedText(field.rtf);
        }
    }
    const TSearchMatcher matcher(pieceOf(shown, at, length));
    if (!matcher.isEmpty() && matcher.scannable() && !SearchScan::categoryBytesMayContain(bytes, matcher))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the piece of the shown text to look for.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    checkCategory(bytes, data[0], data[1]);

    bool unsure = false;
    const QString scanned = SearchScan::rtfSearchText(bytes, &unsure);
    if (unsure)
        return 0;
    const TSearchMatcher matcher(pieceOf(loadedText(bytes), data[0], data[1]));
    if (!matcher.isEmpty() && matcher.scannable() && !matcher.matches(scanned))
        __builtin_trap();
    return 0;
}

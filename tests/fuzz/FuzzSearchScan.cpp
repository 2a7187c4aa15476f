// Arbitrary bytes through the search's file scan: as a whole category file,
// and as the rich text of one field. For the field, the scan may only say
// "maybe" too often, never "no" too often: any piece of the text the loaded
// field shows must be found in the scan's text too, unless the scan said it
// was unsure.

#include "Rtf.h"
#include "SearchScan.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    SearchScan::categoryBytesMayContain(bytes, TSearchMatcher(QStringLiteral("note")));

    bool unsure = false;
    const QString scanned = SearchScan::rtfSearchText(bytes, &unsure);
    if (unsure)
        return 0;
    Rtf::TReadLimits limits;
    limits.maxPictureBytes = 1 << 20;
    QTextDocument document;
    Rtf::readRtf(bytes, document, limits);
    const QString shown = document.toRawText();
    if (shown.isEmpty())
        return 0;
    // The first two bytes pick the piece of the shown text to look for.
    const qsizetype from = data[0] % shown.size();
    const qsizetype length = 1 + data[1] % qMin<qsizetype>(12, shown.size() - from);
    const TSearchMatcher matcher(shown.mid(from, length));
    if (matcher.scannable() && !matcher.matches(scanned))
        __builtin_trap();
    return 0;
}

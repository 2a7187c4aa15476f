// Arbitrary bytes as the content of a text field: the reader must give back a
// document, and writing that document must read again, without a crash.

#include "Rtf.h"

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Rtf::TReadLimits limits;
    limits.maxPictureBytes = 1 << 20;
    QTextDocument document;
    Rtf::readRtf(bytes, document, limits);
    const QByteArray written = Rtf::writeRtf(document);
    QTextDocument again;
    Rtf::readRtf(written, again, limits);
    // The writer's output is what the reader reads back: same text.
    if (again.toPlainText() != document.toPlainText())
        __builtin_trap();
    return 0;
}

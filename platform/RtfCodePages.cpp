/*
 * Maps RTF code page numbers and font charset numbers to codec names for QStringDecoder, and
 * decodes byte runs with them. An empty codec name means Windows-1252, which CodePage1252 decodes
 * rather than Qt. codecForRun picks a run's codec in order of priority: first the font's own code
 * page, then a charset that names its own code page, and last the document's code page.
 */
#include "RtfCodePages.h"

#include "CodePage1252.h"

#include <QStringDecoder>

namespace Rtf::CodePages {

QByteArray codecForCodePage(int codePage)
{
    switch (codePage) {
    // An empty name for 1252 sends decode to CodePage1252. Unknown pages also give empty, and
    // codecForRun tells the two apart by checking for 1252.
    case 1252: return QByteArray();
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 65001: return "UTF-8";
    case 10000: return "macintosh";
    default:
        // Other Windows pages are named by their number: 1251 gives windows-1251, while 1300 falls
        // outside the range and returns empty.
        if (codePage >= 874 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return QByteArray();
    }
}

QByteArray codecForCharset(int charset)
{
    switch (charset) {
    case 0: return QByteArray();
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "EUC-KR";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    case 255: return "IBM437";
    default: return QByteArray();
    }
}

namespace {

bool isMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 65001;
}

// Charsets that name a code page of their own (not ANSI, default or symbol).
bool namesCodePage(int charset)
{
    return charset == 77 || charset == 128 || charset == 129 || charset == 134 || charset == 136 ||
           charset == 161 || charset == 162 || charset == 163 || charset == 177 || charset == 178 ||
           charset == 186 || charset == 204 || charset == 222 || charset == 238 || charset == 255;
}

}  // namespace

QByteArray codecForRun(int documentCodePage, int fontCharset, int fontCodePage)
{
    if (fontCodePage > 0) {
        const QByteArray codec = codecForCodePage(fontCodePage);
        // An unknown font code page does not force 1252. For example, 1300 gives an empty name
        // that is not 1252, so the charset rule decides.
        if (!codec.isEmpty() || fontCodePage == 1252)
            return codec;
    }
    if (namesCodePage(fontCharset))
        return codecForCharset(fontCharset);
    // Charset 0 gets the empty 1252 name instead of the document's multi-byte codec.
    if (fontCharset == 0 && isMultiByte(documentCodePage))
        return QByteArray();  // a Western font in, say, a Japanese document
    return documentCodePage > 0 ? codecForCodePage(documentCodePage) : QByteArray();
}

QString decode(const QByteArray& bytes, const QByteArray& codec)
{
    if (codec.isEmpty())
        return CodePage1252::decode(bytes);
    QStringDecoder decoder(codec.constData());
    // A codec name that Qt does not support falls back to 1252 decoding instead of failing.
    return decoder.isValid() ? QString(decoder(bytes)) : CodePage1252::decode(bytes);
}

}  // namespace Rtf::CodePages

/*
 * Chooses the text codec for a run of RTF bytes from the document's code page and the font's
 * charset or code page, decodes bytes with it, and builds cached tables from byte to character for
 * single-byte codecs. An empty codec name stands for code page 1252, which decode hands to
 * CodePage1252; decode also falls back to it when Qt does not know a codec name.
 */
#include "RtfCodePages.h"

#include "CodePage1252.h"

#include <QStringDecoder>

#include <map>
#include <memory>
#include <mutex>

namespace Rtf::CodePages {

QByteArray codecForCodePage(int codePage)
{
    switch (codePage) {
    // An empty name means code page 1252 to decode.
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
        // Any other number from 874 to 1258 gets the Windows name, e.g. 1251 gives "windows-1251";
        // numbers outside give empty, i.e. 1252.
        if (codePage >= 874 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return QByteArray();
    }
}

QByteArray codecForCharset(int charset)
{
    switch (charset) {
    // Charset 0 and any charset not listed give empty, i.e. 1252.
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

// The name form keeps multi-byte codecs out of the byte tables.
bool isMultiByte(const QByteArray& codec)
{
    return codec == "Shift_JIS" || codec == "GBK" || codec == "EUC-KR" || codec == "Big5" || codec == "UTF-8";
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
    // A font code page wins when it maps to a codec or is 1252; e.g. 1251 gives "windows-1251",
    // while an unmapped number falls through to the charset.
    if (fontCodePage > 0) {
        const QByteArray codec = codecForCodePage(fontCodePage);
        if (!codec.isEmpty() || fontCodePage == 1252)
            return codec;
    }
    // Only charsets that name a code page of their own override the document's code page.
    if (namesCodePage(fontCharset))
        return codecForCharset(fontCharset);
    if (fontCharset == 0 && isMultiByte(documentCodePage))
        return QByteArray();  // a Western font in, say, a Japanese document
    // Otherwise the document's code page, or 1252 when it gives none.
    return documentCodePage > 0 ? codecForCodePage(documentCodePage) : QByteArray();
}

QString decode(const QByteArray& bytes, const QByteArray& codec)
{
    if (codec.isEmpty())
        return CodePage1252::decode(bytes);
    QStringDecoder decoder(codec.constData());
    // A codec name QStringDecoder does not know falls back to 1252.
    return decoder.isValid() ? QString(decoder(bytes)) : CodePage1252::decode(bytes);
}

const TByteTable* singleByteTable(const QByteArray& codec)
{
    // A few dozen codec names at most: each table is built once and kept.
    static std::mutex mutex;
    static std::map<QByteArray, std::unique_ptr<TByteTable>> tables;  // nullptr: several bytes to a character
    const std::lock_guard<std::mutex> lock(mutex);
    const auto known = tables.find(codec);
    if (known != tables.end())
        return known->second.get();
    std::unique_ptr<TByteTable> table;
    // All 256 byte values are decoded in one go here and then each alone, so the two results can
    // be compared.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString whole = decode(all, codec);
    // Each byte alone and all of them in a row must read alike, one character each.
    if (!isMultiByte(codec) && whole.size() == 256) {
        table = std::make_unique<TByteTable>();
        for (int b = 0; b < 256 && table; ++b) {
            const QString one = decode(QByteArray(1, char(b)), codec);
            // Any byte that decodes to no or several characters, or differently than in the whole
            // row, discards the table.
            if (one.size() != 1 || one[0] != whole[b])
                table.reset();
            else
                (*table)[size_t(b)] = one[0].unicode();
        }
    }
    // The pointer is taken before the move; the map keeps each table for the program's life, so it
    // stays valid.
    const TByteTable* result = table.get();
    // A null entry is stored as well, so a codec without a table is not tested again.
    tables.emplace(codec, std::move(table));
    return result;
}

}  // namespace Rtf::CodePages

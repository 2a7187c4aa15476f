#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// Which code page the \'hh bytes of a run decode in: the document's \ansicpg,
// the font's \fcharset and the font's own \cpg.
namespace Rtf::CodePages {

constexpr int kNoValue = -1;

// Codec name for QStringDecoder; empty means Windows-1252.
QByteArray codecForCodePage(int codePage);
QByteArray codecForCharset(int charset);

// \cpg of the font wins, then its \fcharset, then the document's code page.
// An ANSI font (charset 0) in a document of a multi-byte code page is Western
// text; in a single-byte Windows code page it follows that page.
QByteArray codecForRun(int documentCodePage, int fontCharset, int fontCodePage);

QString decode(const QByteArray& bytes, const QByteArray& codec);

// What each byte decodes to, for a codec that reads every byte as one
// character on its own (decode() of a run gives the same text); nullptr for
// the codecs of several bytes to a character.
using TByteTable = std::array<char16_t, 256>;
const TByteTable* singleByteTable(const QByteArray& codec);

}  // namespace Rtf::CodePages

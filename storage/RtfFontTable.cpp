/*
 * Collects the entries of an RTF \fonttbl group from the tokens the reader hands over. word()
 * opens a pending entry at \fN and records its \fcharset and \cpg; unicodeCharacter(), hexByte()
 * and text() add bytes to the pending name. A ';', or closeGroup() when the ';' is missing,
 * finishes the entry: the name is decoded as Windows-1252 and the codec is settled with the
 * document code page of that moment. find() and codecOf() then answer lookups by font number.
 */
#include "RtfFontTable.h"

#include "CodePage1252.h"
#include "RtfCodePages.h"

namespace Rtf {

void TFontTable::word(QByteArrayView word, bool hasParameter, int parameter)
{
    // A new \fN drops any half-built entry, so charset and code page go back to "not given".
    if (word == QByteArrayView("f") && hasParameter) {
        m_pendingNumber = parameter;
        m_pending = TFont();
        m_pendingName.clear();
    } else if (word == QByteArrayView("fcharset")) {
        m_pending.charset = parameter;
        m_pending.symbol = parameter == 2;
    } else if (word == QByteArrayView("cpg")) {
        m_pending.codePage = parameter;
    }
}

void TFontTable::unicodeCharacter()
{
    m_pendingName += '?';
}

void TFontTable::hexByte(char byte)
{
    m_pendingName += byte;
}

void TFontTable::text(char byte, int documentCodePage)
{
    // Bytes before any \fN, or after an entry has ended, belong to no entry and are dropped.
    if (m_pendingNumber < 0)
        return;
    if (byte == ';') {
        QString name = CodePage1252::decode(m_pendingName);
        name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        m_pending.name = name.trimmed();
        if (m_pending.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            m_pending.symbol = true;
        m_pending.codec = CodePages::codecForRun(documentCodePage, m_pending.charset, m_pending.codePage);
        // A repeated font number replaces the earlier entry. Past 4096 entries new ones are
        // dropped, yet the version still changes.
        if (m_fonts.size() < 4096)
            m_fonts.insert(m_pendingNumber, m_pending);
        ++m_version;
        m_pendingNumber = -1;
        m_pendingName.clear();
        return;
    }
    // A name is kept to its first 256 bytes; later bytes up to the ';' are dropped.
    if (m_pendingName.size() < 256)
        m_pendingName += byte;
}

void TFontTable::closeGroup(int documentCodePage)
{
    // An entry with no name bytes is not stored when its group closes.
    if (m_pendingNumber >= 0 && !m_pendingName.isEmpty())
        text(';', documentCodePage);
}

const TFont* TFontTable::find(int number) const
{
    const auto found = m_fonts.constFind(number);
    return found == m_fonts.constEnd() ? nullptr : &found.value();
}

QByteArray TFontTable::codecOf(int number, int documentCodePage) const
{
    const TFont* font = find(number);
    // kNoValue as charset and 0 as \cpg leave the document code page to decide, as for a font
    // without \fcharset.
    return font ? font->codec : CodePages::codecForRun(documentCodePage, CodePages::kNoValue, 0);
}

}  // namespace Rtf

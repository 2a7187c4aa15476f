#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

// The font table of an RTF text as the RTF reader and the search's text pass
// both take it: entry by entry, each with the code page its text reads in.
namespace Rtf {

struct TFont
{
    QString name;
    int charset = -1;  // -1: not given
    int codePage = 0;  // \cpg, 0: not given
    bool symbol = false;
    QByteArray codec;  // empty: Windows-1252
};

class TFontTable
{
public:
    // The words and bytes of the \fonttbl group. An entry ends at its ';' or,
    // as some writers leave the ';' out, with the group it stands in; its code
    // page is settled then, by the document's code page of that moment.
    void word(QByteArrayView word, bool hasParameter, int parameter);
    void unicodeCharacter();  // a \u in a name stands as '?'
    void text(char byte, int documentCodePage);
    void hexByte(char byte);  // \'hh is part of a name, never its end
    void closeGroup(int documentCodePage);

    bool contains(int number) const { return m_fonts.contains(number); }
    const TFont* find(int number) const;
    // The codec of text in the font; a font the table does not hold reads in the document's code page.
    QByteArray codecOf(int number, int documentCodePage) const;
    // Changes whenever an entry is added: for callers that cache what they looked up.
    int version() const { return m_version; }

private:
    QHash<int, TFont> m_fonts;
    TFont m_pending;
    int m_pendingNumber = -1;
    QByteArray m_pendingName;
    int m_version = 0;
};

}  // namespace Rtf

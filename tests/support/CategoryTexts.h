#pragma once

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "XMLHelperLibrary.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

// The texts a person put into a category file: free values (names, titles,
// descriptions, design names) and every other line that is not a lone tag, the
// field contents among them. Colours, flags, numbers and constants are the
// program's own and not counted. rootStart is the line of the root start tag.
inline QStringList categoryFileTexts(const QByteArray& bytes, int rootStart)
{
    static const QSet<QString> ownValues{
        "folivocategoryisempty", "categoryname", "categoryversion", "categoryimportance",
        "categorypasswordprotection", "pagedescriptionlinevisible", "pagedescriptionlinefontcolor",
        "pagedescriptionlinebackgroundcolor", "pagefloating", "fieldfieldtype", "fielddecriptionlinevisible",
        "fielddecriptionlinefontcolor", "fielddecriptionlinebackgroundcolor", "fieldfontcolor",
        "fieldbackgroundcolor", "fieldimportance", "fieldwordwrap", "fieldisempty", "left", "top", "width", "height"};
    QStringList texts;
    const CodePage1252::TByteLines lines(bytes);
    for (int i = 0; i < lines.count(); ++i) {
        if (i == rootStart || (i < 2 && i < rootStart))
            continue;
        const QString line = lines.text(i);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const bool loneTag = trimmed.startsWith(u'<') && trimmed.endsWith(u'>') && trimmed.count(u'<') == 1 &&
                             trimmed.count(u'>') == 1;
        if (loneTag)
            continue;
        const QString tag = getXmlTagName(line).trimmed().toLower();
        if (!tag.isEmpty() && trimmed.startsWith(u'<')) {
            const QString value = getXmlValueAsString(line, QString());
            if (!ownValues.contains(tag) && !value.isEmpty())
                texts << value;
            continue;
        }
        texts << line;
    }
    return texts;
}

// Whether a text is in the bytes as written: a line that starts with '<'
// inside rich text is written with that character escaped.
inline bool fileHoldsText(const QByteArray& file, const QString& text)
{
    const QByteArray encoded = CodePage1252::encode(text);
    if (file.contains(encoded))
        return true;
    QByteArray escaped = encoded;
    const qsizetype less = escaped.indexOf('<');
    if (less < 0)
        return false;
    escaped.replace(less, 1, "\\'3c");
    return file.contains(escaped);
}

#pragma once

#include "CodePage1252.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>

// Writes the line files of the predecessor's database from their parts, as
// that program laid them out, so tests and the demonstration program make
// their own old databases.
namespace OldDatabaseFixture {

struct TOldCategoryContent
{
    std::array<QString, 6> titles;
    // By page and field; the format has no line for page 2 and for the first
    // field of page 6, so those stay unwritten.
    std::array<std::array<QString, 5>, 6> descriptions;
    std::array<QString, 6> captions{QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3"),
                                    QStringLiteral("Page 4"), QStringLiteral("Page 5"), QStringLiteral("Page 6")};
    QString versionMark = QStringLiteral("FV 1.6");
    QString designCode = QStringLiteral("0");
    QStringList tabOrder;  // the six lines of the tab order; none when empty
    std::array<QStringList, 24> blocks;  // the lines of each field's text
    int leaveOutMarker = 0;              // 1..23: that block marker is not written
    bool endOfFile = true;               // the closing line "@@@END OF FILE@@@"
    QByteArray lineEnd = "\r\n";
};

inline QByteArray writeOldCategoryFile(const TOldCategoryContent& content)
{
    QStringList lines(28);
    constexpr int titleLines[6] = {0, 6, 7, 13, 19, 25};
    for (int p = 0; p < 6; ++p)
        lines[titleLines[p]] = content.titles[size_t(p)];
    for (int f = 0; f < 5; ++f) {
        lines[1 + f] = content.descriptions[0][size_t(f)];
        lines[8 + f] = content.descriptions[2][size_t(f)];
        lines[14 + f] = content.descriptions[3][size_t(f)];
        lines[20 + f] = content.descriptions[4][size_t(f)];
    }
    lines[26] = content.descriptions[5][1];
    lines[27] = content.descriptions[5][2];
    for (const QString& caption : content.captions)
        lines << caption;
    lines << content.versionMark << QString() << QString() << content.designCode;
    lines << content.tabOrder;
    lines << QStringLiteral("@@@END OF DESC@@@");
    for (int k = 0; k < 24; ++k) {
        if (k > 0 && k != content.leaveOutMarker)
            lines << QStringLiteral("____%1").arg(k);
        lines << content.blocks[size_t(k)];
    }
    if (content.endOfFile)
        lines << QStringLiteral("@@@END OF FILE@@@");
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += CodePage1252::encode(line) + content.lineEnd;
    return bytes;
}

struct TOldConfigContent
{
    std::array<std::array<QString, 20>, 3> columnNames;
    QString backupPath;
    QString backupLastPath;
    std::array<std::array<QString, 3>, 10> plugins;  // name, option, path
};

inline QByteArray writeOldConfigFile(const TOldConfigContent& content)
{
    QStringList lines(110);
    lines[0] = QStringLiteral("ZQ8 configuration");
    for (int n = 0; n < 20; ++n) {
        lines[2 + n] = content.columnNames[0][size_t(n)];
        lines[68 + n] = content.columnNames[1][size_t(n)];
        lines[90 + n] = content.columnNames[2][size_t(n)];
    }
    lines[24] = content.backupPath;
    lines[31] = content.backupLastPath;
    for (int a = 1; a <= 10; ++a) {
        for (int i = 0; i < 3; ++i)
            lines[32 + 3 * a + i] = content.plugins[size_t(a - 1)][size_t(i)];
    }
    return CodePage1252::joinLines(lines);
}

inline bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An old category whose every text says where it is: "<tag> p.f" for the
// field f of notebook page p, captions "<tag> tab t".
inline TOldCategoryContent labelledCategory(const QString& tag)
{
    TOldCategoryContent content;
    constexpr int fields[6] = {5, 1, 5, 5, 5, 3};
    int k = 0;
    for (int p = 0; p < 6; ++p) {
        content.titles[size_t(p)] = QStringLiteral("%1 title %2").arg(tag).arg(p + 1);
        content.captions[size_t(p)] = QStringLiteral("%1 tab %2").arg(tag).arg(p + 1);
        for (int f = 0; f < fields[p]; ++f) {
            if (p != 1 && !(p == 5 && f == 0))
                content.descriptions[size_t(p)][size_t(f)] = QStringLiteral("%1 description %2.%3").arg(tag).arg(p + 1).arg(f + 1);
            content.blocks[size_t(k++)] = QStringList{QStringLiteral("%1 %2.%3").arg(tag).arg(p + 1).arg(f + 1)};
        }
    }
    return content;
}

}  // namespace OldDatabaseFixture

/*
 * Reads the category files and configuration file of the older database format and turns a
 * category into a TCategoryRecord. A category file holds fixed lines for titles, descriptions,
 * captions, a version mark, a design code and a six-line tab order, then a description end marker.
 * Text blocks separated by numbered ____ markers follow, then an end-of-file marker.
 * readOldCategoryFile collects every deviation as a problem text instead of stopping, and
 * oldCategoryToRecord builds pages from the parsed data.
 */
#include "OldDatabaseFiles.h"

#include "CodePage1252.h"
#include "PageDesignNames.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kEndOfDescriptions = "@@@END OF DESC@@@";
const QByteArray kEndOfFile = "@@@END OF FILE@@@";
constexpr int kCaptionLine = 28;
constexpr int kVersionLine = 34;
constexpr int kDesignLine = 37;
constexpr int kTabOrderLine = 38;

// Line of the title of each page, and of each description line (-1: none).
constexpr std::array<int, kOldPageCount> kTitleLines{0, 6, 7, 13, 19, 25};
constexpr std::array<std::array<int, kOldFieldsMax>, kOldPageCount> kDescriptionLines{{
    {1, 2, 3, 4, 5},
    {-1, -1, -1, -1, -1},
    {8, 9, 10, 11, 12},
    {14, 15, 16, 17, 18},
    {20, 21, 22, 23, 24},
    {-1, 26, 27, -1, -1},
}};

// Markers written by hand or by other tools may carry trailing blanks.
bool isMarker(const QByteArray& line, const QByteArray& marker)
{
    if (!line.startsWith(marker))
        return false;
    // Only blanks and tabs may follow, so the marker "____1" does not match a line reading
    // "____12".
    for (qsizetype i = marker.size(); i < line.size(); ++i) {
        if (line[i] != ' ' && line[i] != '\t')
            return false;
    }
    return true;
}

// The marker that opens a block, e.g. 3 gives "____3"; block 0 has none.
QByteArray blockMarker(int number)
{
    return "____" + QByteArray::number(number);
}

QString lineText(const std::vector<QByteArray>& lines, int index)
{
    return index >= 0 && size_t(index) < lines.size() ? CodePage1252::decode(lines[size_t(index)]) : QString();
}

int findLine(const std::vector<QByteArray>& lines, const QByteArray& marker, int from)
{
    for (size_t i = size_t(qMax(0, from)); i < lines.size(); ++i) {
        if (isMarker(lines[i], marker))
            return int(i);
    }
    return -1;
}

// The six lines are taken only as a whole order of the six pages: a repeated
// page or -1 would leave a page that no tab shows, and its text unwritten.
std::array<int, kOldPageCount> tabOrderOf(const std::vector<QByteArray>& lines)
{
    std::array<int, kOldPageCount> order{0, 1, 2, 3, 4, 5};
    // Fewer than 44 lines, or the end marker sitting where the tab order should start, means the
    // file has no tab order.
    if (lines.size() < size_t(kTabOrderLine + kOldPageCount) || isMarker(lines[kTabOrderLine], kEndOfDescriptions))
        return order;
    std::array<int, kOldPageCount> read{};
    std::array<bool, kOldPageCount> seen{};
    for (int t = 0; t < kOldPageCount; ++t) {
        bool ok = false;
        const int value = lineText(lines, kTabOrderLine + t).trimmed().toInt(&ok);
        if (!ok || value < 0 || value >= kOldPageCount || seen[size_t(value)])
            return order;
        seen[size_t(value)] = true;
        read[size_t(t)] = value;
    }
    return read;
}

// A field holds text when its description is non-empty or the one block that oldBlockPlace maps to
// it has a non-empty line.
bool blockHasText(const TOldCategoryFile& old, int page, int field)
{
    if (!old.descriptions[size_t(page)][size_t(field)].isEmpty())
        return true;
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldFieldPlace place = oldBlockPlace(k);
        if (place.page == page && place.field == field)
            return !old.blocks[size_t(k)].isEmpty();
    }
    return false;
}

}  // namespace

// Only zero-length lines count as empty, so a line of blanks is text.
bool TOldBlock::isEmpty() const
{
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            return false;
    }
    return true;
}

bool TOldBlock::isRtf() const
{
    return !lines.empty() && lines.front().startsWith("{\\rtf");
}

QByteArray TOldBlock::rtfBytes() const
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

QString TOldBlock::plainText() const
{
    QStringList texts;
    for (const QByteArray& line : lines)
        texts << CodePage1252::decode(line);
    return texts.join(u'\n');
}

// Subtracts each page's field count from the block number until the rest fits the page. The last
// page takes any remainder, so a number past the total yields a field index beyond that page's
// count.
TOldFieldPlace oldBlockPlace(int block)
{
    int page = 0;
    int rest = block;
    while (page < kOldPageCount - 1 && rest >= kOldFieldsPerPage[size_t(page)]) {
        rest -= kOldFieldsPerPage[size_t(page)];
        ++page;
    }
    return {page, rest};
}

TOldCategoryFile readOldCategoryFile(const QByteArray& bytes)
{
    TOldCategoryFile old;
    const CodePage1252::TByteLines split(bytes);
    std::vector<QByteArray> lines;
    lines.reserve(size_t(split.count()));
    for (int i = 0; i < split.count(); ++i)
        lines.push_back(split.view(i).toByteArray());
    const int count = int(lines.size());

    old.versionMark = lineText(lines, kVersionLine).contains(QLatin1String("FV"));
    // The search starts at the tab-order line, so a marker there means a file without a tab order.
    const int descriptionEnd = findLine(lines, kEndOfDescriptions, kTabOrderLine);
    // Without the marker, blocks start right after the six tab-order lines, at 44, or at the end
    // of a shorter file.
    const int blockStart = descriptionEnd >= 0 ? descriptionEnd + 1 : qMin(count, kTabOrderLine + kOldPageCount);
    const int fileEnd = findLine(lines, kEndOfFile, blockStart);

    // Files of the versions before the mark stored a leading "\\" that their
    // reader took one blank in front of.
    if (!old.versionMark) {
        const int last = fileEnd >= 0 ? fileEnd : count;
        for (int i = 0; i < last; ++i) {
            if (lines[size_t(i)].startsWith("\\\\"))
                lines[size_t(i)].prepend(' ');
        }
    }

    // The problem is reported, yet parsing goes on, and lines past the end read as empty.
    if (count < kTabOrderLine)
        old.problems << QStringLiteral("the file ends at line %1, before its descriptions end").arg(count);
    for (int p = 0; p < kOldPageCount; ++p) {
        old.titles[size_t(p)] = lineText(lines, kTitleLines[size_t(p)]);
        old.captions[size_t(p)] = lineText(lines, kCaptionLine + p);
        for (int f = 0; f < kOldFieldsMax; ++f)
            old.descriptions[size_t(p)][size_t(f)] = lineText(lines, kDescriptionLines[size_t(p)][size_t(f)]);
    }
    old.designCode = lineText(lines, kDesignLine).trimmed();
    old.pageOrder = tabOrderOf(lines);

    if (descriptionEnd < 0)
        old.problems << QStringLiteral("the line \"%1\" is missing").arg(QLatin1String(kEndOfDescriptions));
    else if (descriptionEnd > kTabOrderLine + kOldPageCount)
        old.problems << QStringLiteral("lines %1-%2 before \"%3\" were not read")
                            .arg(kTabOrderLine + kOldPageCount + 1)
                            .arg(descriptionEnd)
                            .arg(QLatin1String(kEndOfDescriptions));

    // A missing marker leaves the text up to the end in the block being read.
    int block = 0;
    const int end = fileEnd >= 0 ? fileEnd : count;
    // Markers must come in rising order. While block 0 is filled, a "____3" line is kept as text,
    // and after the last block starts no marker is sought.
    for (int i = blockStart; i < end; ++i) {
        if (block < kOldBlockCount - 1 && isMarker(lines[size_t(i)], blockMarker(block + 1))) {
            ++block;
            continue;
        }
        old.blocks[size_t(block)].lines.push_back(lines[size_t(i)]);
    }
    // Only the first missing marker is reported, because all later text stays in the current
    // block.
    if (block < kOldBlockCount - 1)
        old.problems << QStringLiteral("the marker \"%1\" is missing").arg(QLatin1String(blockMarker(block + 1)));
    if (fileEnd < 0) {
        old.problems << QStringLiteral("the line \"%1\" is missing").arg(QLatin1String(kEndOfFile));
    } else {
        // Only the first non-blank line after the marker is reported, by its 1-based number.
        for (int i = fileEnd + 1; i < count; ++i) {
            if (!lines[size_t(i)].trimmed().isEmpty()) {
                old.problems << QStringLiteral("text after \"%1\" (from line %2) was not read")
                                    .arg(QLatin1String(kEndOfFile))
                                    .arg(i + 1);
                break;
            }
        }
    }
    return old;
}

TOldConfigFile readOldConfigFile(const QByteArray& bytes)
{
    const QStringList lines = CodePage1252::splitLines(CodePage1252::decode(bytes));
    TOldConfigFile config;
    config.lineCount = int(lines.size());
    constexpr std::array<int, 3> kColumnFirstLines{2, 68, 90};
    for (int c = 0; c < 3; ++c) {
        for (int n = 0; n < 20; ++n)
            config.columnNames[size_t(c)][size_t(n)] = lines.value(kColumnFirstLines[size_t(c)] + n);
    }
    config.backupPath = lines.value(24);
    config.backupLastPath = lines.value(31);
    for (int a = 1; a <= 10; ++a) {
        TPlugin& plugin = config.plugins[size_t(a - 1)];
        plugin.pluginName = lines.value(32 + 3 * a);
        plugin.pluginOption = lines.value(33 + 3 * a);
        plugin.pluginPath = lines.value(34 + 3 * a);
    }
    return config;
}

std::array<int, kOldPageCount> oldCategoryDesignPages(const QString& designCode)
{
    if (designCode == QLatin1String("1"))
        return {2, 2, 2, 2, 2, 2};
    if (designCode == QLatin1String("2"))
        return {11, 2, 3, 5, 22, 6};
    // "0", and any code the old program did not know: exactly the old fields.
    return kOldExactPageDesigns;
}

// Each page starts with the design its code selects. If the old file has text in a field that
// design lacks, the page falls back to its exact old design, so no text is dropped. Descriptions
// and blocks fill only fields within the final design. Plain text goes through plainToRtf, and
// pages are appended in tab order: tab t takes page pageOrder[t] and caption t.
TCategoryRecord oldCategoryToRecord(const TOldCategoryFile& old, const QString& categoryName,
                                    const TPlainToRtf& plainToRtf)
{
    const std::array<int, kOldPageCount> designs = oldCategoryDesignPages(old.designCode);
    std::array<TCategoryPage, kOldPageCount> notebook;
    for (int p = 0; p < kOldPageCount; ++p) {
        TCategoryPage& page = notebook[size_t(p)];
        page.design = designs[size_t(p)];
        const int oldFields = kOldFieldsPerPage[size_t(p)];
        for (int f = getFieldNumberByPageDesign(page.design); f < oldFields; ++f) {
            if (blockHasText(old, p, f)) {
                page.design = kOldExactPageDesigns[size_t(p)];
                break;
            }
        }
        page.titleText = old.titles[size_t(p)];
        page.fields.resize(size_t(getFieldNumberByPageDesign(page.design)));
        for (int f = 0; f < qMin(oldFields, int(page.fields.size())); ++f)
            page.fields[size_t(f)].descriptionText = old.descriptions[size_t(p)][size_t(f)];
    }
    for (int k = 0; k < kOldBlockCount; ++k) {
        const TOldBlock& block = old.blocks[size_t(k)];
        const TOldFieldPlace place = oldBlockPlace(k);
        TCategoryPage& page = notebook[size_t(place.page)];
        if (block.isEmpty() || size_t(place.field) >= page.fields.size())
            continue;
        TCategoryField& field = page.fields[size_t(place.field)];
        field.rtf = block.isRtf() ? block.rtfBytes() : plainToRtf(block.plainText());
        field.empty = field.rtf.isEmpty();
    }
    TCategoryRecord record;
    record.empty = false;
    record.name = categoryName;
    for (int t = 0; t < kOldPageCount; ++t) {
        // Titles move with their page, while captions stay with the tab position.
        TCategoryPage page = notebook[size_t(old.pageOrder[size_t(t)])];
        page.name = old.captions[size_t(t)];
        record.pages.push_back(std::move(page));
    }
    return record;
}

QString oldCategoryFileName(int index)
{
    // The index is zero-padded to two digits, e.g. 7 gives "07 Site.ZQ8".
    return QStringLiteral("%1 Site.ZQ8").arg(index, 2, 10, QLatin1Char('0'));
}

QString oldConfigFileName()
{
    return QStringLiteral("Config.zq8");
}

int oldCategoryIndexOfName(const QString& name)
{
    // Accepts exactly two digits followed by " site.zq8" in any letter case, valued 1 to 60. "7
    // Site.ZQ8" is too short, and "00 Site.ZQ8" gives 0, meaning not a category file.
    if (name.size() != 11 || !name.endsWith(QLatin1String(" site.zq8"), Qt::CaseInsensitive))
        return 0;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (!digit(name[0]) || !digit(name[1]))
        return 0;
    const int index = (name[0].unicode() - '0') * 10 + (name[1].unicode() - '0');
    return index >= 1 && index <= 60 ? index : 0;
}

bool isOldConfigName(const QString& name)
{
    return name.compare(oldConfigFileName(), Qt::CaseInsensitive) == 0;
}

TInternalLoadSaveState loadOldDatabaseFile(const QString& fileName, QStringList* problems)
{
    QFile file(fileName);
    if (!file.exists())
        return RESULT_ERRORNOTEXISTS;
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return RESULT_ERRORLOCKED;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return RESULT_ERRORLOCKED;
    QStringList found;
    const QString name = QFileInfo(fileName).fileName();
    if (oldCategoryIndexOfName(name) > 0) {
        found = readOldCategoryFile(bytes).problems;
    } else {
        const TOldConfigFile config = readOldConfigFile(bytes);
        if (config.lineCount < 22)
            found << QStringLiteral("the file ends at line %1, before the names of the first column end")
                         .arg(config.lineCount);
    }
    if (problems)
        *problems = found;
    // problems may be null; any problem found turns the result into RESULT_ERRORINDEX.
    return found.isEmpty() ? RESULT_LOADSAVEOKAY : RESULT_ERRORINDEX;
}

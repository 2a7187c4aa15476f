#include "CategoryFile.h"

#include "CodePage1252.h"
#include "PageDesignNames.h"
#include "XMLHelperLibrary.h"

#include <QHash>

#include <deque>

QStringList emptyCategoryFileLines(bool withPadding)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                      QStringLiteral("<!-- Folivo Category 1.0 - Do not change! -->"),
                      QStringLiteral("<FolivoCategory>"),
                      QStringLiteral("<FolivoCategoryIsEmpty> = \"TRUE\" </FolivoCategoryIsEmpty>"),
                      QStringLiteral("</FolivoCategory>")};
    if (withPadding) {
        for (int i = 0; i < 6; ++i)
            lines << QStringLiteral(" ");
    }
    return lines;
}

QString categoryFileDescription()
{
    return QStringLiteral("File \"%s\" containts a category in which some of your notes could have been "
                          "saved!\r\n\r\nThis error has been found:\r\n%s");
}

namespace {

const QString kPageLine = QStringLiteral("        <Page id = \"%1\" >");
const QString kFieldLine = QStringLiteral("            <Field id = \"%1\" >");
const QByteArray kPositionLine = "                <FieldPositon>";
const QByteArray kContentEndLine = "                </FieldContent>";

QByteArray lowerAscii(QByteArrayView text)
{
    QByteArray lower(text.data(), text.size());
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return lower;
}

// Structure lines by their whole text (letter case ignored, indentation kept),
// each with its positions in order. Taking the first position of a line not yet
// used is then a queue pop instead of a search from the top, which keeps a
// category of 50 pages of 64 fields linear to read.
// Only lines of up to kMaxLineLength bytes are indexed: every structure line of
// the format is shorter, and value lines (longer) are read by position. Looking
// up a longer line is a programming error.
class TStructureIndex
{
public:
    static constexpr qsizetype kMaxLineLength = 64;

    TStructureIndex(const CodePage1252::TByteLines& lines, int from)
    {
        for (int i = from; i < lines.count(); ++i) {
            const QByteArrayView line = lines.view(i);
            if (line.size() > kMaxLineLength || line.isEmpty())
                continue;
            qsizetype first = 0;
            while (first < line.size() && line[first] == ' ')
                ++first;
            if (first >= line.size() || line[first] != '<')
                continue;
            m_positions[lowerAscii(line)].push_back(i);
        }
    }

    int first(const QByteArray& line) const
    {
        Q_ASSERT(line.size() <= kMaxLineLength);
        const auto it = m_positions.constFind(lowerAscii(line));
        return it == m_positions.constEnd() || it->empty() ? -1 : it->front();
    }
    int first(const QString& line) const { return first(CodePage1252::encode(line)); }

    // The first position not consumed yet, or -1.
    int firstUnconsumed(const QByteArray& line) const { return first(line); }
    void consume(const QByteArray& line)
    {
        const auto it = m_positions.find(lowerAscii(line));
        if (it != m_positions.end() && !it->empty())
            it->pop_front();
    }

private:
    QHash<QByteArray, std::deque<int>> m_positions;
};

// Lines by position, decoded when read; a position past the end reads as ""
// and marks the read failed.
class TSpanReader
{
public:
    explicit TSpanReader(const CodePage1252::TByteLines& lines) : m_lines(lines) {}
    QString at(int index)
    {
        if (index < 0 || index >= m_lines.count()) {
            m_failed = true;
            return QString();
        }
        return m_lines.text(index);
    }
    bool failed() const { return m_failed; }

private:
    const CodePage1252::TByteLines& m_lines;
    bool m_failed = false;
};

TColor colorValue(const QString& line, TColor defaultColor)
{
    TColor color = defaultColor;
    const QString text = getXmlValueAsString(line, QString());
    if (!stringToColor(text, color))
        return defaultColor;
    return color;
}

// The rich text of lines first..last-1 with CR LF after each line: a slice of
// the file when it already is so, else rebuilt.
QByteArray contentBytes(const CodePage1252::TByteLines& lines, int first, int last)
{
    if (first >= last)
        return QByteArray();
    const qsizetype begin = lines.start(first);
    const qsizetype end = lines.next(last - 1);
    const QByteArrayView region(lines.bytes().constData() + begin, end - begin);
    bool crlfOnly = region.endsWith("\r\n");
    for (qsizetype i = 0; crlfOnly && i < region.size(); ++i) {
        if (region[i] == '\r')
            crlfOnly = i + 1 < region.size() && region[i + 1] == '\n';
        else if (region[i] == '\n')
            crlfOnly = i > 0 && region[i - 1] == '\r';
    }
    if (crlfOnly)
        return region.toByteArray();
    QByteArray rebuilt;
    rebuilt.reserve(region.size() + (last - first));
    for (int line = first; line < last; ++line) {
        rebuilt += lines.view(line);
        rebuilt += "\r\n";
    }
    return rebuilt;
}

bool readPage(const CodePage1252::TByteLines& lines, TSpanReader& in, TStructureIndex& index, int c, int next,
              int end, TCategoryPage& page)
{
    page.name = getXmlValueAsString(in.at(c + 2), QStringLiteral("-"));
    page.titleShown = getXmlValueAsBoolean(in.at(c + 3), true);
    int h = 0;
    if (page.titleShown) {
        page.titleText = getXmlValueAsString(in.at(c + 4), QString());
        page.titleFontColor = colorValue(in.at(c + 5), clBlack);
        page.titleBackgroundColor = colorValue(in.at(c + 6), clWhite);
        h = 3;
    }
    const QString designName = getXmlValueAsString(in.at(c + h + 4), QStringLiteral("DESIGN_UNDEFINED"));
    page.design = pageDesignFromName(designName);
    if (page.design == kPageDesignUndefined)
        page.designName = designName;
    const bool freeform = page.design == kPageDesignFreeform;
    const int limit = next >= 0 ? next : end;

    for (int j = 1; j <= kMaxFieldsPerPage; ++j) {
        const QByteArray fieldLine = CodePage1252::encode(kFieldLine.arg(j));
        const int m = index.firstUnconsumed(fieldLine);
        if (m < 0 || (limit >= 0 && m >= limit))
            break;
        index.consume(fieldLine);
        TCategoryField field;
        field.descriptionShown = getXmlValueAsBoolean(in.at(m + 3), true);
        int t = 0;
        if (field.descriptionShown) {
            field.descriptionText = getXmlValueAsString(in.at(m + 4), QString());
            field.descriptionFontColor = colorValue(in.at(m + 5), clBlack);
            field.descriptionBackgroundColor = colorValue(in.at(m + 6), clWhite);
            t = 3;
        }
        field.backgroundColor = colorValue(in.at(m + t + 5), clWhite);
        int emptyLine = m + t + 9;
        if (freeform) {
            const int p = index.firstUnconsumed(kPositionLine);
            if (p < 0)
                return false;
            index.consume(kPositionLine);
            field.left = getXmlValueAsInteger(in.at(p + 1), 0, 0, 10000);
            field.top = getXmlValueAsInteger(in.at(p + 2), 0, 0, 10000);
            field.width = getXmlValueAsInteger(in.at(p + 3), 0, 0, 10000);
            field.height = getXmlValueAsInteger(in.at(p + 4), 0, 0, 10000);
            emptyLine = p + 6;
        }
        field.empty = getXmlValueAsBoolean(in.at(emptyLine), true);
        if (!field.empty) {
            const int z = index.firstUnconsumed(kContentEndLine);
            if (z < 0)
                return false;
            index.consume(kContentEndLine);
            if (emptyLine + 2 > lines.count() || z > lines.count())
                return false;
            field.rtf = contentBytes(lines, emptyLine + 2, z);
        }
        page.fields.push_back(std::move(field));
        if (in.failed())
            return false;
    }
    return !in.failed();
}

TInternalLoadSaveState readCategory(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record)
{
    record = TCategoryRecord();
    try {
        TStructureIndex index(lines, bodyLine);
        if (index.first(QByteArray("<FolivoCategoryIsEmpty> = \"TRUE\" </FolivoCategoryIsEmpty>")) >= 0)
            return RESULT_LOADSAVEOKAY;
        record.empty = false;
        TSpanReader in(lines);
        // The name is the column's; the file repeats it for people who read it.
        const int info = index.first(QByteArray("        <CategoryInformation>"));
        if (info >= 0 && info + 1 < lines.count())
            record.name = getXmlValueAsString(lines.text(info + 1), QString());

        const int end = index.first(QByteArray("</FolivoCategory>"));
        TInternalLoadSaveState state = RESULT_LOADSAVEOKAY;
        int c = index.first(kPageLine.arg(1));
        for (int n = 1; n <= kMaxPagesPerCategory; ++n) {
            const int next = index.first(kPageLine.arg(n + 1));
            const bool last = next < 0 || n == kMaxPagesPerCategory;
            if (c < 0) {
                state = RESULT_ERRORINDEX;
            } else {
                TCategoryPage page;
                if (!readPage(lines, in, index, c, last ? -1 : next, end, page))
                    return RESULT_ERRORINDEX;
                record.pages.push_back(std::move(page));
            }
            if (last)
                break;
            c = next;
        }
        if (record.pages.empty())
            return state == RESULT_LOADSAVEOKAY ? RESULT_ERRORPARSE : state;
        return state;
    } catch (...) {
        return RESULT_ERRORINDEX;
    }
}

}  // namespace

TInternalLoadSaveState readCategoryLines(const QStringList& lines, TCategoryRecord& record)
{
    const CodePage1252::TByteLines byteLines(CodePage1252::joinLines(lines));
    return readCategory(byteLines, 0, record);
}

TInternalLoadSaveState readCategoryBytes(const QByteArray& bytes, int bodyLine, TCategoryRecord& record)
{
    const CodePage1252::TByteLines lines(bytes);
    return readCategory(lines, bodyLine, record);
}

namespace {

void appendLine(QByteArray& out, const QString& line)
{
    out += CodePage1252::encode(line);
    out += "\r\n";
}


}  // namespace

// Rich text whose lines cannot be taken for a line of the file's structure: a
// '<' that starts a line is written as the RTF escape of the same character.
static QByteArray contentSafeForTheFile(const QByteArray& rtf)
{
    if (!rtf.contains('<'))
        return rtf;
    QByteArray safe;
    safe.reserve(rtf.size() + 16);
    bool lineStart = true;
    for (const char c : rtf) {
        if (c == '<' && lineStart) {
            safe += "\\'3c";
            continue;
        }
        if (c == '\r' || c == '\n')
            lineStart = true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
        safe += c;
    }
    return safe;
}

int fieldsToWrite(int design)
{
    // A page whose design is unknown here keeps all its fields rather than losing them.
    return design == kPageDesignUndefined || design > kPageDesignLast ? kMaxFieldsPerPage
                                                                       : getFieldNumberByPageDesign(design);
}

QByteArray writePageBlock(const TCategoryPage& page, int n)
{
    QByteArray out;
    appendLine(out, kPageLine.arg(n));
    appendLine(out, QStringLiteral("            <PageConfiguration>"));
    appendLine(out, xmlValueLine("                <PageName>                              = \"", page.name, "PageName"));
    if (page.titleShown) {
        appendLine(out, QStringLiteral("                <PageDescriptionLineVisible>            = \"TRUE\" "
                                       "</PageDescriptionLineVisible>"));
        appendLine(out, xmlValueLine("                <PageDescriptionLineText>               = \"", page.titleText,
                                  "PageDescriptionLineText"));
        appendLine(out, xmlValueLine("                <PageDescriptionLineFontColor>          = \"",
                                  colorToString(page.titleFontColor), "PageDescriptionLineFontColor"));
        appendLine(out, xmlValueLine("                <PageDescriptionLineBackgroundColor>    = \"",
                                  colorToString(page.titleBackgroundColor), "PageDescriptionLineBackgroundColor"));
    } else {
        appendLine(out, QStringLiteral("                           <PageDescriptionLineVisible> = \"FALSE\" "
                                       "</PageDescriptionLineVisible>"));
    }
    const QString designName = page.design == kPageDesignUndefined && !page.designName.isEmpty()
                                   ? page.designName
                                   : pageDesignName(page.design);
    appendLine(out, xmlValueLine("                <PageDesign>                            = \"", designName, "PageDesign"));
    appendLine(out, QStringLiteral("                <PageFloating>                          = \"FALSE\" </PageFloating>"));
    appendLine(out, QStringLiteral("            </PageConfiguration>"));

    const bool freeform = page.design == kPageDesignFreeform;
    const int count = qMin<int>(int(page.fields.size()), fieldsToWrite(page.design));
    for (int j = 1; j <= count; ++j) {
        const TCategoryField& field = page.fields[size_t(j - 1)];
        appendLine(out, kFieldLine.arg(j));
        appendLine(out, QStringLiteral("                <FieldConfiguration>"));
        appendLine(out, QStringLiteral("                    <FieldFieldType>                     = \"RICHEDIT\" "
                                       "</FieldFieldType>"));
        if (field.descriptionShown) {
            appendLine(out, QStringLiteral("                    <FieldDecriptionLineVisible>         = \"TRUE\" "
                                           "</FieldDecriptionLineVisible>"));
            appendLine(out, xmlValueLine("                    <FieldDecriptionLine>                = \"",
                                      field.descriptionText, "FieldDecriptionLine"));
            appendLine(out, xmlValueLine("                    <FieldDecriptionLineFontColor>       = \"",
                                      colorToString(field.descriptionFontColor), "FieldDecriptionLineFontColor"));
            appendLine(out, xmlValueLine("                    <FieldDecriptionLineBackgroundColor> = \"",
                                      colorToString(field.descriptionBackgroundColor),
                                      "FieldDecriptionLineBackgroundColor"));
        } else {
            appendLine(out, QStringLiteral("                    <FieldDecriptionLineVisible>         = \"FALSE\" "
                                           "</FieldDecriptionLineVisible>"));
        }
        appendLine(out, QStringLiteral("                    <FieldFontColor>                     = \"ClBlack\" "
                                       "</FieldFontColor>"));
        appendLine(out, xmlValueLine("                    <FieldBackgroundColor>               = \"",
                                  colorToString(field.backgroundColor), "FieldBackgroundColor"));
        appendLine(out, QStringLiteral("                    <FieldImportance>                    = \"AVERAGE\" "
                                       "</FieldImportance>"));
        appendLine(out, QStringLiteral("                    <FieldWordWrap>                      = \"AUTOMATIC\" "
                                       "</FieldWordWrap>"));
        appendLine(out, QStringLiteral("                </FieldConfiguration>"));
        if (freeform) {
            appendLine(out, kPositionLine);
            appendLine(out, QStringLiteral("                    <Left>   = \"%1\" </Left>").arg(field.left));
            appendLine(out, QStringLiteral("                    <Top>    = \"%1\" </Top>").arg(field.top));
            appendLine(out, QStringLiteral("                    <Width>  = \"%1\" </Width>").arg(field.width));
            appendLine(out, QStringLiteral("                    <Height> = \"%1\" </Height>").arg(field.height));
            appendLine(out, QStringLiteral("                </FieldPositon>"));
        }
        if (field.empty || field.rtf.isEmpty()) {
            appendLine(out, QStringLiteral("                <FieldIsEmpty> = \"TRUE\" </FieldIsEmpty>"));
        } else {
            appendLine(out, QStringLiteral("                <FieldIsEmpty> = \"FALSE\" </FieldIsEmpty>"));
            appendLine(out, QStringLiteral("                <FieldContent>"));
            out += contentSafeForTheFile(field.rtf);
            // The closing line must stand on a line of its own.
            if (!field.rtf.endsWith('\n') && !field.rtf.endsWith('\r'))
                out += "\r\n";
            appendLine(out, kContentEndLine);
        }
        appendLine(out, QStringLiteral("            </Field>"));
    }
    // A page block ends with CR alone: the writer's step back lets the next
    // line overwrite the LF, and readers of these files rely on nothing else.
    out += "        </Page>\r";
    return out;
}

QByteArray writeCategoryFile(const TCategoryRecord& record)
{
    if (record.empty)
        return CodePage1252::joinLines(emptyCategoryFileLines(false));
    QByteArray out;
    out.reserve(4096);
    appendLine(out, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    appendLine(out, QStringLiteral("<!-- Folivo Category 1.0 - Do not change! -->"));
    appendLine(out, QStringLiteral("<FolivoCategory>"));
    appendLine(out, QStringLiteral("<FolivoCategoryIsEmpty> = \"FALSE\" </FolivoCategoryIsEmpty>"));
    appendLine(out, QString());
    appendLine(out, QStringLiteral("    <CategoryConfiguration>"));
    appendLine(out, QStringLiteral("        <CategoryInformation>"));
    appendLine(out, xmlValueLine("            <categoryName>               = \"", record.name, "categoryName"));
    appendLine(out, QStringLiteral("            <categoryVersion>            = \"1.9.6\" </categoryVersion>"));
    appendLine(out, QStringLiteral("            <categoryImportance>         = \"AVERAGE\" </categoryImportance>"));
    appendLine(out,
               QStringLiteral("            <categoryPasswordProtection> = \"FALSE\" </categoryPasswordProtection>"));
    appendLine(out, QStringLiteral("        </CategoryInformation>"));
    appendLine(out, QStringLiteral("    </CategoryConfiguration>"));
    appendLine(out, QString());
    appendLine(out, QStringLiteral("    <CategoryContent>"));
    const int pages = qMin<int>(int(record.pages.size()), kMaxPagesPerCategory);
    for (int n = 1; n <= pages; ++n)
        out += writePageBlock(record.pages[size_t(n - 1)], n);
    appendLine(out, QStringLiteral("    </CategoryContent>"));
    appendLine(out, QString());
    appendLine(out, QStringLiteral("</FolivoCategory>"));
    return out;
}

TInternalLoadSaveState loadCategoryFile(const QString& fileName, TCategoryRecord& record, int retryDelayMs)
{
    record = TCategoryRecord();
    QByteArray bytes;
    int bodyLine = 0;
    const TInternalLoadSaveState state =
        loadXmlBytes(fileName, QStringLiteral("FolivoCategory"), retryDelayMs, bytes, bodyLine);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    return readCategoryBytes(bytes, bodyLine, record);
}

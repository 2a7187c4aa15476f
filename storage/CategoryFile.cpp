#include "CategoryFile.h"

#include "CodePage1252.h"
#include "PageDesignNames.h"
#include "XMLHelperLibrary.h"

#include <QHash>

#include <algorithm>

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

bool isBlankLine(QByteArrayView line)
{
    for (const char c : line) {
        if (uchar(c) > ' ')
            return false;
    }
    return true;
}

qsizetype skipBlanks(QByteArrayView line, qsizetype i)
{
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

bool hasAt(QByteArrayView line, qsizetype at, QByteArrayView text)
{
    return at >= 0 && at + text.size() <= line.size() &&
           qstrnicmp(line.data() + at, text.size(), text.data(), text.size()) == 0;
}

// Past "<tag>" at the line's first non-blank character, or -1.
qsizetype afterTag(QByteArrayView line, QByteArrayView tag)
{
    const qsizetype i = skipBlanks(line, 0);
    if (i >= line.size() || line[i] != '<' || !hasAt(line, i + 1, tag))
        return -1;
    const qsizetype close = i + 1 + tag.size();
    return close < line.size() && line[close] == '>' ? close + 1 : -1;
}

// "<tag>" alone on its line.
bool isStructureLineOf(QByteArrayView line, QByteArrayView tag)
{
    const qsizetype after = afterTag(line, tag);
    return after >= 0 && isBlankLine(line.sliced(after));
}

// "<tag> = \"value\" </tag>" with nothing else on the line, and a value that
// the value reader takes whole: then reading the line keeps all its text.
bool isValueLineOf(QByteArrayView line, QByteArrayView tag)
{
    qsizetype i = afterTag(line, tag);
    if (i < 0)
        return false;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (!hasAt(line, i, "= \""))
        return false;
    const qsizetype value = i + 3;
    const QByteArrayView window = line.sliced(value, qMin<qsizetype>(255, line.size() - value));
    const qsizetype close = window.indexOf("\" <");
    if (close < 0)
        return false;
    const qsizetype rest = value + close + 3;
    if (!hasAt(line, rest, "/") || !hasAt(line, rest + 1, tag) || !hasAt(line, rest + 1 + tag.size(), ">"))
        return false;
    return isBlankLine(line.sliced(rest + 2 + tag.size()));
}

// Structure lines by their whole text (letter case ignored, indentation kept),
// each with its positions in order, so a search from a position is a binary
// search and a category of 50 pages of 64 fields stays linear to read.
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
            const QByteArray lower = lowerAscii(line);
            m_positions[lower].push_back(i);
            if (lower.startsWith("        <page id = \"") && lower.endsWith("\" >"))
                m_pageStarts.push_back(i);
        }
    }

    int first(const QByteArray& line) const { return firstFrom(line, 0, -1); }
    int first(const QString& line) const { return first(CodePage1252::encode(line)); }
    // The first position at or after from and before before (-1: no bound), or -1.
    int firstFrom(const QByteArray& line, int from, int before) const
    {
        Q_ASSERT(line.size() <= kMaxLineLength);
        const auto it = m_positions.constFind(lowerAscii(line));
        if (it == m_positions.constEnd())
            return -1;
        const auto found = std::lower_bound(it->begin(), it->end(), from);
        if (found == it->end() || (before >= 0 && *found >= before))
            return -1;
        return *found;
    }
    // The first line after `after` that starts a page block, whatever its number.
    int nextPageStart(int after) const
    {
        const auto found = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), after);
        return found == m_pageStarts.end() ? -1 : *found;
    }
    const std::vector<int>& pageStarts() const { return m_pageStarts; }

private:
    QHash<QByteArray, std::vector<int>> m_positions;
    std::vector<int> m_pageStarts;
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

// Flags of this file in any letter case: other tools and hand edits write
// "false", and reading that as the default would shift every line after it.
bool flagValue(const QString& line, bool defaultFlag)
{
    const QString text = getXmlValueAsString(line, QString());
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultFlag;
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

// Reads a category by the positions its writer uses, and marks every line that
// reading placed. A line with text that no rule placed would be gone after the
// next save, so the file counts as damaged and is set aside before that.
class TCategoryReader
{
public:
    TCategoryReader(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record,
                    std::vector<TCategoryReadNote>* notes)
        : m_lines(lines), m_body(qMax(0, bodyLine)), m_index(lines, m_body), m_in(lines), m_record(record),
          m_notes(notes), m_placed(size_t(lines.count()), false)
    {
    }

    TInternalLoadSaveState read();

private:
    QString at(int line) { return m_in.at(line); }
    QByteArrayView view(int line) const
    {
        return line >= 0 && line < m_lines.count() ? m_lines.view(line) : QByteArrayView();
    }
    void place(int line)
    {
        if (line >= 0 && line < m_lines.count())
            m_placed[size_t(line)] = true;
    }
    void expectValue(int line, QByteArrayView tag)
    {
        if (isValueLineOf(view(line), tag))
            place(line);
    }
    void expectStructure(int line, QByteArrayView tag)
    {
        if (isStructureLineOf(view(line), tag))
            place(line);
    }
    int readPage(int c, int limit, int n, TCategoryPage& page);
    int readField(int m, int limit, bool freeform, TCategoryField& field);
    void placeHeader(int from, int to);
    int rootEnd() const;
    bool collectLeftOvers();
    void noteUnshownFields(const std::vector<int>& fieldLines, const TCategoryPage& page, int n);

    const CodePage1252::TByteLines& m_lines;
    const int m_body;
    TStructureIndex m_index;
    TSpanReader m_in;
    TCategoryRecord& m_record;
    std::vector<TCategoryReadNote>* m_notes;
    std::vector<bool> m_placed;
    bool m_broken = false;  // a rule could not find what it needs
};

const QByteArray kPageEndTag = "/Page";

int TCategoryReader::readField(int m, int limit, bool freeform, TCategoryField& field)
{
    place(m);
    expectStructure(m + 1, "FieldConfiguration");
    expectValue(m + 2, "FieldFieldType");
    field.descriptionShown = flagValue(at(m + 3), true);
    expectValue(m + 3, "FieldDecriptionLineVisible");
    int t = 0;
    if (field.descriptionShown) {
        field.descriptionText = getXmlValueAsString(at(m + 4), QString());
        field.descriptionFontColor = colorValue(at(m + 5), clBlack);
        field.descriptionBackgroundColor = colorValue(at(m + 6), clWhite);
        expectValue(m + 4, "FieldDecriptionLine");
        expectValue(m + 5, "FieldDecriptionLineFontColor");
        expectValue(m + 6, "FieldDecriptionLineBackgroundColor");
        t = 3;
    }
    expectValue(m + t + 4, "FieldFontColor");
    field.backgroundColor = colorValue(at(m + t + 5), clWhite);
    expectValue(m + t + 5, "FieldBackgroundColor");
    expectValue(m + t + 6, "FieldImportance");
    expectValue(m + t + 7, "FieldWordWrap");
    expectStructure(m + t + 8, "/FieldConfiguration");
    int emptyLine = m + t + 9;
    if (freeform) {
        // Searched within the field's own page: one missing rectangle must not
        // take the next page's.
        const int p = m_index.firstFrom(kPositionLine, m + 1, limit);
        if (p < 0) {
            m_broken = true;
            return m + t + 8;
        }
        place(p);
        field.left = getXmlValueAsInteger(at(p + 1), 0, 0, 10000);
        field.top = getXmlValueAsInteger(at(p + 2), 0, 0, 10000);
        field.width = getXmlValueAsInteger(at(p + 3), 0, 0, 10000);
        field.height = getXmlValueAsInteger(at(p + 4), 0, 0, 10000);
        expectValue(p + 1, "Left");
        expectValue(p + 2, "Top");
        expectValue(p + 3, "Width");
        expectValue(p + 4, "Height");
        expectStructure(p + 5, "/FieldPositon");
        emptyLine = p + 6;
    }
    field.empty = flagValue(at(emptyLine), true);
    expectValue(emptyLine, "FieldIsEmpty");
    int last = emptyLine;
    if (!field.empty) {
        expectStructure(emptyLine + 1, "FieldContent");
        // The field's own end line, not the first one nobody took: a stray end
        // line left by another field must not cut this one short.
        const int z = m_index.firstFrom(kContentEndLine, emptyLine + 2, limit);
        if (z < 0) {
            m_broken = true;
            field.empty = true;
            return emptyLine;
        }
        for (int line = emptyLine + 2; line <= z; ++line)
            place(line);
        field.rtf = contentBytes(m_lines, emptyLine + 2, z);
        last = z;
    }
    expectStructure(last + 1, "/Field");
    return last + 1;
}

int TCategoryReader::readPage(int c, int limit, int n, TCategoryPage& page)
{
    place(c);
    expectStructure(c + 1, "PageConfiguration");
    page.name = getXmlValueAsString(at(c + 2), QStringLiteral("-"));
    expectValue(c + 2, "PageName");
    page.titleShown = flagValue(at(c + 3), true);
    expectValue(c + 3, "PageDescriptionLineVisible");
    int h = 0;
    if (page.titleShown) {
        page.titleText = getXmlValueAsString(at(c + 4), QString());
        page.titleFontColor = colorValue(at(c + 5), clBlack);
        page.titleBackgroundColor = colorValue(at(c + 6), clWhite);
        expectValue(c + 4, "PageDescriptionLineText");
        expectValue(c + 5, "PageDescriptionLineFontColor");
        expectValue(c + 6, "PageDescriptionLineBackgroundColor");
        h = 3;
    }
    const QString designName = getXmlValueAsString(at(c + h + 4), QStringLiteral("DESIGN_UNDEFINED"));
    expectValue(c + h + 4, "PageDesign");
    expectValue(c + h + 5, "PageFloating");
    expectStructure(c + h + 6, "/PageConfiguration");
    page.design = pageDesignFromName(designName);
    if (page.design == kPageDesignUndefined)
        page.designName = designName;
    const bool freeform = page.design == kPageDesignFreeform;

    int last = c + h + 6;
    std::vector<int> fieldLines;
    for (int j = 1; j <= kMaxFieldsPerPage; ++j) {
        // By its own number within its own page: a gap in the numbers leaves the
        // later blocks unread (and so reported) instead of lending them to the next page.
        const int m = m_index.firstFrom(CodePage1252::encode(kFieldLine.arg(j)), c + 1, limit);
        if (m < 0)
            break;
        TCategoryField field;
        last = qMax(last, readField(m, limit, freeform, field));
        page.fields.push_back(std::move(field));
        fieldLines.push_back(m);
    }
    noteUnshownFields(fieldLines, page, n);
    // The page's own end line, also when a block in between was left over.
    const int stop = limit >= 0 ? limit : m_lines.count();
    for (int line = last + 1; line < stop; ++line) {
        if (isStructureLineOf(view(line), kPageEndTag)) {
            place(line);
            return line;
        }
    }
    return last;
}

// Kept and written back, but the window shows only as many fields as the design has.
void TCategoryReader::noteUnshownFields(const std::vector<int>& fieldLines, const TCategoryPage& page, int n)
{
    const int shown = fieldsToWrite(page.design);
    for (size_t f = size_t(shown); m_notes && f < page.fields.size(); ++f) {
        const TCategoryField& field = page.fields[f];
        if (field.empty && (!field.descriptionShown || field.descriptionText.trimmed().isEmpty()))
            continue;
        TCategoryReadNote note;
        note.kind = TCategoryReadNote::TKind::NotShown;
        note.firstLine = note.lastLine = fieldLines[f] + 1;
        note.page = n;
        note.field = int(f) + 1;
        note.text = QStringLiteral("design %1 shows %2 field(s)").arg(pageDesignName(page.design)).arg(shown);
        m_notes->push_back(note);
    }
}

void TCategoryReader::placeHeader(int from, int to)
{
    static const QByteArray structures[] = {"CategoryConfiguration", "/CategoryConfiguration", "CategoryInformation",
                                            "/CategoryInformation", "CategoryContent"};
    // The name is the column's and the rest are constants: none of them is a note.
    static const QByteArray values[] = {"FolivoCategoryIsEmpty", "categoryName", "categoryVersion",
                                        "categoryImportance", "categoryPasswordProtection"};
    for (int line = from; line < to && line < m_lines.count(); ++line) {
        for (const QByteArray& tag : structures)
            expectStructure(line, tag);
        for (const QByteArray& tag : values)
            expectValue(line, tag);
    }
}

int TCategoryReader::rootEnd() const
{
    const int end = m_index.first(QByteArray("</FolivoCategory>"));
    if (end >= 0)
        return end;
    // As the loader finds it when the line holds more than the tag.
    for (int line = m_body; line < m_lines.count(); ++line) {
        if (m_lines.view(line).indexOf("</FolivoCategory>") >= 0)
            return line;
    }
    return -1;
}

// The number of a page or field start line, which starts at `from`.
int numberAfter(QByteArrayView line, qsizetype from)
{
    int number = 0;
    for (qsizetype i = from; i < line.size() && line[i] >= '0' && line[i] <= '9' && number < 100000; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

// True when some line with text was left over.
bool TCategoryReader::collectLeftOvers()
{
    bool leftOver = false;
    // Lines 1 and 2 are the header nobody reads; the root start tag line is the loader's.
    const int rootStart = m_body - 1;
    if (rootStart >= 0 && isStructureLineOf(view(rootStart), "FolivoCategory"))
        place(rootStart);
    for (int line = 0; line < qMin(2, rootStart); ++line)
        place(line);
    int page = 0;
    int field = 0;
    bool afterEnd = false;
    bool placedSince = true;
    const int end = rootEnd();
    for (int line = 0; line < m_lines.count(); ++line) {
        const QByteArrayView text = m_lines.view(line);
        if (line == end)
            afterEnd = true;
        const QByteArray lower = lowerAscii(text.first(qMin<qsizetype>(40, text.size())));
        if (lower.startsWith("        <page id = \"")) {
            page = numberAfter(text, 20);
            field = 0;
        } else if (lower.startsWith("            <field id = \"")) {
            field = numberAfter(text, 25);
        }
        if (m_placed[size_t(line)]) {
            placedSince = true;
            continue;
        }
        if (isBlankLine(text))
            continue;
        leftOver = true;
        if (!m_notes)
            continue;
        TCategoryReadNote note;
        note.kind = TCategoryReadNote::TKind::LeftOver;
        note.firstLine = note.lastLine = line + 1;
        note.page = afterEnd ? 0 : page;
        note.field = afterEnd ? 0 : field;
        note.text = CodePage1252::decode(text.first(qMin<qsizetype>(60, text.size()))).trimmed();
        if (afterEnd)
            note.text = QStringLiteral("after the end of the category: ") + note.text;
        if (!m_notes->empty()) {
            TCategoryReadNote& previous = m_notes->back();
            if (!placedSince && previous.kind == note.kind && previous.page == note.page &&
                previous.field == note.field) {
                previous.lastLine = line + 1;
                continue;
            }
        }
        placedSince = false;
        m_notes->push_back(note);
    }
    return leftOver;
}

TInternalLoadSaveState TCategoryReader::read()
{
    m_record = TCategoryRecord();
    const int end = rootEnd();
    auto beforeEnd = [end](int line) { return line >= 0 && (end < 0 || line < end) ? line : -1; };
    // The empty form stands only when the file holds no page: a flag in any
    // letter case must never hide pages that are there.
    bool anyPage = false;
    for (const int start : m_index.pageStarts())
        anyPage = anyPage || beforeEnd(start) >= 0;
    const int emptyFlag = m_index.first(QByteArray("<FolivoCategoryIsEmpty> = \"TRUE\" </FolivoCategoryIsEmpty>"));
    TInternalLoadSaveState state = RESULT_LOADSAVEOKAY;
    if (emptyFlag >= 0 && !anyPage) {
        placeHeader(m_body, end < 0 ? m_lines.count() : end);
    } else {
        m_record.empty = false;
        // The name is the column's; the file repeats it for people who read it.
        const int info = m_index.first(QByteArray("        <CategoryInformation>"));
        if (info >= 0 && info + 1 < m_lines.count())
            m_record.name = getXmlValueAsString(m_lines.text(info + 1), QString());

        int c = beforeEnd(m_index.first(kPageLine.arg(1)));
        int lastPageEnd = m_body;
        for (int n = 1; n <= kMaxPagesPerCategory; ++n) {
            const int next = beforeEnd(m_index.first(kPageLine.arg(n + 1)));
            const bool last = next < 0 || n == kMaxPagesPerCategory;
            if (c < 0) {
                state = RESULT_ERRORINDEX;
            } else {
                // A page ends where the next page block starts, whatever its number:
                // a 51st or misnumbered block lends nothing to the page before it.
                int limit = m_index.nextPageStart(c);
                if (limit < 0 || (end >= 0 && limit > end))
                    limit = end;
                TCategoryPage page;
                lastPageEnd = qMax(lastPageEnd, readPage(c, limit, n, page));
                m_record.pages.push_back(std::move(page));
            }
            if (last)
                break;
            c = next;
        }
        int headerEnd = m_index.pageStarts().empty() ? m_lines.count() : m_index.pageStarts().front();
        if (end >= 0)
            headerEnd = qMin(headerEnd, end);
        placeHeader(m_body, headerEnd);
        const int contentEnd = m_index.firstFrom(QByteArray("    </CategoryContent>"), lastPageEnd, end);
        place(contentEnd);
        if (m_record.pages.empty() && state == RESULT_LOADSAVEOKAY)
            state = RESULT_ERRORPARSE;
    }
    if (end >= 0 && isStructureLineOf(view(end), "/FolivoCategory"))
        place(end);
    if (m_in.failed() || m_broken)
        state = RESULT_ERRORINDEX;

    if (collectLeftOvers() && state == RESULT_LOADSAVEOKAY)
        state = RESULT_ERRORPARSE;
    return state;
}

}  // namespace

namespace {

TInternalLoadSaveState readCategory(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record,
                                    std::vector<TCategoryReadNote>* notes)
{
    try {
        TCategoryReader reader(lines, bodyLine, record, notes);
        return reader.read();
    } catch (...) {
        return RESULT_ERRORINDEX;
    }
}

}  // namespace

TInternalLoadSaveState readCategoryLines(const QStringList& lines, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes)
{
    const CodePage1252::TByteLines byteLines(CodePage1252::joinLines(lines));
    return readCategory(byteLines, 0, record, notes);
}

TInternalLoadSaveState readCategoryBytes(const QByteArray& bytes, int bodyLine, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes)
{
    const CodePage1252::TByteLines lines(bytes);
    return readCategory(lines, bodyLine, record, notes);
}

QString describeReadNote(const TCategoryReadNote& note)
{
    QString where = note.firstLine == note.lastLine ? QStringLiteral("line %1").arg(note.firstLine)
                                                    : QStringLiteral("lines %1-%2").arg(note.firstLine).arg(note.lastLine);
    if (note.page > 0)
        where += QStringLiteral(", page %1").arg(note.page);
    if (note.field > 0)
        where += QStringLiteral(", field %1").arg(note.field);
    if (note.kind == TCategoryReadNote::TKind::NotShown)
        return where + QStringLiteral(": kept in the file but not shown, ") + note.text;
    return where + QStringLiteral(": not read: ") + note.text;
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
    // Fields beyond what the design shows came from the file and stay in it.
    const int count = qMin<int>(int(page.fields.size()), kMaxFieldsPerPage);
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

TInternalLoadSaveState loadCategoryFile(const QString& fileName, TCategoryRecord& record, int retryDelayMs,
                                        std::vector<TCategoryReadNote>* notes)
{
    record = TCategoryRecord();
    QByteArray bytes;
    int bodyLine = 0;
    const TInternalLoadSaveState state =
        loadXmlBytes(fileName, QStringLiteral("FolivoCategory"), retryDelayMs, bytes, bodyLine);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    return readCategoryBytes(bytes, bodyLine, record, notes);
}

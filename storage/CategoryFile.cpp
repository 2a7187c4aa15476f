#include "CategoryFile.h"

#include "CodePage1252.h"
#include "PageDesignNames.h"
#include "XMLHelperLibrary.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <array>
#include <optional>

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

const QByteArray kPositionLine = "                <FieldPositon>";
const QByteArray kContentEndLine = "                </FieldContent>";

// Only white space is blank: a control byte is something the file holds, and a
// line that has one is not taken for a tag or for nothing.
bool isBlankLine(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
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

// ASCII letters in lower case, as qstrnicmp compares them.
constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The same as qstrnicmp(...) == 0 on two equally long texts, without a table
// lookup for the bytes that are equal as they are (nearly all of them here).
bool sameIgnoringCase(const char* a, const char* b, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (a[i] != b[i] && asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool hasAt(QByteArrayView line, qsizetype at, QByteArrayView text)
{
    return at >= 0 && at + text.size() <= line.size() && sameIgnoringCase(line.data() + at, text.data(), text.size());
}

template <size_t N>
bool hasAt(QByteArrayView line, qsizetype at, const char (&text)[N])
{
    return hasAt(line, at, QByteArrayView(text, N - 1));
}

// Where the three bytes a, b, c first stand in text, or -1: value lines are
// searched for their opening and closing sequences many thousand times, and
// a search for the first byte does most of the work.
qsizetype findThree(QByteArrayView text, char a, char b, char c)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; end - at >= 3;) {
        at = static_cast<const char*>(std::memchr(at, a, size_t(end - at - 2)));
        if (!at)
            return -1;
        if (at[1] == b && at[2] == c)
            return at - begin;
        ++at;
    }
    return -1;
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
    const qsizetype close = findThree(window, '"', ' ', '<');
    if (close < 0)
        return false;
    const qsizetype rest = value + close + 3;
    if (!hasAt(line, rest, "/") || !hasAt(line, rest + 1, tag) || !hasAt(line, rest + 1 + tag.size(), ">"))
        return false;
    return isBlankLine(line.sliced(rest + 2 + tag.size()));
}

// Structure lines by their whole text (letter case ignored, indentation kept),
// each kind with its positions in order, so a search from a position is a
// binary search and a category of 50 pages of 64 fields stays linear to read.
// The lines looked up by position are page and field starts by their number,
// the position and content end lines of fields; the few header lines are
// searched among the other structure lines. Only lines of up to kMaxLineLength
// bytes that start with '<' after blanks are indexed: every structure line of
// the format is such a line, and value lines (longer) are read by position.
class TStructureIndex
{
public:
    static constexpr qsizetype kMaxLineLength = 64;
    static constexpr int kMaxPageNumber = kMaxPagesPerCategory + 1;

    TStructureIndex(const CodePage1252::TByteLines& lines, int from, int to = -1) : m_lines(lines)
    {
        const int end = to < 0 ? lines.count() : qMin(to, lines.count());
        for (int i = from; i < end; ++i) {
            const QByteArrayView line = lines.view(i);
            if (line.size() > kMaxLineLength || line.isEmpty())
                continue;
            qsizetype first = 0;
            while (first < line.size() && line[first] == ' ')
                ++first;
            if (first >= line.size() || line[first] != '<')
                continue;
            // Each kind of line has its '<' at its own indentation.
            if (first == 8 && hasAt(line, 0, kPagePrefix) && line.endsWith("\" >")) {
                m_pageStarts.push_back(i);
                const int n = numberBetween(line, kPagePrefix.size(), kMaxPageNumber);
                if (n > 0)
                    m_pages[size_t(n)].push_back(i);
            } else if (first == 12 && hasAt(line, 0, kFieldPrefix) && line.endsWith("\" >")) {
                const int n = numberBetween(line, kFieldPrefix.size(), kMaxFieldsPerPage);
                if (n > 0)
                    m_fields[size_t(n)].push_back(i);
            } else if (first == 16 && sameLine(line, kPositionLine)) {
                m_fieldPositions.push_back(i);
            } else if (first == 16 && sameLine(line, kContentEndLine)) {
                m_contentEnds.push_back(i);
            } else {
                m_others.push_back(i);
            }
        }
    }

    // The line that starts page n (from 1), or -1.
    int page(int n) const { return n >= 1 && n <= kMaxPageNumber ? firstIn(m_pages[size_t(n)], 0, -1) : -1; }
    // The start of field j (from 1) at or after from and before before (-1: no bound), or -1.
    int field(int j, int from, int before) const
    {
        return j >= 1 && j <= kMaxFieldsPerPage ? firstIn(m_fields[size_t(j)], from, before) : -1;
    }
    int fieldPosition(int from, int before) const { return firstIn(m_fieldPositions, from, before); }
    int contentEnd(int from, int before) const { return firstIn(m_contentEnds, from, before); }
    // Any other structure line, by its whole text.
    int first(QByteArrayView line) const { return firstFrom(line, 0, -1); }
    int firstFrom(QByteArrayView line, int from, int before) const
    {
        Q_ASSERT(line.size() <= kMaxLineLength);
        const auto begin = std::lower_bound(m_others.begin(), m_others.end(), from);
        for (auto it = begin; it != m_others.end() && (before < 0 || *it < before); ++it) {
            if (sameLine(m_lines.view(*it), line))
                return *it;
        }
        return -1;
    }
    // The first line after `after` that starts a page block, whatever its number.
    int nextPageStart(int after) const
    {
        const auto found = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), after);
        return found == m_pageStarts.end() ? -1 : *found;
    }
    const std::vector<int>& pageStarts() const { return m_pageStarts; }

private:
    static inline const QByteArray kPagePrefix = "        <page id = \"";
    static inline const QByteArray kFieldPrefix = "            <field id = \"";

    static bool sameLine(QByteArrayView a, QByteArrayView b)
    {
        return a.size() == b.size() && sameIgnoringCase(a.data(), b.data(), a.size());
    }
    // The number written as "%1" writes it between the prefix and "\" >", or 0.
    static int numberBetween(QByteArrayView line, qsizetype from, int maximum)
    {
        const qsizetype to = line.size() - 3;
        if (to <= from || to - from > 3 || line[from] == '0')
            return 0;
        int number = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (line[i] < '0' || line[i] > '9')
                return 0;
            number = number * 10 + (line[i] - '0');
        }
        return number <= maximum ? number : 0;
    }
    static int firstIn(const std::vector<int>& positions, int from, int before)
    {
        const auto found = std::lower_bound(positions.begin(), positions.end(), from);
        if (found == positions.end() || (before >= 0 && *found >= before))
            return -1;
        return *found;
    }

    const CodePage1252::TByteLines& m_lines;
    std::array<std::vector<int>, kMaxPageNumber + 1> m_pages;
    std::array<std::vector<int>, kMaxFieldsPerPage + 1> m_fields;
    std::vector<int> m_fieldPositions;
    std::vector<int> m_contentEnds;
    std::vector<int> m_others;
    std::vector<int> m_pageStarts;
};

// The value of a value line as the value reader finds it: false when the line
// has no opening sequence; empty when the closing sequence is not within the
// window. Positions of the bytes are those of the decoded characters.
bool valueOf(QByteArrayView line, QByteArrayView& value)
{
    const qsizetype open = findThree(line, '=', ' ', '"');
    if (open < 0)
        return false;
    const QByteArrayView window = line.sliced(open + 3, qMin<qsizetype>(255, line.size() - open - 3));
    const qsizetype close = findThree(window, '"', ' ', '<');
    value = close < 0 ? QByteArrayView() : window.first(close);
    return true;
}

// Lines by position; a position past the end reads as a line without a value
// and marks the read failed.
class TSpanReader
{
public:
    explicit TSpanReader(const CodePage1252::TByteLines& lines) : m_lines(lines) {}
    // False when the line has no value (or is past the end).
    bool value(int index, QByteArrayView& value)
    {
        if (index < 0 || index >= m_lines.count()) {
            m_failed = true;
            return false;
        }
        return valueOf(m_lines.view(index), value);
    }
    QString text(int index, const QString& defaultValue)
    {
        QByteArrayView bytes;
        if (!value(index, bytes))
            return defaultValue;
        return bytes.isEmpty() ? QString() : CodePage1252::decode(bytes);
    }
    qint32 integer(int index, qint32 defaultValue, qint32 minimum, qint32 maximum)
    {
        QByteArrayView bytes;
        value(index, bytes);
        // Only ASCII signs and digits make a number, and no byte above 127 decodes
        // to one: the bytes are read as they stand, without decoding them first.
        if (bytes.size() >= 1 && bytes.size() <= 9) {
            // Nearly every number of a file: digits alone, which cannot overflow.
            qint32 number = 0;
            qsizetype i = 0;
            for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
                number = number * 10 + (bytes[i] - '0');
            if (i == bytes.size())
                return qBound(minimum, number, maximum);
        }
        std::array<char16_t, 256> wide;
        if (bytes.isEmpty() || bytes.size() > qsizetype(wide.size()))
            return defaultValue;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            wide[size_t(i)] = char16_t(uchar(bytes[i]));
        qint32 number = 0;
        if (!parseDecimalInteger(QStringView(wide.data(), bytes.size()), number))
            return defaultValue;
        return qBound(minimum, number, maximum);
    }
    // Flags of this file in any letter case: other tools and hand edits write
    // "false", and reading that as the default would shift every line after it.
    bool flag(int index, bool defaultFlag)
    {
        QByteArrayView bytes;
        value(index, bytes);
        if (bytes.size() == 4 && sameIgnoringCase(bytes.data(), "TRUE", 4))
            return true;
        if (bytes.size() == 5 && sameIgnoringCase(bytes.data(), "FALSE", 5))
            return false;
        return defaultFlag;
    }
    TColor color(int index, TColor defaultColor)
    {
        QByteArrayView bytes;
        value(index, bytes);
        // Nearly every color of a file is one of a few names: each is read once.
        for (const auto& [text, known] : m_colors) {
            if (text == bytes)
                return known.has_value() ? *known : defaultColor;
        }
        TColor color = defaultColor;
        std::optional<TColor> known;
        if (stringToColor(CodePage1252::decode(bytes), color))
            known = color;
        if (m_colors.size() < 32)
            m_colors.emplace_back(bytes.toByteArray(), known);
        return known.has_value() ? *known : defaultColor;
    }
    bool failed() const { return m_failed; }

private:
    const CodePage1252::TByteLines& m_lines;
    bool m_failed = false;
    std::vector<std::pair<QByteArray, std::optional<TColor>>> m_colors;
};

// The rich text of lines first..last-1 with CR LF after each line: a slice of
// the file when it already is so, else rebuilt.
QByteArray contentBytes(const CodePage1252::TByteLines& lines, int first, int last)
{
    if (first >= last)
        return QByteArray();
    const qsizetype begin = lines.start(first);
    const qsizetype end = lines.next(last - 1);
    bool crlfOnly = true;
    for (int line = first; crlfOnly && line < last; ++line)
        crlfOnly = lines.endsWithCrLf(line);
    if (crlfOnly)
        return QByteArray(lines.bytes().constData() + begin, end - begin);
    QByteArray rebuilt;
    rebuilt.reserve((end - begin) + (last - first));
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
    // Lines before `to` (-1: all) are indexed; a reader of one page indexes only that page.
    TCategoryReader(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record,
                    std::vector<TCategoryReadNote>* notes, int to = -1)
        : m_lines(lines), m_body(qMax(0, bodyLine)), m_index(lines, m_body, to), m_in(lines), m_record(record),
          m_notes(notes), m_placed(size_t(lines.count()), false)
    {
    }

    TInternalLoadSaveState read();
    // Page n, whose block starts at line c and ends before limit; false when its
    // lines could not all be found.
    bool readOnePage(int c, int limit, int n, TCategoryPage& page)
    {
        readPage(c, limit, n, page);
        return !m_in.failed() && !m_broken;
    }

private:
    QByteArrayView view(int line) const
    {
        return line >= 0 && line < m_lines.count() ? m_lines.view(line) : QByteArrayView();
    }
    void place(int line)
    {
        if (line >= 0 && line < m_lines.count())
            m_placed[size_t(line)] = true;
    }
    // Tags are literals: their length is known without looking for their end.
    template <size_t N>
    void expectValue(int line, const char (&tag)[N])
    {
        expectValue(line, QByteArrayView(tag, N - 1));
    }
    void expectValue(int line, QByteArrayView tag)
    {
        if (isValueLineOf(view(line), tag))
            place(line);
    }
    template <size_t N>
    void expectStructure(int line, const char (&tag)[N])
    {
        expectStructure(line, QByteArrayView(tag, N - 1));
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
    field.descriptionShown = m_in.flag(m + 3, true);
    expectValue(m + 3, "FieldDecriptionLineVisible");
    int t = 0;
    if (field.descriptionShown) {
        field.descriptionText = m_in.text(m + 4, QString());
        field.descriptionFontColor = m_in.color(m + 5, clBlack);
        field.descriptionBackgroundColor = m_in.color(m + 6, clWhite);
        expectValue(m + 4, "FieldDecriptionLine");
        expectValue(m + 5, "FieldDecriptionLineFontColor");
        expectValue(m + 6, "FieldDecriptionLineBackgroundColor");
        t = 3;
    }
    expectValue(m + t + 4, "FieldFontColor");
    field.backgroundColor = m_in.color(m + t + 5, clWhite);
    expectValue(m + t + 5, "FieldBackgroundColor");
    expectValue(m + t + 6, "FieldImportance");
    expectValue(m + t + 7, "FieldWordWrap");
    expectStructure(m + t + 8, "/FieldConfiguration");
    int emptyLine = m + t + 9;
    if (freeform) {
        // Searched within the field's own page: one missing rectangle must not
        // take the next page's.
        const int p = m_index.fieldPosition(m + 1, limit);
        if (p < 0) {
            m_broken = true;
            return m + t + 8;
        }
        place(p);
        field.left = m_in.integer(p + 1, 0, 0, 10000);
        field.top = m_in.integer(p + 2, 0, 0, 10000);
        field.width = m_in.integer(p + 3, 0, 0, 10000);
        field.height = m_in.integer(p + 4, 0, 0, 10000);
        expectValue(p + 1, "Left");
        expectValue(p + 2, "Top");
        expectValue(p + 3, "Width");
        expectValue(p + 4, "Height");
        expectStructure(p + 5, "/FieldPositon");
        emptyLine = p + 6;
    }
    field.empty = m_in.flag(emptyLine, true);
    expectValue(emptyLine, "FieldIsEmpty");
    int last = emptyLine;
    if (!field.empty) {
        expectStructure(emptyLine + 1, "FieldContent");
        // The field's own end line, not the first one nobody took: a stray end
        // line left by another field must not cut this one short.
        const int z = m_index.contentEnd(emptyLine + 2, limit);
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
    page.name = m_in.text(c + 2, QStringLiteral("-"));
    expectValue(c + 2, "PageName");
    page.titleShown = m_in.flag(c + 3, true);
    expectValue(c + 3, "PageDescriptionLineVisible");
    int h = 0;
    if (page.titleShown) {
        page.titleText = m_in.text(c + 4, QString());
        page.titleFontColor = m_in.color(c + 5, clBlack);
        page.titleBackgroundColor = m_in.color(c + 6, clWhite);
        expectValue(c + 4, "PageDescriptionLineText");
        expectValue(c + 5, "PageDescriptionLineFontColor");
        expectValue(c + 6, "PageDescriptionLineBackgroundColor");
        h = 3;
    }
    const QString designName = m_in.text(c + h + 4, QStringLiteral("DESIGN_UNDEFINED"));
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
        const int m = m_index.field(j, c + 1, limit);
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
        // Page and field start lines have their '<' after 8 and 12 blanks.
        if (text.size() > 8 && text[8] == '<' && hasAt(text, 0, "        <page id = \"")) {
            page = numberAfter(text, 20);
            field = 0;
        } else if (text.size() > 12 && text[12] == '<' && hasAt(text, 0, "            <field id = \"")) {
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

        int c = beforeEnd(m_index.page(1));
        int lastPageEnd = m_body;
        for (int n = 1; n <= kMaxPagesPerCategory; ++n) {
            const int next = beforeEnd(m_index.page(n + 1));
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

TInternalLoadSaveState readCategoryLines(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes)
{
    return readCategory(lines, bodyLine, record, notes);
}

namespace {

// Page n, whose start line is the first of the lines: it ends at the next
// page start of any number or at the category's end line.
bool readPageOfLines(const CodePage1252::TByteLines& lines, int n, TCategoryPage& page)
{
    static const QByteArray pagePrefix = "        <page id = \"";
    int limit = 1;
    for (; limit < lines.count(); ++limit) {
        const QByteArrayView text = lines.view(limit);
        if ((hasAt(text, 0, pagePrefix) && text.endsWith("\" >")) || isStructureLineOf(text, "/FolivoCategory"))
            break;
    }
    try {
        TCategoryRecord unused;
        TCategoryReader reader(lines, 0, unused, nullptr, limit);
        return reader.readOnePage(0, limit, n, page);
    } catch (...) {
        return false;
    }
}

bool isLineEnd(const QByteArray& bytes, qsizetype at)
{
    return at >= bytes.size() || bytes[at] == '\r' || bytes[at] == '\n';
}

}  // namespace

bool readCategoryPage(const QByteArray& bytes, int n, TCategoryPage& page)
{
    page = TCategoryPage();
    // The page's start line as this program writes it, up to the next such
    // line of any page; those lines alone are split and read.
    static const QByteArray anyPage = "        <Page id = \"";
    const QByteArray start = anyPage + QByteArray::number(n) + "\" >";
    qsizetype at = -1;
    for (qsizetype from = 0; (at = bytes.indexOf(start, from)) >= 0; from = at + 1) {
        if ((at == 0 || isLineEnd(bytes, at - 1)) && isLineEnd(bytes, at + start.size()))
            break;
    }
    if (at < 0)
        return false;
    qsizetype end = at + start.size();
    while ((end = bytes.indexOf(anyPage, end)) >= 0 && !isLineEnd(bytes, end - 1))
        ++end;
    if (end < 0)
        end = bytes.size();
    const CodePage1252::TByteLines lines(QByteArray::fromRawData(bytes.constData() + at, end - at));
    return readPageOfLines(lines, n, page);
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

// The bytes of a file being written: appends are copies into room reserved
// ahead, so the tens of thousands of short pieces of a large category cost
// no more than the bytes they hold.
class TFileBytes
{
public:
    explicit TFileBytes(qsizetype reserve) : m_bytes(qMax<qsizetype>(reserve, 64), Qt::Uninitialized) {}
    TFileBytes& operator+=(QByteArrayView piece)
    {
        char* at = room(piece.size());
        if (!piece.isEmpty())
            std::memcpy(at, piece.data(), size_t(piece.size()));
        return *this;
    }
    TFileBytes& operator+=(char c)
    {
        *room(1) = c;
        return *this;
    }
    void addNumber(int number)
    {
        char digits[16];
        const int length = std::snprintf(digits, sizeof digits, "%d", number);
        *this += QByteArrayView(digits, length);
    }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    char* room(qsizetype count)
    {
        if (m_size + count > m_bytes.size())
            m_bytes.resize(qMax(m_bytes.size() * 2, m_size + count));
        char* at = m_bytes.data() + m_size;
        m_size += count;
        return at;
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
};

void appendLine(TFileBytes& out, const QString& line)
{
    out += CodePage1252::encode(line);
    out += "\r\n";
}

// Lines of this program's own text are ASCII: they go in as they stand.
void appendConstant(TFileBytes& out, QByteArrayView line)
{
    out += line;
    out += "\r\n";
}

void appendNumberedLine(TFileBytes& out, QByteArrayView head, int number, QByteArrayView tail)
{
    out += head;
    out.addNumber(number);
    out += tail;
    out += "\r\n";
}

// True when sanitizeXmlValue keeps the value as it is and every character is
// ASCII, which encodes to itself: nearly every value of a file.
bool isPlainValue(QStringView value)
{
    if (value.size() > kMaxXmlValueLength)
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c >= 0x80 || c == u'\r' || c == u'\n')
            return false;
        if (c == u'"' && i + 2 < value.size() && value[i + 1] == u' ' && value[i + 2] == u'<')
            return false;
    }
    return true;
}

// The line xmlValueLine makes, encoded; head and tag are ASCII.
void appendValueLine(TFileBytes& out, QByteArrayView head, const QString& value, QByteArrayView tag)
{
    out += head;
    if (isPlainValue(value)) {
        for (const QChar c : value)
            out += char(c.unicode());
    } else {
        out += CodePage1252::encode(sanitizeXmlValue(value));
    }
    out += "\" </";
    out += tag;
    out += ">\r\n";
}

void appendColorLine(TFileBytes& out, QByteArrayView head, TColor color, QByteArrayView tag)
{
    // Colors are a few names or "$" and hex digits: ASCII, never cut.
    out += head;
    out += colorToLatin1(color);
    out += "\" </";
    out += tag;
    out += ">\r\n";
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

// Written straight into the file's bytes: a page block of its own would be
// copied into them once more.
static void appendPageBlock(TFileBytes& out, const TCategoryPage& page, int n)
{
    appendNumberedLine(out, "        <Page id = \"", n, "\" >");
    appendConstant(out, "            <PageConfiguration>");
    appendValueLine(out, "                <PageName>                              = \"", page.name, "PageName");
    if (page.titleShown) {
        appendConstant(out, "                <PageDescriptionLineVisible>            = \"TRUE\" "
                       "</PageDescriptionLineVisible>");
        appendValueLine(out, "                <PageDescriptionLineText>               = \"", page.titleText,
                        "PageDescriptionLineText");
        appendColorLine(out, "                <PageDescriptionLineFontColor>          = \"", page.titleFontColor,
                        "PageDescriptionLineFontColor");
        appendColorLine(out, "                <PageDescriptionLineBackgroundColor>    = \"",
                        page.titleBackgroundColor, "PageDescriptionLineBackgroundColor");
    } else {
        appendConstant(out, "                           <PageDescriptionLineVisible> = \"FALSE\" "
                       "</PageDescriptionLineVisible>");
    }
    const QString designName = page.design == kPageDesignUndefined && !page.designName.isEmpty()
                                   ? page.designName
                                   : pageDesignName(page.design);
    appendValueLine(out, "                <PageDesign>                            = \"", designName, "PageDesign");
    appendConstant(out, "                <PageFloating>                          = \"FALSE\" </PageFloating>");
    appendConstant(out, "            </PageConfiguration>");

    const bool freeform = page.design == kPageDesignFreeform;
    // Fields beyond what the design shows came from the file and stay in it.
    const int count = qMin<int>(int(page.fields.size()), kMaxFieldsPerPage);
    for (int j = 1; j <= count; ++j) {
        const TCategoryField& field = page.fields[size_t(j - 1)];
        appendNumberedLine(out, "            <Field id = \"", j, "\" >");
        appendConstant(out, "                <FieldConfiguration>");
        appendConstant(out, "                    <FieldFieldType>                     = \"RICHEDIT\" "
                       "</FieldFieldType>");
        if (field.descriptionShown) {
            appendConstant(out, "                    <FieldDecriptionLineVisible>         = \"TRUE\" "
                           "</FieldDecriptionLineVisible>");
            appendValueLine(out, "                    <FieldDecriptionLine>                = \"",
                            field.descriptionText, "FieldDecriptionLine");
            appendColorLine(out, "                    <FieldDecriptionLineFontColor>       = \"",
                            field.descriptionFontColor, "FieldDecriptionLineFontColor");
            appendColorLine(out, "                    <FieldDecriptionLineBackgroundColor> = \"",
                            field.descriptionBackgroundColor, "FieldDecriptionLineBackgroundColor");
        } else {
            appendConstant(out, "                    <FieldDecriptionLineVisible>         = \"FALSE\" "
                           "</FieldDecriptionLineVisible>");
        }
        appendConstant(out, "                    <FieldFontColor>                     = \"ClBlack\" "
                       "</FieldFontColor>");
        appendColorLine(out, "                    <FieldBackgroundColor>               = \"",
                        field.backgroundColor, "FieldBackgroundColor");
        appendConstant(out, "                    <FieldImportance>                    = \"AVERAGE\" "
                       "</FieldImportance>");
        appendConstant(out, "                    <FieldWordWrap>                      = \"AUTOMATIC\" "
                       "</FieldWordWrap>");
        appendConstant(out, "                </FieldConfiguration>");
        if (freeform) {
            appendConstant(out, kPositionLine);
            appendNumberedLine(out, "                    <Left>   = \"", field.left, "\" </Left>");
            appendNumberedLine(out, "                    <Top>    = \"", field.top, "\" </Top>");
            appendNumberedLine(out, "                    <Width>  = \"", field.width, "\" </Width>");
            appendNumberedLine(out, "                    <Height> = \"", field.height, "\" </Height>");
            appendConstant(out, "                </FieldPositon>");
        }
        if (field.empty || field.rtf.isEmpty()) {
            appendConstant(out, "                <FieldIsEmpty> = \"TRUE\" </FieldIsEmpty>");
        } else {
            appendConstant(out, "                <FieldIsEmpty> = \"FALSE\" </FieldIsEmpty>");
            appendConstant(out, "                <FieldContent>");
            out += contentSafeForTheFile(field.rtf);
            // The closing line must stand on a line of its own.
            if (!field.rtf.endsWith('\n') && !field.rtf.endsWith('\r'))
                out += "\r\n";
            appendConstant(out, kContentEndLine);
        }
        appendConstant(out, "            </Field>");
    }
    // A page block ends with CR alone: the writer's step back lets the next
    // line overwrite the LF, and readers of these files rely on nothing else.
    out += "        </Page>\r";
}

// About the size of a page block and of the file, so their bytes are not
// moved again and again while they grow. A field's lines without its text take
// about 1 KB, a page's own lines less.
static qsizetype estimatedPageSize(const TCategoryPage& page)
{
    qsizetype size = 1024;
    for (const TCategoryField& field : page.fields)
        size += 1280 + field.rtf.size() + field.descriptionText.size();
    return size;
}

// From this size on a category is written by two threads.
constexpr qsizetype kParallelWriteBytes = 1024 * 1024;

static qsizetype estimatedFileSize(const TCategoryRecord& record)
{
    qsizetype size = 1024;
    for (const TCategoryPage& page : record.pages)
        size += estimatedPageSize(page);
    return size;
}

QByteArray writePageBlock(const TCategoryPage& page, int n)
{
    TFileBytes out(estimatedPageSize(page));
    appendPageBlock(out, page, n);
    return out.take();
}

QByteArray writeCategoryFile(const TCategoryRecord& record)
{
    if (record.empty)
        return CodePage1252::joinLines(emptyCategoryFileLines(false));
    const qsizetype total = estimatedFileSize(record);
    TFileBytes out(total);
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
    // A large category is written in two parts at once, the later pages on a
    // second thread; each part is about half of the bytes.
    int firstPart = pages;
    qsizetype firstSize = 0;
    if (total >= kParallelWriteBytes) {
        for (firstPart = 0; firstPart < pages && firstSize < total / 2; ++firstPart)
            firstSize += estimatedPageSize(record.pages[size_t(firstPart)]);
    }
    std::future<QByteArray> rest;
    if (firstPart < pages) {
        // Where no thread can be started, the part is written at get() instead.
        rest = std::async(std::launch::async | std::launch::deferred, [&record, firstPart, pages, total, firstSize] {
            TFileBytes part(total - firstSize);
            for (int n = firstPart + 1; n <= pages; ++n)
                appendPageBlock(part, record.pages[size_t(n - 1)], n);
            return part.take();
        });
    }
    for (int n = 1; n <= firstPart; ++n)
        appendPageBlock(out, record.pages[size_t(n - 1)], n);
    if (rest.valid())
        out += rest.get();
    appendLine(out, QStringLiteral("    </CategoryContent>"));
    appendLine(out, QString());
    appendLine(out, QStringLiteral("</FolivoCategory>"));
    return out.take();
}

TInternalLoadSaveState loadCategoryFile(const QString& fileName, TCategoryRecord& record, int retryDelayMs,
                                        std::vector<TCategoryReadNote>* notes)
{
    record = TCategoryRecord();
    QByteArray bytes;
    int bodyLine = 0;
    CodePage1252::TByteLines lines;
    const TInternalLoadSaveState state =
        loadXmlBytes(fileName, QStringLiteral("FolivoCategory"), retryDelayMs, bytes, bodyLine, nullptr, &lines);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    return readCategoryLines(lines, bodyLine, record, notes);
}

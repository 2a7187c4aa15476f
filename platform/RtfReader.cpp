#include "Rtf.h"

#include "CodePage1252.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <limits>
#include <memory>
#include <vector>

namespace Rtf {
namespace {

enum class TDestination {
    Text,        // ordinary document text
    Skip,        // ignored group (unknown \* destinations, info, stylesheet, ...)
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    FieldResult,
    ListMarker,  // \pntext, \listtext: the marker the list draws itself
    ParagraphNumbering,  // {\*\pn ...}
    Object,      // \object: only its \result is shown
};

struct TCharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int verticalAlign = 0;  // 0 normal, 1 super, -1 sub
    int font = -1;
    int halfPoints = 24;
    int foreground = 0;  // colour table index, 0 = automatic
    int background = 0;
};

struct TGroupState
{
    TDestination destination = TDestination::Text;
    TCharState chars;
    int unicodeSkip = 1;
    bool fieldGroup = false;     // this group is a \field
    bool pictureGroup = false;   // this group started a \pict
    bool objectGroup = false;    // this group started an \object
    qsizetype startOffset = 0;   // of the opening brace
};

struct TFont
{
    QString name;
    int charset = 0;
    bool symbol = false;
    QByteArray codec;  // empty: the document's code page
};

struct TPicture
{
    QString type;
    QByteArray data;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int wbmBitsPixel = 1;
    int wbmWidthBytes = 0;
    bool tooLarge = false;
    bool pendingNibble = false;
    char nibble = 0;
};

struct TParagraph
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    QTextListFormat::Style listStyle = QTextListFormat::ListStyleUndefined;
    bool inTable = false;
};

QByteArray codecForCharset(int charset)
{
    switch (charset) {
    case 0: return QByteArray();  // ANSI: the document's code page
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
    default: return QByteArray();
    }
}

QByteArray codecForCodePage(int codePage)
{
    switch (codePage) {
    case 1252: return QByteArray();
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 65001: return "UTF-8";
    case 10000: return "macintosh";
    default:
        if (codePage >= 874 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        return QByteArray();
    }
}

// Value of a hex digit, -1 for any other byte, -2 for the blanks and line
// breaks that may stand between the digits of picture data.
struct THexTable
{
    signed char value[256];
    constexpr THexTable() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = char(i);
        for (int i = 0; i < 6; ++i) {
            value['a' + i] = char(10 + i);
            value['A' + i] = char(10 + i);
        }
        value[int(' ')] = value[int('\r')] = value[int('\n')] = value[int('\t')] = -2;
    }
};
constexpr THexTable kHex;

int hexValue(char c)
{
    const int v = kHex.value[static_cast<unsigned char>(c)];
    return v >= 0 ? v : -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Destinations whose content is never shown, even without the \* mark.
bool isSkippedDestination(const QByteArray& word)
{
    static const char* const kWords[] = {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
        "footnote", "annotation", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "objdata", "objclass", "objname", "bkmkstart", "bkmkend",
        "pgdsctbl", "revtbl", "filetbl", "nonshppict", "txe", "xe", "tc", "template", "private", "userprops",
        "mmathPr", "fchars", "lchars", "pnseclvl", "atnid", "atnauthor", "protusertbl", "wgrffmtfilter", "pntxta",
        "pntxtb", "falt", "panose", "fname", "blipuid", "picprop", "sp", "shpinst", "shptxt", "do", "formfield",
        "objalias", "objsect", "oleclsid", "passwordhash", "docvar", "fontemb", "fontfile", "pgptbl", "comment",
        "company", "operator", "author", "title", "subject", "keywords", "doccomm"};
    for (const char* w : kWords) {
        if (word == w)
            return true;
    }
    return false;
}

class TReader
{
public:
    TReader(const QByteArray& input, QTextDocument& document, const TReadLimits& limits)
        : m_in(input), m_doc(document), m_cursor(&document), m_limits(limits)
    {
        m_groups.reserve(64);
        m_groups.push_back(TGroupState());
    }

    void run();

private:
    TGroupState& state() { return m_groups.back(); }
    const TGroupState& state() const { return m_groups.back(); }

    void openGroup(qsizetype offset);
    void closeGroup(qsizetype offset);
    void controlWord(const QByteArray& word, bool hasParameter, int parameter, qsizetype wordStart);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void hexByte(int value);
    void appendText(const QString& text);
    void appendChar(char16_t c) { appendText(QString(QChar(c))); }
    void flushBytes();
    void flushRun();
    void beginContent();
    void endParagraph();
    void finish();

    QTextCharFormat charFormat(const TCharState& chars) const;
    QTextBlockFormat blockFormat() const;
    void applyListToCurrentBlock();

    void fontTableWord(const QByteArray& word, bool hasParameter, int parameter);
    void fontTableText(char byte);
    void colorTableWord(const QByteArray& word, int parameter);
    void colorTableText(char byte);
    void pictureWord(const QByteArray& word, bool hasParameter, int parameter);
    void insertPicture(const TPicture& picture, const QByteArray& rawGroup);
    QImage decodePicture(const TPicture& picture) const;

    const QByteArray& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    TReadLimits m_limits;
    std::vector<TGroupState> m_groups;
    int m_overflowDepth = 0;
    int m_skipChars = 0;  // fallback characters still to skip after \u

    QByteArray m_documentCodec;  // empty: code page 1252
    QHash<int, TFont> m_fonts;
    int m_defaultFont = 0;
    TFont m_pendingFont;
    int m_pendingFontNumber = -1;
    QByteArray m_pendingFontName;
    std::vector<QColor> m_colors;  // index 0 = automatic
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorTouched = false;

    QByteArray m_pendingBytes;  // \'hh and plain bytes waiting for decoding in one code page
    QByteArray m_pendingCodec;
    QString m_run;
    QTextCharFormat m_runFormat;
    bool m_runFormatSet = false;
    qint64 m_textChars = 0;

    TParagraph m_paragraph;
    int m_pendingBreaks = 0;
    bool m_blockHasContent = false;
    QTextList* m_list = nullptr;
    QTextListFormat::Style m_listStyle = QTextListFormat::ListStyleUndefined;

    std::unique_ptr<TPicture> m_picture;
    int m_pictureDepth = -1;
    int m_imageCounter = 0;

    QByteArray m_fieldInstruction;
    QString m_fieldHref;
    int m_fieldDepth = -1;
    int m_objectDepth = -1;
    bool m_objectResultShown = false;
};

void TReader::run()
{
    const qsizetype size = m_in.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = m_in[i];
        if (m_picture && state().destination == TDestination::Picture && hexValue(c) >= 0) {
            // Picture data is most of a file with pictures: take a whole run of hex digits at once.
            TPicture& p = *m_picture;
            const auto* in = reinterpret_cast<const unsigned char*>(m_in.constData());
            qsizetype end = i;
            while (end < size && kHex.value[in[end]] != -1)
                ++end;
            const qsizetype start = p.data.size();
            if (!p.tooLarge && start + (end - i) / 2 + 1 > m_limits.maxPictureBytes) {
                p.tooLarge = true;
                p.data.clear();
            }
            if (!p.tooLarge) {
                p.data.resize(start + (end - i) / 2 + 1);
                char* out = p.data.data() + start;
                for (; i < end; ++i) {
                    const int value = kHex.value[in[i]];
                    if (value < 0)
                        continue;
                    if (p.pendingNibble) {
                        *out++ = char(p.nibble * 16 + value);
                        p.pendingNibble = false;
                    } else {
                        p.nibble = char(value);
                        p.pendingNibble = true;
                    }
                }
                p.data.truncate(out - p.data.constData());
            }
            i = end;
            continue;
        }
        if (c == '{') {
            openGroup(i);
            ++i;
        } else if (c == '}') {
            closeGroup(i);
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= size)
                break;
            const char next = m_in[i + 1];
            if (isLetter(next)) {
                const qsizetype wordStart = i;
                qsizetype j = i + 1;
                while (j < size && isLetter(m_in[j]) && j - i <= 32)
                    ++j;
                const QByteArray word = m_in.mid(i + 1, j - i - 1);
                bool hasParameter = false;
                bool negative = false;
                qint64 parameter = 0;
                if (j < size && m_in[j] == '-' && j + 1 < size && isDigit(m_in[j + 1])) {
                    negative = true;
                    ++j;
                }
                while (j < size && isDigit(m_in[j])) {
                    hasParameter = true;
                    if (parameter < qint64(std::numeric_limits<int>::max()))
                        parameter = parameter * 10 + (m_in[j] - '0');
                    ++j;
                }
                if (j < size && m_in[j] == ' ')
                    ++j;
                parameter = qMin(parameter, qint64(std::numeric_limits<int>::max()));
                const int value = int(negative ? -parameter : parameter);
                i = j;
                controlWord(word, hasParameter, value, wordStart);
                if (word == "bin" && hasParameter && value > 0) {
                    // Binary picture data follows directly.
                    const qsizetype count = qMin<qsizetype>(value, size - i);
                    if (m_picture && state().destination == TDestination::Picture) {
                        if (m_picture->data.size() + count > m_limits.maxPictureBytes)
                            m_picture->tooLarge = true;
                        else
                            m_picture->data.append(m_in.constData() + i, count);
                    }
                    i += count;
                }
            } else if (next == '\'') {
                const int high = i + 2 < size ? hexValue(m_in[i + 2]) : -1;
                const int low = i + 3 < size ? hexValue(m_in[i + 3]) : -1;
                if (high >= 0 && low >= 0) {
                    hexByte(high * 16 + low);
                    i += 4;
                } else {
                    i += high >= 0 ? 3 : 2;  // truncated escape: drop it
                }
            } else if (next == '*') {
                // The group is an optional destination; unknown ones are skipped at the next word.
                i += 2;
                qsizetype j = i;
                while (j < size && (m_in[j] == ' ' || m_in[j] == '\r' || m_in[j] == '\n'))
                    ++j;
                if (j + 1 < size && m_in[j] == '\\' && isLetter(m_in[j + 1])) {
                    qsizetype k = j + 1;
                    while (k < size && isLetter(m_in[k]) && k - j <= 32)
                        ++k;
                    const QByteArray word = m_in.mid(j + 1, k - j - 1);
                    static const char* const kKnown[] = {"pn", "shppict", "fldinst", "fldrslt", "listtext", "pntext"};
                    bool known = false;
                    for (const char* w : kKnown)
                        known = known || word == w;
                    if (!known) {
                        flushBytes();
                        state().destination = TDestination::Skip;
                    }
                }
            } else {
                controlSymbol(next);
                i += 2;
            }
        } else if (c == '\r' || c == '\n' || c == '\0') {
            ++i;
        } else {
            textByte(c);
            ++i;
        }
    }
    finish();
}

void TReader::openGroup(qsizetype offset)
{
    flushBytes();
    m_skipChars = 0;  // the fallback of a \u never reaches past its group
    if (int(m_groups.size()) >= m_limits.maxDepth) {
        ++m_overflowDepth;
        return;
    }
    TGroupState next = state();
    next.fieldGroup = false;
    next.pictureGroup = false;
    next.objectGroup = false;
    next.startOffset = offset;
    m_groups.push_back(next);
}

void TReader::closeGroup(qsizetype offset)
{
    flushBytes();
    m_skipChars = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_groups.size() <= 1)
        return;  // unbalanced closing brace
    const TGroupState closing = state();
    const int depth = int(m_groups.size()) - 1;
    if (closing.destination == TDestination::FontTable && m_pendingFontNumber >= 0 && !m_pendingFontName.isEmpty()) {
        // A font entry in a group of its own ends without its semicolon in some writers.
        fontTableText(';');
    }
    if (closing.pictureGroup && m_picture && depth == m_pictureDepth) {
        const std::unique_ptr<TPicture> picture = std::move(m_picture);
        m_pictureDepth = -1;
        m_groups.pop_back();
        if (!picture->tooLarge) {
            const QByteArray raw = '{' + m_in.mid(closing.startOffset, offset - closing.startOffset + 1);
            if (m_objectDepth < 0 || m_objectResultShown)
                insertPicture(*picture, raw);
        }
        return;
    }
    if (closing.objectGroup && depth == m_objectDepth) {
        if (!m_objectResultShown) {
            // Nothing drawable inside: keep the object itself, shown as a placeholder.
            TPicture placeholder;
            placeholder.type = QStringLiteral("object");
            insertPicture(placeholder, '{' + m_in.mid(closing.startOffset, offset - closing.startOffset + 1));
        }
        m_objectDepth = -1;
        m_objectResultShown = false;
    }
    if (closing.destination == TDestination::FieldInstruction) {
        const QByteArray instruction = m_fieldInstruction.trimmed();
        if (instruction.startsWith("HYPERLINK")) {
            QByteArray target = instruction.mid(9).trimmed();
            // Switches such as \l "anchor" come before or after the quoted target.
            const qsizetype open = target.indexOf('"');
            if (open >= 0) {
                const qsizetype close = target.indexOf('"', open + 1);
                target = target.mid(open + 1, close > open ? close - open - 1 : -1);
            } else {
                target = target.split(' ').value(0);
            }
            m_fieldHref = QString::fromLatin1(target);
        }
    }
    if (closing.fieldGroup && depth == m_fieldDepth) {
        flushRun();
        m_fieldHref.clear();
        m_fieldInstruction.clear();
        m_fieldDepth = -1;
    }
    if (closing.chars.font != m_groups[m_groups.size() - 2].chars.font)
        flushBytes();
    m_groups.pop_back();
}

void TReader::controlSymbol(char symbol)
{
    const TDestination dest = state().destination;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        break;
    case '~':
        if (dest == TDestination::Text || dest == TDestination::FieldResult)
            appendChar(0x00A0);
        break;
    case '_':
        if (dest == TDestination::Text || dest == TDestination::FieldResult)
            appendChar(0x2011);
        break;
    case '\r':
    case '\n':
        controlWord("par", false, 0, 0);
        break;
    case '|':
    case '-':
    case ':':
    default:
        break;
    }
}

void TReader::controlWord(const QByteArray& word, bool hasParameter, int parameter, qsizetype wordStart)
{
    TGroupState& s = state();
    const TDestination dest = s.destination;
    if (dest == TDestination::Skip)
        return;
    // Bytes read so far belong to the formatting before this word.
    flushBytes();

    if (word == "u") {
        if (dest == TDestination::Text || dest == TDestination::FieldResult) {
            flushBytes();
            int code = parameter;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                appendChar(char16_t(code));
        } else if (dest == TDestination::FontTable) {
            m_pendingFontName += '?';
        }
        m_skipChars = s.unicodeSkip;
        return;
    }
    if (word == "uc") {
        s.unicodeSkip = qBound(0, parameter, 16);
        return;
    }

    switch (dest) {
    case TDestination::FontTable:
        fontTableWord(word, hasParameter, parameter);
        return;
    case TDestination::ColorTable:
        colorTableWord(word, parameter);
        return;
    case TDestination::Picture:
        pictureWord(word, hasParameter, parameter);
        return;
    case TDestination::ParagraphNumbering:
        if (word == "pnlvlblt")
            m_paragraph.listStyle = QTextListFormat::ListDisc;
        else if (word == "pndec" || word == "pnlvlbody")
            m_paragraph.listStyle = m_paragraph.listStyle == QTextListFormat::ListStyleUndefined ||
                                            m_paragraph.listStyle == QTextListFormat::ListDecimal
                                        ? QTextListFormat::ListDecimal
                                        : m_paragraph.listStyle;
        else if (word == "pnlcltr")
            m_paragraph.listStyle = QTextListFormat::ListLowerAlpha;
        else if (word == "pnucltr")
            m_paragraph.listStyle = QTextListFormat::ListUpperAlpha;
        else if (word == "pnlcrm")
            m_paragraph.listStyle = QTextListFormat::ListLowerRoman;
        else if (word == "pnucrm")
            m_paragraph.listStyle = QTextListFormat::ListUpperRoman;
        else if (word == "pntxtb" || word == "pntxta")
            s.destination = TDestination::Skip;
        return;
    case TDestination::ListMarker:
        return;
    case TDestination::FieldInstruction:
        if (word == "fldrslt")
            s.destination = TDestination::FieldResult;
        return;
    default:
        break;
    }

    // Destinations.
    if (word == "fonttbl") {
        flushBytes();
        s.destination = TDestination::FontTable;
        return;
    }
    if (word == "colortbl") {
        s.destination = TDestination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorTouched = false;
        return;
    }
    if (word == "pict") {
        flushBytes();
        m_picture = std::make_unique<TPicture>();
        m_pictureDepth = int(m_groups.size()) - 1;
        s.destination = TDestination::Picture;
        s.pictureGroup = true;
        // Kept from the picture's own word on: text before it in the group is document text.
        s.startOffset = wordStart;
        return;
    }
    if (word == "object") {
        flushBytes();
        s.destination = TDestination::Object;
        s.objectGroup = true;
        s.startOffset = wordStart;
        m_objectDepth = int(m_groups.size()) - 1;
        m_objectResultShown = false;
        return;
    }
    if (word == "result") {
        if (m_objectDepth >= 0) {
            s.destination = TDestination::Text;
            m_objectResultShown = true;
        }
        return;
    }
    if (dest == TDestination::Object)
        return;  // the object's own properties
    if (word == "field") {
        flushBytes();
        s.fieldGroup = true;
        m_fieldDepth = int(m_groups.size()) - 1;
        m_fieldInstruction.clear();
        m_fieldHref.clear();
        return;
    }
    if (word == "fldinst") {
        flushBytes();
        s.destination = TDestination::FieldInstruction;
        m_fieldInstruction.clear();
        return;
    }
    if (word == "fldrslt") {
        flushBytes();
        s.destination = TDestination::FieldResult;
        return;
    }
    if (word == "pntext" || word == "listtext") {
        flushBytes();
        s.destination = TDestination::ListMarker;
        return;
    }
    if (word == "pn") {
        s.destination = TDestination::ParagraphNumbering;
        if (m_paragraph.listStyle == QTextListFormat::ListStyleUndefined)
            m_paragraph.listStyle = QTextListFormat::ListDecimal;
        return;
    }
    if (isSkippedDestination(word)) {
        flushBytes();
        s.destination = TDestination::Skip;
        return;
    }

    // Document and character formatting.
    TCharState& ch = s.chars;
    const bool on = !hasParameter || parameter != 0;
    if (word == "ansicpg") {
        m_documentCodec = codecForCodePage(parameter);
    } else if (word == "deff") {
        m_defaultFont = parameter;
    } else if (word == "plain") {
        flushBytes();
        const int font = m_fonts.contains(m_defaultFont) ? m_defaultFont : -1;
        ch = TCharState();
        ch.font = font;
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" || word == "ulw" ||
               word == "ulth" || word == "ulwave" || word == "uldashd" || word == "uldashdd") {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "super") {
        ch.verticalAlign = on ? 1 : 0;
    } else if (word == "sub") {
        ch.verticalAlign = on ? -1 : 0;
    } else if (word == "nosupersub") {
        ch.verticalAlign = 0;
    } else if (word == "f") {
        flushBytes();
        ch.font = parameter;
    } else if (word == "fs") {
        ch.halfPoints = hasParameter ? qBound(2, parameter, 3276) : 24;
    } else if (word == "cf") {
        ch.foreground = qMax(0, parameter);
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        ch.background = qMax(0, parameter);
    } else if (word == "pard") {
        m_paragraph = TParagraph();
    } else if (word == "ql") {
        m_paragraph.alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        m_paragraph.alignment = Qt::AlignRight;
    } else if (word == "qc") {
        m_paragraph.alignment = Qt::AlignHCenter;
    } else if (word == "qj") {
        m_paragraph.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        m_paragraph.leftTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ri") {
        m_paragraph.rightTwips = qBound(-31680, parameter, 31680);
    } else if (word == "fi") {
        m_paragraph.firstTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ls") {
        if (m_paragraph.listStyle == QTextListFormat::ListStyleUndefined)
            m_paragraph.listStyle = QTextListFormat::ListDisc;
    } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
        if (dest == TDestination::Text || dest == TDestination::FieldResult)
            endParagraph();
    } else if (word == "line") {
        if (dest == TDestination::Text || dest == TDestination::FieldResult)
            appendChar(0x2028);
    } else if (word == "tab" || word == "cell") {
        if (dest == TDestination::Text || dest == TDestination::FieldResult)
            appendChar(u'\t');
    } else if (word == "emdash") {
        appendChar(0x2014);
    } else if (word == "endash") {
        appendChar(0x2013);
    } else if (word == "bullet") {
        appendChar(0x2022);
    } else if (word == "lquote") {
        appendChar(0x2018);
    } else if (word == "rquote") {
        appendChar(0x2019);
    } else if (word == "ldblquote") {
        appendChar(0x201C);
    } else if (word == "rdblquote") {
        appendChar(0x201D);
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
        appendChar(u' ');
    }
}

void TReader::textByte(char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (state().destination) {
    case TDestination::Text:
    case TDestination::FieldResult:
        break;
    case TDestination::FontTable:
        fontTableText(byte);
        return;
    case TDestination::ColorTable:
        colorTableText(byte);
        return;
    case TDestination::Picture:
        return;  // hex digits are taken in run(); anything else in picture data is noise
    case TDestination::FieldInstruction:
        if (m_fieldInstruction.size() < 4096)
            m_fieldInstruction += byte;
        return;
    default:
        return;
    }
    const TCharState& ch = state().chars;
    QByteArray codec = m_documentCodec;
    // The same font the text is shown in decides how its bytes read.
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    if (const auto font = m_fonts.constFind(fontNumber); font != m_fonts.constEnd()) {
        if (font->symbol) {
            flushBytes();
            // Symbol fonts have their own glyph order; the bullet is what matters in notes.
            const auto b = static_cast<unsigned char>(byte);
            appendChar(b == 0xB7 ? char16_t(0x2022) : char16_t(CodePage1252::decode(QByteArray(1, byte))[0].unicode()));
            return;
        }
        if (!font->codec.isEmpty())
            codec = font->codec;
    }
    if (codec != m_pendingCodec)
        flushBytes();
    m_pendingCodec = codec;
    m_pendingBytes += byte;
}

void TReader::hexByte(int value)
{
    if (state().destination == TDestination::Picture) {
        // Hex-escaped bytes inside picture data are rare but legal.
        if (m_picture && m_picture->data.size() < m_limits.maxPictureBytes)
            m_picture->data += char(value);
        return;
    }
    if (state().destination == TDestination::FontTable) {
        m_pendingFontName += char(value);
        return;
    }
    textByte(char(value));
}

void TReader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    QString text;
    if (m_pendingCodec.isEmpty()) {
        text = CodePage1252::decode(m_pendingBytes);
    } else {
        QStringDecoder decoder(m_pendingCodec.constData());
        text = decoder.isValid() ? QString(decoder(m_pendingBytes)) : CodePage1252::decode(m_pendingBytes);
    }
    m_pendingBytes.clear();
    appendText(text);
}

QTextCharFormat TReader::charFormat(const TCharState& ch) const
{
    QTextCharFormat format;
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    const auto font = m_fonts.constFind(fontNumber);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    format.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        format.setFontWeight(QFont::Bold);
    if (ch.italic)
        format.setFontItalic(true);
    if (ch.underline)
        format.setFontUnderline(true);
    if (ch.strike)
        format.setFontStrikeOut(true);
    if (ch.verticalAlign > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.verticalAlign < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.foreground >= 0 && ch.foreground < int(m_colors.size()) && m_colors[size_t(ch.foreground)].isValid())
        format.setForeground(m_colors[size_t(ch.foreground)]);
    if (ch.background >= 0 && ch.background < int(m_colors.size()) && m_colors[size_t(ch.background)].isValid())
        format.setBackground(m_colors[size_t(ch.background)]);
    if (!m_fieldHref.isEmpty() && state().destination == TDestination::FieldResult) {
        format.setAnchor(true);
        format.setAnchorHref(m_fieldHref);
    }
    return format;
}

void TReader::appendText(const QString& input)
{
    if (input.isEmpty() || m_textChars > m_limits.maxTextChars)
        return;
    // Control characters and object marks are no text a field can hold.
    QString text = input;
    text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0xFFFC; });
    if (text.isEmpty())
        return;
    const TDestination dest = state().destination;
    if (dest != TDestination::Text && dest != TDestination::FieldResult)
        return;
    if (m_objectDepth >= 0 && !m_objectResultShown)
        return;
    beginContent();
    const QTextCharFormat format = charFormat(state().chars);
    if (m_runFormatSet && format != m_runFormat)
        flushRun();
    m_runFormat = format;
    m_runFormatSet = true;
    m_run += text;
    m_textChars += text.size();
}

void TReader::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, m_runFormat);
    m_run.clear();
}

void TReader::beginContent()
{
    while (m_pendingBreaks > 0) {
        flushRun();
        m_cursor.insertBlock(blockFormat(), charFormat(state().chars));
        --m_pendingBreaks;
    }
    m_blockHasContent = true;
}

QTextBlockFormat TReader::blockFormat() const
{
    QTextBlockFormat format;
    format.setAlignment(m_paragraph.alignment);
    // Twips to pixels of 1/96 inch: 15 twips each, kept exact for writing back.
    if (m_paragraph.leftTwips)
        format.setLeftMargin(m_paragraph.leftTwips / 15.0);
    if (m_paragraph.rightTwips)
        format.setRightMargin(m_paragraph.rightTwips / 15.0);
    if (m_paragraph.firstTwips)
        format.setTextIndent(m_paragraph.firstTwips / 15.0);
    return format;
}

void TReader::applyListToCurrentBlock()
{
    const QTextListFormat::Style style = m_paragraph.listStyle;
    if (style == QTextListFormat::ListStyleUndefined) {
        m_list = nullptr;
        return;
    }
    if (m_list && m_listStyle == style) {
        m_list->add(m_cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // One list indent leaves room for the marker left of the text.
    format.setIndent(1);
    m_list = m_cursor.createList(format);
    m_listStyle = style;
}

void TReader::endParagraph()
{
    flushBytes();
    beginContent();
    flushRun();
    m_cursor.setBlockFormat(blockFormat());
    applyListToCurrentBlock();
    ++m_pendingBreaks;
    m_blockHasContent = false;
}

void TReader::finish()
{
    flushBytes();
    flushRun();
    if (m_blockHasContent) {
        m_cursor.setBlockFormat(blockFormat());
        applyListToCurrentBlock();
    }
    // The last paragraph mark ends the text; it does not open another paragraph.
}

void TReader::fontTableWord(const QByteArray& word, bool hasParameter, int parameter)
{
    if (word == "f" && hasParameter) {
        m_pendingFontNumber = parameter;
        m_pendingFont = TFont();
        m_pendingFontName.clear();
    } else if (word == "fcharset") {
        m_pendingFont.charset = parameter;
        m_pendingFont.symbol = parameter == 2;
        m_pendingFont.codec = codecForCharset(parameter);
    }
}

void TReader::fontTableText(char byte)
{
    if (m_pendingFontNumber < 0)
        return;
    if (byte == ';') {
        QString name = CodePage1252::decode(m_pendingFontName);
        name.removeIf([](QChar c) { return c.unicode() < 0x20; });
        m_pendingFont.name = name.trimmed();
        if (m_pendingFont.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            m_pendingFont.symbol = true;
        if (m_fonts.size() < 4096)
            m_fonts.insert(m_pendingFontNumber, m_pendingFont);
        m_pendingFontNumber = -1;
        m_pendingFontName.clear();
        return;
    }
    if (m_pendingFontName.size() < 256)
        m_pendingFontName += byte;
}

void TReader::colorTableWord(const QByteArray& word, int parameter)
{
    const int value = qBound(0, parameter, 255);
    if (word == "red")
        m_red = value;
    else if (word == "green")
        m_green = value;
    else if (word == "blue")
        m_blue = value;
    else
        return;
    m_colorTouched = true;
}

void TReader::colorTableText(char byte)
{
    if (byte != ';')
        return;
    // An entry without colour words is the automatic colour (normally the first).
    if (m_colors.size() < 4096)
        m_colors.push_back(m_colorTouched ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorTouched = false;
}

void TReader::pictureWord(const QByteArray& word, bool hasParameter, int parameter)
{
    if (!m_picture)
        return;
    TPicture& p = *m_picture;
    if (word == "pngblip")
        p.type = QStringLiteral("png");
    else if (word == "jpegblip")
        p.type = QStringLiteral("jpeg");
    else if (word == "dibitmap")
        p.type = QStringLiteral("dib");
    else if (word == "wbitmap")
        p.type = QStringLiteral("wbitmap");
    else if (word == "wmetafile")
        p.type = QStringLiteral("wmf");
    else if (word == "emfblip")
        p.type = QStringLiteral("emf");
    else if (word == "macpict")
        p.type = QStringLiteral("pict");
    else if (word == "picw")
        p.width = qBound(0, parameter, 100000);
    else if (word == "pich")
        p.height = qBound(0, parameter, 100000);
    else if (word == "picwgoal")
        p.goalWidth = qBound(0, parameter, 10000000);
    else if (word == "pichgoal")
        p.goalHeight = qBound(0, parameter, 10000000);
    else if (word == "picscalex")
        p.scaleX = qBound(1, parameter, 10000);
    else if (word == "picscaley")
        p.scaleY = qBound(1, parameter, 10000);
    else if (word == "wbmbitspixel")
        p.wbmBitsPixel = qBound(1, parameter, 32);
    else if (word == "wbmwidthbytes")
        p.wbmWidthBytes = qBound(0, parameter, 1 << 20);
    Q_UNUSED(hasParameter);
}

QImage TReader::decodePicture(const TPicture& p) const
{
    QImage image;
    if (p.type == QLatin1String("png"))
        image.loadFromData(p.data, "PNG");
    else if (p.type == QLatin1String("jpeg"))
        image.loadFromData(p.data, "JPEG");
    else if (p.type == QLatin1String("dib") && p.data.size() >= 40) {
        // A device-independent bitmap is a BMP file without its 14-byte file header.
        const auto u32 = [&p](int at) {
            return quint32(quint8(p.data[at])) | quint32(quint8(p.data[at + 1])) << 8 |
                   quint32(quint8(p.data[at + 2])) << 16 | quint32(quint8(p.data[at + 3])) << 24;
        };
        const quint32 headerSize = u32(0);
        const int bitCount = quint8(p.data[14]) | quint8(p.data[15]) << 8;
        quint32 colors = u32(32);
        if (colors == 0 && bitCount <= 8)
            colors = 1u << bitCount;
        const quint32 offset = 14 + headerSize + colors * 4;
        // File header: "BM", file size, two reserved words, offset of the pixels.
        QByteArray file("BM");
        for (quint32 v : {quint32(p.data.size()) + 14, 0u, offset}) {
            for (int b = 0; b < 4; ++b)
                file += char((v >> (8 * b)) & 0xFF);
        }
        file += p.data;
        image.loadFromData(file, "BMP");
    } else if (p.type == QLatin1String("wbitmap") && p.width > 0 && p.height > 0 && p.width <= 20000 &&
               p.height <= 20000) {
        const int bits = p.wbmBitsPixel;
        const int rowBytes = (p.width * bits + 7) / 8;
        const int stride = p.wbmWidthBytes > 0 ? p.wbmWidthBytes : ((p.width * bits + 15) / 16) * 2;
        // A declared row shorter than its pixels would read past the data.
        if (stride >= rowBytes && qint64(stride) * p.height <= p.data.size() && (bits == 1 || bits == 24 || bits == 32)) {
            image = QImage(p.width, p.height, QImage::Format_RGB32);
            for (int y = 0; y < p.height; ++y) {
                const auto* row = reinterpret_cast<const uchar*>(p.data.constData()) + qint64(y) * stride;
                for (int x = 0; x < p.width; ++x) {
                    QRgb rgb;
                    if (bits == 1)
                        rgb = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                    else
                        rgb = qRgb(row[x * bits / 8 + 2], row[x * bits / 8 + 1], row[x * bits / 8]);
                    image.setPixel(x, y, rgb);
                }
            }
        }
    }
    return image;
}

// A group that can be written back as it came: plain ASCII RTF with hex data
// only, nothing that could unbalance or end the text it is written into.
bool isCleanGroup(const QByteArray& group)
{
    if (group.size() > 16 * 1024 * 1024 || group.contains("\\bin") || group.contains("\\rtf") || group.contains('<'))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const char c = group[i];
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c > 0x7E)
            return false;
        if (c == '\\') {
            ++i;  // escaped character
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

// The group with every byte that could not stand in the field's text written as
// \'hh; empty when the group holds binary data or a document of its own.
QByteArray escapedGroup(const QByteArray& group)
{
    if (group.size() > 4 * 1024 * 1024 || group.contains("\\bin") || group.contains("\\rtf"))
        return QByteArray();
    static const char kHex[] = "0123456789abcdef";
    QByteArray escaped;
    escaped.reserve(group.size() + group.size() / 8);
    for (const char c : group) {
        const auto b = static_cast<unsigned char>(c);
        if (b > 0x7E || b == '<' || (b < 0x20 && b != '\r' && b != '\n' && b != '\t')) {
            escaped += "\\'";
            escaped += kHex[b >> 4];
            escaped += kHex[b & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void TReader::insertPicture(const TPicture& picture, const QByteArray& rawGroup)
{
    const TDestination dest = state().destination;
    if (dest != TDestination::Text && dest != TDestination::FieldResult && dest != TDestination::Object)
        return;
    flushBytes();
    beginContent();
    flushRun();

    // PNG and JPEG stay encoded in the document and are decoded when first drawn;
    // only their header is read here.
    QImage image;
    QSize encodedSize;
    if (picture.type == QLatin1String("png") || picture.type == QLatin1String("jpeg")) {
        QBuffer buffer(const_cast<QByteArray*>(&picture.data));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, picture.type == QLatin1String("png") ? "png" : "jpeg");
        if (reader.canRead())
            encodedSize = reader.size();
    }
    if (!encodedSize.isValid() || encodedSize.isEmpty())
        image = decodePicture(picture);
    const QSize naturalSize = image.isNull() ? encodedSize : image.size();
    int widthPx = picture.goalWidth > 0 ? int(qMin<qint64>(qint64(picture.goalWidth) * picture.scaleX / 100 / 15, 100000)) : 0;
    int heightPx = picture.goalHeight > 0 ? int(qMin<qint64>(qint64(picture.goalHeight) * picture.scaleY / 100 / 15, 100000)) : 0;
    if (naturalSize.isValid() && !naturalSize.isEmpty()) {
        if (widthPx <= 0)
            widthPx = int(qMin<qint64>(qint64(naturalSize.width()) * picture.scaleX / 100, 100000));
        if (heightPx <= 0)
            heightPx = int(qMin<qint64>(qint64(naturalSize.height()) * picture.scaleY / 100, 100000));
    }
    widthPx = qBound(1, widthPx > 0 ? widthPx : 64, 4000);
    heightPx = qBound(1, heightPx > 0 ? heightPx : 48, 4000);
    const bool drawable = !image.isNull() || encodedSize.isValid();
    if (!drawable) {
        // Visible stand-in of the picture's size for what cannot be drawn here.
        image = QImage(qMin(widthPx, 1024), qMin(heightPx, 1024), QImage::Format_RGB32);
        image.fill(QColor(0xEE, 0xEE, 0xEE));
        QPainter painter(&image);
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
        painter.drawLine(image.rect().topLeft(), image.rect().bottomRight());
        painter.drawLine(image.rect().topRight(), image.rect().bottomLeft());
    }
    const QString name = QStringLiteral("rtfpicture://%1").arg(++m_imageCounter);
    if (image.isNull())
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.data);
    else
        m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(widthPx);
    format.setHeight(heightPx);
    format.setProperty(PictureBlipType, picture.type);
    format.setProperty(PictureGoalWidth, picture.goalWidth);
    format.setProperty(PictureGoalHeight, picture.goalHeight);
    format.setProperty(PictureNativeWidth, picture.width);
    format.setProperty(PictureNativeHeight, picture.height);
    if (picture.type != QLatin1String("wbitmap"))
        format.setProperty(PictureData, picture.data);
    if (!drawable) {
        if (isCleanGroup(rawGroup)) {
            format.setProperty(PictureRawGroup, rawGroup);
        } else {
            // Bytes outside plain ASCII are kept as their escapes, which say the same.
            const QByteArray escaped = escapedGroup(rawGroup);
            if (isCleanGroup(escaped))
                format.setProperty(PictureRawGroup, escaped);
        }
    }
    m_cursor.insertImage(format);
}

}  // namespace

bool readRtf(const QByteArray& rtf, QTextDocument& document, const TReadLimits& limits)
{
    document.clear();
    // One edit: the document is laid out once, not after every run of text.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    TReader reader(rtf, document, limits);
    reader.run();
    edit.endEditBlock();
    return rtf.trimmed().startsWith("{\\rtf");
}

QString rtfToPlainText(const QByteArray& rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    QString text = document.toPlainText();
    text.replace(QChar(0x2028), u'\n');
    return text;
}

}  // namespace Rtf

#include "RtfReading.h"

#include "CodePage1252.h"
#include "RtfCodePages.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <limits>

namespace Rtf {
namespace Reading {
namespace {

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

bool isOneOf(const QByteArray& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// Destinations whose content is never shown, even without the \* mark.
bool isSkippedDestination(const QByteArray& word)
{
    return isOneOf(word, {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
        "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "objdata", "objclass", "objname", "bkmkstart", "bkmkend",
        "pgdsctbl", "revtbl", "filetbl", "nonshppict", "txe", "xe", "tc", "template", "private", "userprops",
        "mmathPr", "fchars", "lchars", "pnseclvl", "atnid", "atnauthor", "atnicn", "atntime", "atnref", "atndate",
        "atrfstart", "atrfend", "protusertbl", "wgrffmtfilter", "falt", "panose", "fname", "blipuid", "picprop", "sp",
        "shpinst", "shptxt", "do", "formfield", "objalias", "objsect", "oleclsid", "passwordhash", "docvar",
        "fontemb", "fontfile", "pgptbl", "comment", "company", "operator", "author", "title", "subject", "keywords",
        "doccomm", "nonesttables", "htmltag", "mhtmltag", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
        "aftncn", "listpicture", "pnseclvl", "factoidname", "xmlopen", "xmlclose", "xmlattrname", "xmlattrvalue",
        "ud"});
}

// \* destinations whose content this reader knows what to do with.
bool isKnownStarDestination(const QByteArray& word)
{
    return isOneOf(word, {"pn", "shppict", "fldinst", "fldrslt", "listtext", "pntext", "nesttableprops",
                          "annotation", "footnote", "upr"});
}

}  // namespace

TReader::TReader(const QByteArray& input, QTextDocument& document, const TReadLimits& limits)
    : m_in(input), m_doc(document), m_cursor(&document), m_limits(limits)
{
    m_groups.reserve(64);
    m_groups.push_back(TGroupState());
}

TReader::~TReader() = default;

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
                    if (!isKnownStarDestination(m_in.mid(j + 1, k - j - 1))) {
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
    next.keptGroup = false;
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
    if (closing.keptGroup && depth == m_keptDepth) {
        m_keptDepth = -1;
        m_groups.pop_back();
        insertKeptGroup(m_in.mid(closing.startOffset, offset - closing.startOffset + 1));
        return;
    }
    if (closing.objectGroup && depth == m_objectDepth) {
        if (!m_objectResultShown) {
            // Nothing drawable inside: keep the object itself, shown as a placeholder.
            TPicture stand;
            stand.type = QStringLiteral("object");
            insertPicture(stand, '{' + m_in.mid(closing.startOffset, offset - closing.startOffset + 1));
        }
        m_objectDepth = -1;
        m_objectResultShown = false;
    }
    if (closing.destination == TDestination::FieldInstruction &&
        m_groups[m_groups.size() - 2].destination != TDestination::FieldInstruction) {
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
    m_groups.pop_back();
}

void TReader::controlSymbol(char symbol)
{
    if (symbol != '\\' && symbol != '{' && symbol != '}')
        flushBytes();  // what came before stands before the symbol
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        break;
    case '~':
        if (inText())
            appendChar(0x00A0);
        break;
    case '_':
        if (inText())
            appendChar(0x2011);
        break;
    case '-':
        // Optional hyphen: shown only where the line breaks.
        if (inText())
            appendChar(0x00AD);
        break;
    case '\r':
    case '\n':
        controlWord("par", false, 0, 0);
        break;
    case '\t':
        controlWord("tab", false, 0, 0);
        break;
    default:
        break;
    }
}

void TReader::controlWord(const QByteArray& word, bool hasParameter, int parameter, qsizetype wordStart)
{
    TGroupState& s = state();
    const TDestination dest = s.destination;
    if (dest == TDestination::Skip || dest == TDestination::Kept)
        return;
    // Bytes read so far belong to the formatting before this word.
    flushBytes();

    if (word == "u") {
        if (inText() || dest == TDestination::ListMarker) {
            int code = parameter;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF) {
                if (dest == TDestination::ListMarker) {
                    if (m_markerText.size() < 16)
                        m_markerText += QChar(char16_t(code));
                } else {
                    appendChar(char16_t(code));
                }
            }
        } else if (dest == TDestination::FontTable) {
            m_pendingFontName += '?';
        } else if (dest == TDestination::NumberBefore || dest == TDestination::NumberAfter) {
            TParagraph& target = numberingParagraph();
            QString& text = dest == TDestination::NumberBefore ? target.numberPrefix : target.numberSuffix;
            if (text.size() < 8 && parameter != 0)
                text += QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter));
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
    case TDestination::ParagraphNumbering: {
        // {\*\pn ...} describes the paragraph it stands in, not its own group.
        TParagraph& target = numberingParagraph();
        if (word == "pnlvlblt")
            target.listStyle = QTextListFormat::ListDisc;
        else if (word == "pndec" || word == "pnlvlbody")
            target.listStyle = target.listStyle == QTextListFormat::ListStyleUndefined ||
                                       target.listStyle == QTextListFormat::ListDecimal
                                   ? QTextListFormat::ListDecimal
                                   : target.listStyle;
        else if (word == "pnlcltr")
            target.listStyle = QTextListFormat::ListLowerAlpha;
        else if (word == "pnucltr")
            target.listStyle = QTextListFormat::ListUpperAlpha;
        else if (word == "pnlcrm")
            target.listStyle = QTextListFormat::ListLowerRoman;
        else if (word == "pnucrm")
            target.listStyle = QTextListFormat::ListUpperRoman;
        else if (word == "pntxtb")
            s.destination = TDestination::NumberBefore;
        else if (word == "pntxta")
            s.destination = TDestination::NumberAfter;
        target.listFromMarker = false;
        return;
    }
    case TDestination::ListMarker:
        if (word == "tab" || word == "bullet")
            textByte(word == "tab" ? '\t' : char(0x95));
        else if (word == "f" || word == "plain")
            characterWord(word, hasParameter, parameter);  // the marker's font decides how its bytes read
        return;
    case TDestination::NumberBefore:
    case TDestination::NumberAfter:
        return;
    case TDestination::FieldInstruction:
        return;  // nested fields of the instruction are part of it
    default:
        break;
    }

    if (destinationWord(word, wordStart))
        return;
    if (dest == TDestination::Object)
        return;  // the object's own properties
    if (characterWord(word, hasParameter, parameter) || paragraphWord(word, hasParameter, parameter) ||
        tableWord(word, hasParameter, parameter))
        return;
    if (inText())
        specialCharacterWord(word);
}

bool TReader::destinationWord(const QByteArray& word, qsizetype wordStart)
{
    TGroupState& s = state();
    if (word == "fonttbl") {
        s.destination = TDestination::FontTable;
    } else if (word == "colortbl") {
        s.destination = TDestination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorTouched = false;
    } else if (word == "pict") {
        m_picture = std::make_unique<TPicture>();
        m_pictureDepth = int(m_groups.size()) - 1;
        s.destination = TDestination::Picture;
        s.pictureGroup = true;
        // Kept from the picture's own word on: text before it in the group is document text.
        s.startOffset = wordStart;
    } else if (word == "object") {
        s.destination = TDestination::Object;
        s.objectGroup = true;
        s.startOffset = wordStart;
        m_objectDepth = int(m_groups.size()) - 1;
        m_objectResultShown = false;
    } else if (word == "result") {
        if (m_objectDepth < 0)
            return false;
        s.destination = TDestination::Text;
        m_objectResultShown = true;
    } else if (s.destination == TDestination::Object) {
        return false;
    } else if (word == "footnote" || word == "annotation") {
        // Notes are no body text; the whole group goes back as it came.
        s.destination = TDestination::Kept;
        if (m_keptDepth < 0 && m_objectDepth < 0 && m_pictureDepth < 0) {
            s.keptGroup = true;
            m_keptDepth = int(m_groups.size()) - 1;
        }
    } else if (word == "field") {
        s.fieldGroup = true;
        m_fieldDepth = int(m_groups.size()) - 1;
        m_fieldInstruction.clear();
        m_fieldHref.clear();
    } else if (word == "fldinst") {
        s.destination = TDestination::FieldInstruction;
        m_fieldInstruction.clear();
    } else if (word == "fldrslt") {
        s.destination = TDestination::FieldResult;
    } else if (word == "pntext" || word == "listtext") {
        s.destination = TDestination::ListMarker;
        m_markerText.clear();
    } else if (word == "pn") {
        // The group {\*\pn ...} describes the paragraph around it.
        TParagraph& target = m_groups.size() >= 2 ? m_groups[m_groups.size() - 2].paragraph : paragraph();
        if (target.listStyle == QTextListFormat::ListStyleUndefined)
            target.listStyle = QTextListFormat::ListDecimal;
        s.destination = TDestination::ParagraphNumbering;
    } else if (word == "nesttableprops") {
        s.nestedRowProperties = true;
    } else if (isSkippedDestination(word)) {
        s.destination = TDestination::Skip;
    } else {
        return false;
    }
    return true;
}

bool TReader::characterWord(const QByteArray& word, bool hasParameter, int parameter)
{
    TCharState& ch = state().chars;
    const bool on = !hasParameter || parameter != 0;
    if (word == "ansicpg") {
        m_documentCodePage = parameter;
    } else if (word == "mac") {
        m_documentCodePage = 10000;
    } else if (word == "pc") {
        m_documentCodePage = 437;
    } else if (word == "pca") {
        m_documentCodePage = 850;
    } else if (word == "deff") {
        m_defaultFont = parameter;
    } else if (word == "plain") {
        const int font = m_fonts.contains(m_defaultFont) ? m_defaultFont : -1;
        ch = TCharState();
        ch.font = font;
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (isOneOf(word, {"ul", "uld", "uldb", "uldash", "ulw", "ulth", "ulwave", "uldashd", "uldashdd", "ulhwave",
                              "ulldash", "ulthd", "ulthdash", "ulthldash", "ululdbwave", "ulthdashd", "ulthdashdd"})) {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "v") {
        ch.hidden = on;
    } else if (word == "super") {
        ch.verticalAlign = on ? 1 : 0;
    } else if (word == "sub") {
        ch.verticalAlign = on ? -1 : 0;
    } else if (word == "nosupersub") {
        ch.verticalAlign = 0;
    } else if (word == "f") {
        ch.font = parameter;
    } else if (word == "fs") {
        ch.halfPoints = hasParameter ? qBound(2, parameter, 3276) : 24;
    } else if (word == "cf") {
        ch.foreground = qMax(0, parameter);
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        ch.background = qMax(0, parameter);
    } else {
        return false;
    }
    return true;
}

bool TReader::paragraphWord(const QByteArray& word, bool hasParameter, int parameter)
{
    Q_UNUSED(hasParameter);
    if (word == "pard") {
        paragraph() = TParagraph();
    } else if (word == "ql") {
        paragraph().alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        paragraph().alignment = Qt::AlignRight;
    } else if (word == "qc") {
        paragraph().alignment = Qt::AlignHCenter;
    } else if (word == "qj") {
        paragraph().alignment = Qt::AlignJustify;
    } else if (word == "li") {
        paragraph().leftTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ri") {
        paragraph().rightTwips = qBound(-31680, parameter, 31680);
    } else if (word == "fi") {
        paragraph().firstTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ls") {
        if (paragraph().listStyle == QTextListFormat::ListStyleUndefined) {
            paragraph().listStyle = QTextListFormat::ListDisc;
            paragraph().listFromMarker = true;
        }
    } else if (word == "par" || word == "sect" || word == "page") {
        if (inText())
            endParagraph();
    } else {
        return false;
    }
    return true;
}

bool TReader::specialCharacterWord(const QByteArray& word)
{
    static const struct {
        const char* word;
        char16_t character;
    } kCharacters[] = {
        {"line", 0x2028},   {"tab", u'\t'},     {"emdash", 0x2014},   {"endash", 0x2013},    {"bullet", 0x2022},
        {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D},     {"zwnj", 0x200C},      {"ltrmark", 0x200E},
        {"rtlmark", 0x200F}, {"zwbo", 0x200B},   {"zwnbo", 0xFEFF},
    };
    for (const auto& c : kCharacters) {
        if (word == c.word) {
            appendChar(c.character);
            return true;
        }
    }
    return false;
}

QByteArray TReader::codecOf(int fontNumber) const
{
    const auto font = m_fonts.constFind(fontNumber);
    if (font == m_fonts.constEnd())
        return CodePages::codecForRun(m_documentCodePage, CodePages::kNoValue, 0);
    return font->codec;
}

void TReader::textByte(char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    const TCharState& ch = state().chars;
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    const auto font = m_fonts.constFind(fontNumber);
    const bool symbol = font != m_fonts.constEnd() && font->symbol;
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
    case TDestination::FieldInstruction:
        if (m_fieldInstruction.size() < 4096)
            m_fieldInstruction += byte;
        return;
    case TDestination::ListMarker:
        if (m_markerText.size() < 16) {
            const auto b = static_cast<unsigned char>(byte);
            m_markerText += symbol && b == 0xB7 ? QString(QChar(0x2022))
                                                : CodePages::decode(QByteArray(1, byte), codecOf(fontNumber));
        }
        return;
    case TDestination::NumberBefore:
    case TDestination::NumberAfter: {
        TParagraph& target = numberingParagraph();
        QString& text = state().destination == TDestination::NumberBefore ? target.numberPrefix : target.numberSuffix;
        if (text.size() < 8)
            text += symbol && static_cast<unsigned char>(byte) == 0xB7 ? QString(QChar(0x2022))
                                                                       : CodePage1252::decode(QByteArray(1, byte));
        return;
    }
    default:
        return;  // hex digits of pictures are taken in run(); anything else there is noise
    }
    if (symbol) {
        flushBytes();
        // Symbol fonts have their own glyph order; the bullet is what matters in notes.
        const auto b = static_cast<unsigned char>(byte);
        appendChar(b == 0xB7 ? char16_t(0x2022) : char16_t(CodePage1252::decode(QByteArray(1, byte))[0].unicode()));
        return;
    }
    const QByteArray codec = codecOf(fontNumber);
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
    const QString text = CodePages::decode(m_pendingBytes, m_pendingCodec);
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
    // Index 0 is the automatic colour and no background, whatever the table's first entry is.
    if (ch.foreground > 0 && ch.foreground < int(m_colors.size()) && m_colors[size_t(ch.foreground)].isValid())
        format.setForeground(m_colors[size_t(ch.foreground)]);
    if (ch.background > 0 && ch.background < int(m_colors.size()) && m_colors[size_t(ch.background)].isValid())
        format.setBackground(m_colors[size_t(ch.background)]);
    if (ch.hidden)
        format.setProperty(HiddenText, true);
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
    if (!inText())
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
    if (m_runFormat.hasProperty(HiddenText)) {
        // Hidden text is an invisible object that holds it, so it goes back to the file.
        QTextCharFormat format = m_runFormat;
        format.clearProperty(HiddenText);
        format.setObjectType(KeptTextObject);
        QString text = m_run;
        // Hidden text right after hidden text of the same look is one piece, as it is when written back.
        QTextCharFormat before = m_cursor.charFormat();
        if (m_cursor.positionInBlock() > 0 && before.objectType() == KeptTextObject && before.hasProperty(HiddenText) &&
            before.property(HiddenText).toString().size() < 65536) {
            const QString earlier = before.property(HiddenText).toString();
            before.setProperty(HiddenText, QString());
            format.setProperty(HiddenText, QString());
            if (before == format) {
                m_cursor.deletePreviousChar();
                text.prepend(earlier);
            }
        }
        format.setProperty(HiddenText, text);
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    } else {
        m_cursor.insertText(m_run, m_runFormat);
    }
    m_run.clear();
}

void TReader::insertKeptGroup(const QByteArray& group)
{
    if (!inText() || m_objectDepth >= 0)
        return;
    QByteArray kept = isCleanGroup(group) ? group : escapedGroup(group);
    if (kept.isEmpty() || !isCleanGroup(kept) || m_textChars + kept.size() > m_limits.maxTextChars)
        return;
    m_textChars += kept.size();
    flushBytes();
    beginContent();
    flushRun();
    QTextCharFormat format = charFormat(state().chars);
    format.setObjectType(KeptTextObject);
    format.setProperty(KeptGroup, kept);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

TParagraph& TReader::numberingParagraph()
{
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
        const TDestination d = it->destination;
        if (d != TDestination::ParagraphNumbering && d != TDestination::NumberBefore && d != TDestination::NumberAfter)
            return it->paragraph;
    }
    return m_groups.front().paragraph;
}

// Paragraphs, cells and pictures cost memory however few bytes ask for them:
// they count against the text budget.
bool TReader::spendStructure()
{
    return spendStructureFor(1);
}

bool TReader::spendStructureFor(qint64 count)
{
    if (m_textChars + count * kStructureWeight > m_limits.maxTextChars)
        return false;
    m_textChars += count * kStructureWeight;
    return true;
}

void TReader::beginContent()
{
    syncTables();
    insertPendingBreaks(0);
    m_blockHasContent = true;
}

QTextBlockFormat TReader::blockFormat() const
{
    QTextBlockFormat format;
    format.setAlignment(paragraph().alignment);
    // Twips to pixels of 1/96 inch: 15 twips each, kept exact for writing back.
    if (paragraph().leftTwips)
        format.setLeftMargin(paragraph().leftTwips / 15.0);
    if (paragraph().rightTwips)
        format.setRightMargin(paragraph().rightTwips / 15.0);
    if (paragraph().firstTwips)
        format.setTextIndent(paragraph().firstTwips / 15.0);
    return format;
}

void TReader::applyListToCurrentBlock()
{
    QTextListFormat::Style style = paragraph().listStyle;
    QString prefix = paragraph().numberPrefix;
    QString suffix = paragraph().numberSuffix;
    if (paragraph().listFromMarker && !m_markerText.isEmpty()) {
        // Lists of a list table are known here by the marker their writer put before the text.
        style = styleOfMarker(m_markerText, &prefix, &suffix);
        if ((style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) && m_list &&
            m_listFormat.style() != style && m_markerText.trimmed().size() <= 2 &&
            (m_listFormat.style() == QTextListFormat::ListLowerAlpha ||
             m_listFormat.style() == QTextListFormat::ListUpperAlpha))
            style = m_listFormat.style();  // "i." after "h." goes on counting letters
    }
    m_markerText.clear();
    if (style == QTextListFormat::ListDisc && !paragraph().listFromMarker) {
        // The bullet a {\*\pn ...} draws tells the kind of bullet.
        const QString bullet = prefix.trimmed();
        if (bullet == QStringLiteral("o") || bullet == QStringLiteral("\u25e6"))
            style = QTextListFormat::ListCircle;
        else if (bullet == QStringLiteral("\u25aa") || bullet == QStringLiteral("\u25a0") || bullet == QStringLiteral("\u00a7"))
            style = QTextListFormat::ListSquare;
    }
    if (style == QTextListFormat::ListStyleUndefined) {
        m_list = nullptr;
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // One list indent leaves room for the marker left of the text.
    format.setIndent(1);
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
        style != QTextListFormat::ListSquare) {
        format.setNumberPrefix(prefix);
        format.setNumberSuffix(suffix.isEmpty() && prefix.isEmpty() ? QStringLiteral(".") : suffix);
    }
    if (m_list && m_listFormat == format) {
        m_list->add(m_cursor.block());
        return;
    }
    m_list = m_cursor.createList(format);
    m_listFormat = format;
}

void TReader::endParagraph()
{
    flushBytes();
    if (!spendStructure()) {
        m_markerText.clear();
        return;
    }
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
    while (!m_tables.empty())
        closeTable();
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
    } else if (word == "cpg") {
        m_pendingFont.codePage = parameter;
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
        m_pendingFont.codec = CodePages::codecForRun(m_documentCodePage, m_pendingFont.charset, m_pendingFont.codePage);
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

}  // namespace Reading

bool readRtf(const QByteArray& rtf, QTextDocument& document, const TReadLimits& limits)
{
    document.clear();
    // One edit: the document is laid out once, not after every run of text.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    Reading::TReader reader(rtf, document, limits);
    reader.run();
    edit.endEditBlock();
    return rtf.trimmed().startsWith("{\\rtf");
}

}  // namespace Rtf

namespace Rtf::Reading {

namespace {

bool isRomanNumber(const QString& core, bool lower)
{
    const QString letters = lower ? QStringLiteral("ivxlcdm") : QStringLiteral("IVXLCDM");
    for (const QChar c : core) {
        if (!letters.contains(c))
            return false;
    }
    // A single "c", "d", "l" or "m" is rather a letter of an alphabetic list.
    return core.size() > 1 || core == letters.mid(0, 1) || core == letters.mid(1, 1) || core == letters.mid(2, 1);
}

}  // namespace

QTextListFormat::Style styleOfMarker(const QString& marker, QString* prefix, QString* suffix)
{
    QString text = marker;
    text.remove(u'\t');
    text = text.trimmed();
    qsizetype start = 0;
    while (start < text.size() && !text[start].isLetterOrNumber())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    const QString core = text.mid(start, end - start);
    const QString before = text.left(start);
    const QString after = text.mid(end);
    const auto numbered = [&](QTextListFormat::Style style) {
        *prefix = before.left(4);
        *suffix = after.left(4);
        return style;
    };
    if (core.isEmpty())
        return text == QStringLiteral("\u00a7") || text == QStringLiteral("\u25aa") || text == QStringLiteral("\u25a0")
                   ? QTextListFormat::ListSquare
                   : QTextListFormat::ListDisc;
    if (core == QStringLiteral("o") && before.isEmpty() && after.isEmpty())
        return QTextListFormat::ListCircle;  // the second-level bullet of word processors
    bool digits = true;
    for (const QChar c : core)
        digits = digits && c.isDigit();
    if (digits)
        return numbered(QTextListFormat::ListDecimal);
    if (isRomanNumber(core, true))
        return numbered(QTextListFormat::ListLowerRoman);
    if (isRomanNumber(core, false))
        return numbered(QTextListFormat::ListUpperRoman);
    if (core.size() <= 3 && core == core.toLower() && core[0].isLetter())
        return numbered(QTextListFormat::ListLowerAlpha);
    if (core.size() <= 3 && core == core.toUpper() && core[0].isLetter())
        return numbered(QTextListFormat::ListUpperAlpha);
    return QTextListFormat::ListDisc;
}

}  // namespace Rtf::Reading

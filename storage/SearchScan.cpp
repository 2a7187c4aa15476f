#include "SearchScan.h"

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

TSearchMatcher::TSearchMatcher(const QString& text) : m_text(text)
{
    // Case folding one code unit at a time is what the case-insensitive
    // comparison does too, so a folded text holds the folded search text
    // exactly where the comparison finds a hit.
    m_folded.resize(m_text.size());
    for (qsizetype i = 0; i < m_text.size(); ++i)
        m_folded[i] = m_text[i].toCaseFolded();
    // Letters by how seldom they occur in notes and in the control words of rich
    // text. i, k and s are left out: characters beyond ASCII fold to them too.
    for (const char letter : QByteArrayView("zqxjvwygbfpmhcdulroaten")) {
        if (m_keyLetters.size() < 2 && m_folded.contains(QLatin1Char(letter)))
            m_keyLetters += letter;
    }
    for (const QChar c : m_text) {
        const char16_t u = c.unicode();
        // Characters that stand for structure in the loaded text, or that the
        // scan drops: a text holding them is never ruled out by the scan.
        if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1 || u == 0x00AD ||
            u == 0x2011 || c.isSurrogate()) {
            m_scannable = false;
            break;
        }
    }
}

qsizetype TSearchMatcher::indexInFolded(std::u16string_view folded) const
{
    if (m_text.isEmpty())
        return -1;
    return QStringView(folded.data(), qsizetype(folded.size())).indexOf(m_folded, 0, Qt::CaseSensitive);
}

qsizetype TSearchMatcher::indexIn(QStringView text, qsizetype from) const
{
    if (m_text.isEmpty() || from < 0 || from > text.size())
        return -1;
    return text.indexOf(m_text, from, Qt::CaseInsensitive);
}

namespace SearchScan {
namespace {

const std::array<char16_t, 256>& windows1252()
{
    static const std::array<char16_t, 256> table = []() {
        std::array<char16_t, 256> t{};
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString decoded = CodePage1252::decode(all);
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = i < decoded.size() ? decoded[i].unicode() : char16_t(0xFFFD);
        return t;
    }();
    return table;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What a control word means to the text pass; looked up once per word.
enum class TWord : uint8_t {
    Other, Unicode, UnicodeSkip, FontTable, FieldResult, Object, SkippedDestination, AnsiCodePage, OtherCodePage,
    DefaultFont, Font, Plain, Hidden, Break, Special, Bin, Picture, FontCharset, FontCodePage,
};

struct TWordInfo
{
    TWord kind = TWord::Other;
    char16_t character = 0;
};

const std::unordered_map<std::string_view, TWordInfo>& wordTable()
{
    static const std::unordered_map<std::string_view, TWordInfo> table = []() {
        std::unordered_map<std::string_view, TWordInfo> t;
        // Groups whose content is never shown, even without the \* mark.
        for (const char* w : {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
        "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "latentstyles", "datastore", "objdata", "objclass", "objname", "bkmkstart", "bkmkend",
        "pgdsctbl", "revtbl", "filetbl", "nonshppict", "txe", "xe", "tc", "template", "private", "userprops",
        "mmathPr", "fchars", "lchars", "pnseclvl", "atnid", "atnauthor", "atnicn", "atntime", "atnref", "atndate",
        "atrfstart", "atrfend", "protusertbl", "wgrffmtfilter", "falt", "panose", "fname", "blipuid", "picprop", "sp",
        "shpinst", "shptxt", "do", "formfield", "objalias", "objsect", "oleclsid", "passwordhash", "docvar",
        "fontemb", "fontfile", "pgptbl", "comment", "company", "operator", "author", "title", "subject", "keywords",
        "doccomm", "nonesttables", "htmltag", "mhtmltag", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
        "aftncn", "listpicture", "factoidname", "xmlopen", "xmlclose", "xmlattrname", "xmlattrvalue", "ud",
        "colortbl", "fldinst", "pntext", "listtext", "pn", "footnote", "annotation"})
            t[w] = {TWord::SkippedDestination, 0};
        // Table cells and rows end text only where the reader has a table to put
        // them in; joining the texts around them can only add hits, so they stay out.
        for (const char* w : {"par", "sect", "page"})
            t[w] = {TWord::Break, 0};
        for (const char* w : {"mac", "pc", "pca"})
            t[w] = {TWord::OtherCodePage, 0};
        const std::pair<const char*, char16_t> characters[] = {
            {"line", 0x2028},   {"tab", u'\t'},     {"emdash", 0x2014},   {"endash", 0x2013},    {"bullet", 0x2022},
            {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D},     {"zwnj", 0x200C},      {"ltrmark", 0x200E},
            {"rtlmark", 0x200F}, {"zwbo", 0x200B},   {"zwnbo", 0xFEFF},
        };
        for (const auto& [w, c] : characters)
            t[w] = {TWord::Special, c};
        t["u"] = {TWord::Unicode, 0};
        t["uc"] = {TWord::UnicodeSkip, 0};
        t["fonttbl"] = {TWord::FontTable, 0};
        t["fldrslt"] = {TWord::FieldResult, 0};
        t["object"] = {TWord::Object, 0};
        t["ansicpg"] = {TWord::AnsiCodePage, 0};
        t["deff"] = {TWord::DefaultFont, 0};
        t["f"] = {TWord::Font, 0};
        t["plain"] = {TWord::Plain, 0};
        t["v"] = {TWord::Hidden, 0};
        t["bin"] = {TWord::Bin, 0};
        t["pict"] = {TWord::Picture, 0};
        t["fcharset"] = {TWord::FontCharset, 0};
        t["cpg"] = {TWord::FontCodePage, 0};
        return t;
    }();
    return table;
}

// The words above in an open-addressed table with a cheap hash: the pass
// looks up every control word, so this lookup is on the hot path.
class TWordIndex
{
public:
    TWordIndex()
    {
        for (const auto& [word, info] : wordTable()) {
            size_t slot = hash(word.data(), word.size());
            while (m_slots[slot].info.kind != TWord::Other || !m_slots[slot].word.empty())
                slot = (slot + 1) & kMask;
            m_slots[slot] = {word, info};
        }
    }

    TWordInfo find(const char* word, size_t size) const
    {
        for (size_t slot = hash(word, size);; slot = (slot + 1) & kMask) {
            const TSlot& s = m_slots[slot];
            if (s.word.empty())
                return TWordInfo();
            if (s.word.size() == size && std::memcmp(s.word.data(), word, size) == 0)
                return s.info;
        }
    }

private:
    static constexpr size_t kMask = 1023;  // a quarter full at most: probes stay short

    static size_t hash(const char* word, size_t size)
    {
        size_t h = size * 0x9E3779B1u;
        for (size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<unsigned char>(word[i])) * 0x01000193u;
        return (h ^ (h >> 15)) & kMask;
    }

    struct TSlot
    {
        std::string_view word;
        TWordInfo info;
    };
    std::array<TSlot, kMask + 1> m_slots{};
};

TWordInfo wordInfo(QByteArrayView word)
{
    static const TWordIndex index;
    return index.find(word.data(), size_t(word.size()));
}

bool isKnownStarDestination(QByteArrayView word)
{
    static const std::unordered_set<std::string_view> words = {
        "pn", "shppict", "fldinst", "fldrslt", "listtext", "pntext", "nesttableprops", "annotation", "footnote", "upr"};
    return words.count(std::string_view(word.data(), size_t(word.size()))) > 0;
}

// Bytes that end a run of plain text.
const std::array<bool, 256>& runEnds()
{
    static const std::array<bool, 256> table = []() {
        std::array<bool, 256> t{};
        for (const unsigned char c : {'{', '}', '\\', '\r', '\n', '\0'})
            t[c] = true;
        return t;
    }();
    return table;
}

// Bytes that matter inside picture data.
const std::array<bool, 256>& pictureBytes()
{
    static const std::array<bool, 256> table = []() {
        std::array<bool, 256> t{};
        for (const unsigned char c : {'{', '}', '\\'})
            t[c] = true;
        return t;
    }();
    return table;
}

// Code page 1252, either as it stands or case folded the way the matcher folds.
const std::array<char16_t, 256>& byteTable(bool folded)
{
    // Control bytes other than the tab are no text a field holds: 0 marks them dropped.
    static const std::array<char16_t, 256> plain = []() {
        std::array<char16_t, 256> t = windows1252();
        for (int b = 0; b < 0x20; ++b)
            t[size_t(b)] = b == '\t' ? u'\t' : 0;
        return t;
    }();
    static const std::array<char16_t, 256> folding = []() {
        std::array<char16_t, 256> t = plain;
        for (char16_t& c : t)
            c = QChar(c).toCaseFolded().unicode();
        return t;
    }();
    return folded ? folding : plain;
}

enum class TDest : uint8_t { Text, Skip, FontTable };

struct TGroup
{
    TDest dest = TDest::Text;
    bool hidden = false;
    int font = -1;
    int unicodeSkip = 1;
};

constexpr int kMaxDepth = 200;
constexpr char16_t kBreak = 0x2029;

// One pass over the RTF; text is only collected, never formatted. With
// `folded`, the text comes out case folded, ready for TSearchMatcher::indexInFolded.
class TTextPass
{
public:
    TTextPass(QByteArrayView in, std::u16string& out, bool folded)
        : m_in(in), m_out(out), m_folded(folded), m_bytes(byteTable(folded))
    {
    }

    bool run()
    {
        const qsizetype size = m_in.size();
        const char* data = m_in.data();
        // Only rich text that opens as such is read the reader's way here.
        qsizetype start = 0;
        while (start < size && (data[start] == ' ' || data[start] == '\t' || data[start] == '\n' ||
                                data[start] == '\r' || data[start] == '\v' || data[start] == '\f'))
            ++start;
        if (size - start < 5 || std::memcmp(data + start, "{\\rtf", 5) != 0)
            return false;
        const std::array<bool, 256>& ends = runEnds();
        m_groups.reserve(32);
        m_groups.push_back(TGroup());
        qsizetype i = 0;
        while (i < size && !m_unsure) {
            qsizetype run = i;
            while (run < size && !ends[static_cast<unsigned char>(data[run])])
                ++run;
            if (run > i) {
                textRun(data + i, run - i);
                i = run;
                continue;
            }
            const char c = data[i];
            if (c == '{') {
                if (int(m_groups.size()) >= kMaxDepth)
                    return false;
                m_skipChars = 0;
                TGroup next = m_groups.back();
                m_groups.push_back(next);
                ++i;
            } else if (c == '}') {
                m_skipChars = 0;
                if (m_groups.size() > 1)
                    m_groups.pop_back();
                ++i;
            } else if (c == '\\') {
                if (i + 1 >= size)
                    break;
                const char next = data[i + 1];
                if (isLetter(next)) {
                    qsizetype j = i + 1;
                    while (j < size && isLetter(data[j]) && j - i <= 32)
                        ++j;
                    const QByteArrayView word(data + i + 1, j - i - 1);
                    bool hasParameter = false;
                    bool negative = false;
                    qint64 parameter = 0;
                    if (j < size && data[j] == '-' && j + 1 < size && isDigit(data[j + 1])) {
                        negative = true;
                        ++j;
                    }
                    while (j < size && isDigit(data[j])) {
                        hasParameter = true;
                        if (parameter < qint64(std::numeric_limits<int>::max()))
                            parameter = parameter * 10 + (data[j] - '0');
                        ++j;
                    }
                    if (j < size && data[j] == ' ')
                        ++j;
                    parameter = qMin(parameter, qint64(std::numeric_limits<int>::max()));
                    const int value = int(negative ? -parameter : parameter);
                    i = j;
                    const TWordInfo info = wordInfo(word);
                    if (info.kind == TWord::Bin && hasParameter && value > 0) {
                        if (m_groups.back().dest == TDest::Text)
                            return false;
                        i += qMin<qsizetype>(value, size - i);
                        continue;
                    }
                    if (info.kind == TWord::Picture) {
                        // Picture data: passed over without decoding; the loaded
                        // field shows an object character there, which no search
                        // text can hold, so dropping it can only add hits.
                        i = skipGroup(i);
                        if (m_groups.size() > 1)
                            m_groups.pop_back();
                        continue;
                    }
                    controlWord(info, hasParameter, value);
                } else if (next == '\'') {
                    const int high = i + 2 < size ? hexValue(data[i + 2]) : -1;
                    const int low = i + 3 < size ? hexValue(data[i + 3]) : -1;
                    if (high >= 0 && low >= 0) {
                        const char byte = char(high * 16 + low);
                        textRun(&byte, 1);
                        i += 4;
                    } else {
                        i += high >= 0 ? 3 : 2;
                    }
                } else if (next == '*') {
                    i += 2;
                    qsizetype j = i;
                    while (j < size && (data[j] == ' ' || data[j] == '\r' || data[j] == '\n'))
                        ++j;
                    if (j + 1 < size && data[j] == '\\' && isLetter(data[j + 1])) {
                        qsizetype k = j + 1;
                        while (k < size && isLetter(data[k]) && k - j <= 32)
                            ++k;
                        if (!isKnownStarDestination(QByteArrayView(data + j + 1, k - j - 1)))
                            m_groups.back().dest = TDest::Skip;
                    }
                } else {
                    controlSymbol(next);
                    i += 2;
                }
            } else {
                ++i;  // line ends and NUL bytes are no text
            }
        }
        return !m_unsure;
    }

private:
    // From just after the \pict word to just after the brace that closes its group.
    qsizetype skipGroup(qsizetype i) const
    {
        const qsizetype size = m_in.size();
        const char* data = m_in.data();
        const std::array<bool, 256>& marks = pictureBytes();
        int depth = 1;
        for (qsizetype k = i; k < size; ++k) {
            while (k < size && !marks[static_cast<unsigned char>(data[k])])
                ++k;
            if (k >= size)
                break;
            const char c = data[k];
            if (c == '}') {
                if (--depth == 0)
                    return k + 1;
            } else if (c == '{') {
                ++depth;
            } else if (k + 1 < size) {
                const char next = data[k + 1];
                if (next == '{' || next == '}' || next == '\\') {
                    ++k;
                } else if (next == 'b' && k + 4 < size && std::memcmp(data + k, "\\bin", 4) == 0 &&
                           isDigit(data[k + 4])) {
                    qsizetype j = k + 4;
                    qint64 count = 0;
                    while (j < size && isDigit(data[j])) {
                        if (count < (qint64(1) << 40))
                            count = count * 10 + (data[j] - '0');
                        ++j;
                    }
                    if (j < size && data[j] == ' ')
                        ++j;
                    k = qMin<qsizetype>(j + count, size) - 1;
                }
            }
        }
        return size;
    }

    bool nonStandardFont()
    {
        // Looked up once per font change or font table entry, not per byte.
        if (m_fontCacheVersion == m_fontVersion && m_fontCacheFont == m_groups.back().font)
            return m_fontCacheSpecial;
        m_fontCacheVersion = m_fontVersion;
        m_fontCacheFont = m_groups.back().font;
        m_fontCacheSpecial = lookUpNonStandardFont();
        return m_fontCacheSpecial;
    }

    bool lookUpNonStandardFont() const
    {
        const int font = m_groups.back().font;
        const int number = m_fonts.contains(font) ? font : m_defaultFont;
        const auto it = m_fonts.constFind(number);
        return it == m_fonts.constEnd() ? false : it.value();
    }

    void append(char16_t c)
    {
        if ((c < 0x20 && c != u'\t') || c == 0xFFFC)
            return;  // dropped by the reader too
        const TGroup& g = m_groups.back();
        if (g.dest != TDest::Text || g.hidden)
            return;
        m_out.push_back(m_folded ? QChar(c).toCaseFolded().unicode() : c);
    }

    // Bytes of text as they stand in the file (or one byte of a \'hh escape).
    void textRun(const char* bytes, qsizetype count)
    {
        while (m_skipChars > 0 && count > 0) {
            --m_skipChars;
            ++bytes;
            --count;
        }
        if (count == 0)
            return;
        TGroup& g = m_groups.back();
        if (g.dest == TDest::FontTable) {
            for (qsizetype k = 0; k < count; ++k)
                fontTableText(bytes[k]);
            return;
        }
        if (g.dest != TDest::Text || g.hidden)
            return;
        if (m_codePageUnknown || nonStandardFont()) {
            m_unsure = true;
            return;
        }
        const size_t at = m_out.size();
        m_out.resize(at + size_t(count));
        char16_t* out = m_out.data() + at;
        size_t kept = 0;
        for (qsizetype k = 0; k < count; ++k) {
            const char16_t c = m_bytes[static_cast<unsigned char>(bytes[k])];
            out[kept] = c;
            kept += c != 0;
        }
        m_out.resize(at + kept);
    }

    void fontTableText(char byte)
    {
        if (m_pendingFont < 0)
            return;
        if (byte == ';') {
            QString name = CodePage1252::decode(m_pendingName);
            name.removeIf([](QChar c) { return c.unicode() < 0x20; });
            if (name.trimmed().compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
                m_pendingSpecial = true;
            m_fonts.insert(m_pendingFont, m_pendingSpecial);
            ++m_fontVersion;
            m_pendingFont = -1;
            m_pendingName.clear();
            return;
        }
        if (m_pendingName.size() < 256)
            m_pendingName += byte;
    }

    void controlSymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            textRun(&symbol, 1);
            break;
        case '~':
            append(0x00A0);
            break;
        default:
            break;  // optional hyphens and the like: left out, which can only add hits
        }
    }

    void controlWord(TWordInfo info, bool hasParameter, int value)
    {
        TGroup& g = m_groups.back();
        if (g.dest == TDest::FontTable) {
            if (info.kind == TWord::Font && hasParameter) {
                m_pendingFont = value;
                m_pendingSpecial = false;
                m_pendingName.clear();
            } else if (info.kind == TWord::FontCharset) {
                m_pendingSpecial = m_pendingSpecial || !(value == 0 || value == 1);
            } else if (info.kind == TWord::FontCodePage) {
                m_pendingSpecial = m_pendingSpecial || !(value == 0 || value == 1252);
            }
            return;
        }
        switch (info.kind) {
        case TWord::Unicode: {
            // As the reader takes it: a \u without a number stands for nothing,
            // a \u inside another's fallback is a character of its own, and
            // either way the fallback that follows is left out.
            const int code = value < 0 ? value + 65536 : value;
            m_skipChars = g.unicodeSkip;
            if (code >= 0xD800 && code <= 0xDFFF)
                m_unsure = m_unsure || (g.dest == TDest::Text && !g.hidden);
            else if (code >= 0 && code <= 0xFFFF)
                append(char16_t(code));
            return;
        }
        case TWord::UnicodeSkip:
            g.unicodeSkip = qBound(0, value, 16);
            return;
        case TWord::FontTable:
            g.dest = TDest::FontTable;
            return;
        case TWord::FieldResult:
            g.dest = TDest::Text;
            return;
        case TWord::Object:
            if (g.dest == TDest::Text)
                m_unsure = true;
            g.dest = TDest::Skip;
            return;
        case TWord::SkippedDestination:
            g.dest = TDest::Skip;
            return;
        case TWord::AnsiCodePage:
            // Once another code page was named, text may be read in it: the
            // reader's choice among several is not followed here.
            m_codePageUnknown = m_codePageUnknown || value != 1252;
            return;
        case TWord::OtherCodePage:
            m_codePageUnknown = true;
            return;
        case TWord::DefaultFont:
            m_defaultFont = value;
            ++m_fontVersion;
            return;
        case TWord::Font:
            g.font = hasParameter ? value : -1;
            return;
        case TWord::Plain:
            g.font = m_fonts.contains(m_defaultFont) ? m_defaultFont : -1;
            g.hidden = false;
            return;
        case TWord::Hidden:
            g.hidden = !hasParameter || value != 0;
            return;
        case TWord::Break:
            if (g.dest == TDest::Text)
                m_out.push_back(kBreak);
            return;
        case TWord::Special:
            append(info.character);
            return;
        default:
            return;
        }
    }

    QByteArrayView m_in;
    std::u16string& m_out;
    bool m_folded;
    const std::array<char16_t, 256>& m_bytes;
    std::vector<TGroup> m_groups;
    QHash<int, bool> m_fonts;  // font number -> text in it is not plain code page 1252
    int m_defaultFont = 0;
    int m_fontVersion = 0;
    int m_fontCacheVersion = -1;
    int m_fontCacheFont = -2;
    bool m_fontCacheSpecial = false;
    int m_pendingFont = -1;
    bool m_pendingSpecial = false;
    QByteArray m_pendingName;
    int m_skipChars = 0;
    bool m_codePageUnknown = false;
    bool m_unsure = false;
};

QByteArrayView trimmedStart(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.sliced(i);
}

bool startsWith(QByteArrayView line, const char* head)
{
    return line.startsWith(QByteArrayView(head));
}

}  // namespace

namespace {

// Whether a field's rich text may hold the text; `folded` is a buffer reused across fields.
bool rtfMayContain(QByteArrayView rtf, const TSearchMatcher& matcher, std::u16string& folded)
{
    folded.clear();
    TTextPass pass(rtf, folded, true);
    return !pass.run() || matcher.indexInFolded(folded) >= 0;
}

}  // namespace

QString rtfSearchText(QByteArrayView rtf, bool* unsure)
{
    std::u16string out;
    out.reserve(size_t(rtf.size() / 2));
    TTextPass pass(rtf, out, false);
    const bool sure = pass.run();
    if (unsure)
        *unsure = !sure;
    return QString(reinterpret_cast<const QChar*>(out.data()), qsizetype(out.size()));
}

bool bytesMayHoldLetter(QByteArrayView bytes, char letter)
{
    const char lower = char(std::tolower(static_cast<unsigned char>(letter)));
    const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    const char* data = bytes.data();
    const size_t size = size_t(bytes.size());
    if (std::memchr(data, lower, size) || std::memchr(data, upper, size))
        return true;
    // \'hh: the letter's code in hex, either case of the digits.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\'', size - size_t(p - data))));
         ++p) {
        const qsizetype at = p - data;
        if (at >= 1 && data[at - 1] == '\\' && at + 2 < qsizetype(size)) {
            const int high = hexValue(data[at + 1]);
            const int low = hexValue(data[at + 2]);
            if (high >= 0 && low >= 0 && (high * 16 + low == lower || high * 16 + low == upper))
                return true;
        }
    }
    // \uN, with any leading zeros; the letters u and U were ruled out above.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, 'u', size - size_t(p - data)))); ++p) {
        qsizetype at = p - data;
        if (at < 1 || data[at - 1] != '\\')
            continue;
        qint64 value = 0;
        qsizetype j = at + 1;
        if (j < qsizetype(size) && data[j] == '-')
            continue;  // negative values stand for code points of 32768 and above
        while (j < qsizetype(size) && isDigit(data[j]) && value < 100000)
            value = value * 10 + (data[j++] - '0');
        if (j > at + 1 && (value == lower || value == upper))
            return true;
    }
    return false;
}

bool categoryBytesMayContain(const QByteArray& bytes, const TSearchMatcher& matcher)
{
    if (matcher.isEmpty() || !matcher.scannable())
        return true;
    // A whole file (its closing tag near the end) without one of the text's key
    // letters is passed over at memory speed. A cut file goes the long way, so
    // that loading it can take the repair path.
    const QByteArrayView tail = QByteArrayView(bytes).last(qMin<qsizetype>(bytes.size(), 64));
    if (tail.indexOf(QByteArrayView("</FolivoCategory>")) >= 0) {
        for (const char letter : matcher.keyLetters()) {
            if (!bytesMayHoldLetter(bytes, letter))
                return false;
        }
    }
    const CodePage1252::TByteLines lines(bytes);
    // The empty form holds no text at all.
    for (int l = 0; l < lines.count() && l < 8; ++l) {
        if (trimmedStart(lines.view(l)).startsWith("<FolivoCategoryIsEmpty> = \"TRUE\""))
            return false;
    }
    std::u16string folded;  // one buffer for every field of the file
    bool closed = false;
    bool titleShown = true;
    bool descriptionShown = true;
    const auto valueMatches = [&](int l) {
        return matcher.matches(getXmlValueAsString(lines.text(l), QString()));
    };
    for (int l = 0; l < lines.count(); ++l) {
        const QByteArrayView line = trimmedStart(lines.view(l));
        if (line.isEmpty() || line[0] != '<')
            continue;
        if (startsWith(line, "<FieldContent>")) {
            int end = l + 1;
            while (end < lines.count() && !trimmedStart(lines.view(end)).startsWith("</FieldContent>"))
                ++end;
            if (end >= lines.count())
                return true;  // a field without its end: let the loader judge the file
            if (end > l + 1) {
                const qsizetype from = lines.start(l + 1);
                const QByteArrayView rtf(bytes.constData() + from, lines.start(end) - from);
                if (rtfMayContain(rtf, matcher, folded))
                    return true;
            }
            l = end;
        } else if (startsWith(line, "<Page id")) {
            titleShown = true;
        } else if (startsWith(line, "<Field id")) {
            descriptionShown = true;
        } else if (startsWith(line, "<categoryName>") || startsWith(line, "<PageName>")) {
            if (valueMatches(l))
                return true;
        } else if (startsWith(line, "<PageDescriptionLineVisible>")) {
            titleShown = getXmlValueAsBoolean(lines.text(l), true);
        } else if (startsWith(line, "<PageDescriptionLineText>")) {
            if (titleShown && valueMatches(l))
                return true;
        } else if (startsWith(line, "<FieldDecriptionLineVisible>")) {
            descriptionShown = getXmlValueAsBoolean(lines.text(l), true);
        } else if (startsWith(line, "<FieldDecriptionLine>")) {
            if (descriptionShown && valueMatches(l))
                return true;
        } else if (startsWith(line, "</FolivoCategory>")) {
            closed = true;
        }
    }
    return !closed;
}

bool pageMayContain(const TCategoryPage& page, const TSearchMatcher& matcher)
{
    if (matcher.isEmpty() || !matcher.scannable())
        return true;
    if (page.titleShown && matcher.matches(page.titleText))
        return true;
    std::u16string folded;
    for (const TCategoryField& field : page.fields) {
        if (field.descriptionShown && matcher.matches(field.descriptionText))
            return true;
        if (field.empty || field.rtf.isEmpty())
            continue;
        if (rtfMayContain(field.rtf, matcher, folded))
            return true;
    }
    return false;
}

}  // namespace SearchScan

TScanResult checkCategoryForSearchWord(const QString& fileName, const TSearchMatcher& matcher)
{
    QFile file(fileName);
    if (!file.exists())
        return TScanResult::PossibleHit;
    if (!file.open(QIODevice::ReadOnly))
        return TScanResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TScanResult::Unreadable;
    return SearchScan::categoryBytesMayContain(bytes, matcher) ? TScanResult::PossibleHit : TScanResult::NoHit;
}

namespace {

// Modification time (ns) and size of a file, or -1 and -1.
std::pair<qint64, qint64> fileStamp(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {-1, -1};
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

}  // namespace

TScanAhead::TScanAhead(const QStringList& files, const TSearchMatcher& matcher, int threads)
    : m_files(files), m_matcher(matcher), m_entries(size_t(files.size()))
{
    for (int t = 0; t < qBound(1, threads, 8); ++t)
        m_workers.emplace_back([this] { work(); });
}

TScanAhead::~TScanAhead()
{
    m_stop = true;
    for (std::thread& worker : m_workers)
        worker.join();
}

void TScanAhead::work()
{
    const TSearchMatcher matcher(m_matcher.text());  // a copy of its own for this thread
    while (!m_stop) {
        const int index = m_next++;
        if (index >= int(m_files.size()))
            return;
        const auto [modified, size] = fileStamp(m_files[index]);
        const TScanResult result = checkCategoryForSearchWord(m_files[index], matcher);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            TEntry& entry = m_entries[size_t(index)];
            entry.done = true;
            entry.result = result;
            entry.modified = modified;
            entry.size = size;
        }
        m_ready.notify_all();
    }
}

TScanResult TScanAhead::result(int index)
{
    if (index < 0 || index >= int(m_files.size()))
        return TScanResult::PossibleHit;
    TEntry entry;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [&] { return m_entries[size_t(index)].done || m_stop; });
        entry = m_entries[size_t(index)];
    }
    const auto [modified, size] = fileStamp(m_files[index]);
    if (!entry.done || modified != entry.modified || size != entry.size)
        return checkCategoryForSearchWord(m_files[index], m_matcher);
    return entry.result;
}

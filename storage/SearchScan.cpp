#include "SearchScan.h"

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "RtfCodePages.h"
#include "RtfFontTable.h"
#include "RtfTokenizer.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <unordered_map>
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

int hexValue(char c)
{
    return Rtf::Tokens::hexValue(c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What a control word means to the text pass; looked up once per word.
enum class TWord : uint8_t {
    Other, Unicode, UnicodeSkip, FontTable, Object, Hidden, Unshown, AnsiCodePage, Mac, Pc, Pca, DefaultFont, Font,
    Plain, Break, Special, Numbered,
};

struct TWordInfo
{
    TWord kind = TWord::Other;
    char16_t character = 0;
};

// The words the reader acts on in shown text, as far as they matter to which
// characters it shows: the destinations come from the tokenizer's lists.
const std::unordered_map<std::string_view, TWordInfo>& wordTable()
{
    static const std::unordered_map<std::string_view, TWordInfo> table = []() {
        std::unordered_map<std::string_view, TWordInfo> t;
        for (const std::string_view w : Rtf::Tokens::skippedDestinations())
            t[w] = {TWord::Unshown, 0};
        // Destinations the reader has a use for, none of it shown text.
        for (const char* w : {"colortbl", "pict", "footnote", "annotation", "fldinst", "pntext", "listtext", "pn"})
            t[w] = {TWord::Unshown, 0};
        // Table cells and rows end text only where the reader has a table to put
        // them in; joining the texts around them can only add hits, so they stay out.
        for (const char* w : {"par", "sect", "page"})
            t[w] = {TWord::Break, 0};
        for (const Rtf::Tokens::TSpecialCharacter& c : Rtf::Tokens::specialCharacters())
            t[c.word] = {TWord::Special, c.character};
        t["u"] = {TWord::Unicode, 0};
        t["uc"] = {TWord::UnicodeSkip, 0};
        t["fonttbl"] = {TWord::FontTable, 0};
        t["object"] = {TWord::Object, 0};
        t["ansicpg"] = {TWord::AnsiCodePage, 0};
        t["mac"] = {TWord::Mac, 0};
        t["pc"] = {TWord::Pc, 0};
        t["pca"] = {TWord::Pca, 0};
        t["deff"] = {TWord::DefaultFont, 0};
        t["f"] = {TWord::Font, 0};
        t["plain"] = {TWord::Plain, 0};
        t["v"] = {TWord::Hidden, 0};
        // A note's mark shows the note's number, which only the reader counts.
        t["chftn"] = {TWord::Numbered, 0};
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
            while (!m_slots[slot].word.empty())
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

// What each byte of a run shows: the code page's character, or 0 for the
// control characters and object marks the reader drops; case folded the way
// the matcher folds, or as it stands.
using TRunTable = std::array<char16_t, 256>;

const TRunTable& runTable(const Rtf::CodePages::TByteTable& bytes, bool symbol, bool folded)
{
    static std::mutex mutex;
    static std::map<std::tuple<const void*, bool, bool>, std::unique_ptr<TRunTable>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<TRunTable>& table = tables[{&bytes, symbol, folded}];
    if (!table) {
        table = std::make_unique<TRunTable>();
        for (int b = 0; b < 256; ++b) {
            // A symbol font's bytes read as code page 1252, its bullet as the bullet.
            char16_t c = symbol && b == 0xB7 ? char16_t(0x2022) : bytes[size_t(b)];
            if ((c < 0x20 && c != u'\t') || c == 0xFFFC)
                c = 0;
            else if (folded)
                c = QChar(c).toCaseFolded().unicode();
            (*table)[size_t(b)] = c;
        }
    }
    return *table;
}

struct TGroup
{
    enum class TDest : uint8_t { Text, FontTable, Unshown };
    TDest dest = TDest::Text;
    bool hidden = false;
    int font = -1;
    int unicodeSkip = 1;
};
using TDest = TGroup::TDest;

constexpr int kMaxDepth = 200;
constexpr char16_t kBreak = 0x2029;
// Near the end of its budget for a field (16 M characters, a paragraph
// counting 128) the reader drops paragraph breaks, which joins texts: so
// far the pass does not follow it.
constexpr qint64 kMaxSpend = 8 * 1000 * 1000;

// The text of a field's rich text as the RTF reader shows it, from the same
// tokens and by the same rules for destinations, fonts and code pages; text is
// only collected, never formatted. With `folded`, the text comes out case
// folded, ready for TSearchMatcher::indexInFolded. Whatever the reader does
// that the pass does not follow makes it unsure.
class TTextPass
{
public:
    TTextPass(QByteArrayView in, std::u16string& out, bool folded) : m_in(in), m_out(out), m_folded(folded) {}

    // False when unsure.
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
        m_groups.reserve(32);
        m_groups.push_back(TGroup());
        Rtf::tokenize(m_in, *this);
        return !m_unsure;
    }

    // The tokenizer's handler.
    bool takesPictureHex() const { return false; }  // pictures are passed over whole
    void pictureHex(const char*, const char*) {}
    void binaryData(QByteArrayView) {}  // never shown: the reader keeps it for pictures only

    void openGroup(qsizetype)
    {
        m_skipChars = 0;  // the fallback of a \u never reaches past its group
        if (int(m_groups.size()) >= kMaxDepth) {
            m_unsure = true;  // the reader lets deep groups share one state
            return;
        }
        m_groups.push_back(m_groups.back());
    }

    void closeGroup(qsizetype)
    {
        m_skipChars = 0;
        if (m_groups.size() <= 1)
            return;
        if (m_groups.back().dest == TDest::FontTable)
            m_fonts.closeGroup(m_documentCodePage);
        m_groups.pop_back();
    }

    void unknownStarDestination() { m_groups.back().dest = TDest::Unshown; }

    Rtf::TTokenStep controlWord(QByteArrayView word, bool hasParameter, int value, qsizetype)
    {
        if (m_unsure)
            return Rtf::TTokenStep::Stop;
        TGroup& g = m_groups.back();
        if (g.dest == TDest::Unshown)
            return skipRest();
        const TWordInfo info = wordInfo(word);
        if (info.kind == TWord::Unicode) {
            // As the reader takes it: a \u without a number stands for nothing,
            // a \u inside another's fallback is a character of its own, and
            // either way the fallback that follows is left out.
            m_skipChars = g.unicodeSkip;
            if (g.dest == TDest::FontTable) {
                m_fonts.unicodeCharacter();
                return Rtf::TTokenStep::Continue;
            }
            const int code = value < 0 ? value + 65536 : value;
            if (code >= 0xD800 && code <= 0xDFFF)
                m_unsure = m_unsure || !g.hidden;
            else if (code >= 0 && code <= 0xFFFF)
                append(char16_t(code));
            return next();
        }
        if (info.kind == TWord::UnicodeSkip) {
            g.unicodeSkip = qBound(0, value, 16);
            return Rtf::TTokenStep::Continue;
        }
        if (g.dest == TDest::FontTable) {
            m_fonts.word(word, hasParameter, value);
            return Rtf::TTokenStep::Continue;
        }
        switch (info.kind) {
        case TWord::FontTable:
            g.dest = TDest::FontTable;
            break;
        case TWord::Unshown:
            g.dest = TDest::Unshown;
            return skipRest();
        case TWord::Object:
            m_unsure = true;  // only an object's result is shown, by rules of its own
            break;
        case TWord::Numbered:
            m_unsure = m_unsure || (g.dest == TDest::Text && !g.hidden);
            break;
        case TWord::AnsiCodePage:
            m_documentCodePage = value;
            break;
        case TWord::Mac:
            m_documentCodePage = 10000;
            break;
        case TWord::Pc:
            m_documentCodePage = 437;
            break;
        case TWord::Pca:
            m_documentCodePage = 850;
            break;
        case TWord::DefaultFont:
            m_defaultFont = value;
            break;
        case TWord::Font:
            g.font = value;
            break;
        case TWord::Plain:
            g.font = m_fonts.contains(m_defaultFont) ? m_defaultFont : -1;
            g.hidden = false;
            break;
        case TWord::Hidden:
            g.hidden = !hasParameter || value != 0;
            break;
        case TWord::Break:
            m_out.push_back(kBreak);
            m_spend += 128;
            break;
        case TWord::Special:
            append(info.character);
            break;
        default:
            break;
        }
        return next();
    }

    void hexByte(int value)
    {
        if (m_groups.back().dest == TDest::FontTable) {
            m_fonts.hexByte(char(value));
            return;
        }
        const char byte = char(value);
        text(&byte, 1);
    }

    void controlSymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            text(&symbol, 1);
            break;
        case '~':
            append(0x00A0);
            break;
        case '\r':
        case '\n':
            if (m_groups.back().dest == TDest::Text)
                m_out.push_back(kBreak);
            break;
        case '\t':
            append(u'\t');
            break;
        default:
            break;  // optional and non-breaking hyphens: left out, which can only add hits
        }
    }

    // Bytes of text as they stand in the file (or one byte of a \'hh escape).
    void text(const char* bytes, qsizetype count)
    {
        while (m_skipChars > 0 && count > 0) {
            --m_skipChars;
            ++bytes;
            --count;
        }
        if (count == 0)
            return;
        const TGroup& g = m_groups.back();
        if (g.dest == TDest::FontTable) {
            for (qsizetype k = 0; k < count; ++k)
                m_fonts.text(bytes[k], m_documentCodePage);
            return;
        }
        if (g.dest != TDest::Text || g.hidden)
            return;
        const TRunTable* table = currentTable();
        if (!table) {
            m_unsure = true;  // a code page of several bytes to a character
            return;
        }
        const size_t at = m_out.size();
        m_out.resize(at + size_t(count));
        char16_t* out = m_out.data() + at;
        size_t kept = 0;
        for (qsizetype k = 0; k < count; ++k) {
            const char16_t c = (*table)[static_cast<unsigned char>(bytes[k])];
            out[kept] = c;
            kept += c != 0;
        }
        m_out.resize(at + kept);
        m_spend += qint64(kept);
    }

private:
    Rtf::TTokenStep skipRest()
    {
        // The reader shows nothing of the group from here on; the root group never ends.
        return m_groups.size() > 1 ? Rtf::TTokenStep::SkipGroup : Rtf::TTokenStep::Continue;
    }

    Rtf::TTokenStep next()
    {
        if (m_spend > kMaxSpend)
            m_unsure = true;
        return m_unsure ? Rtf::TTokenStep::Stop : Rtf::TTokenStep::Continue;
    }

    // The bytes of the run's font read in its code page, as the reader decodes them.
    const TRunTable* currentTable()
    {
        const TGroup& g = m_groups.back();
        if (m_cacheValid && m_cacheFont == g.font && m_cacheDefaultFont == m_defaultFont &&
            m_cacheVersion == m_fonts.version() && m_cacheCodePage == m_documentCodePage)
            return m_cacheTable;
        m_cacheValid = true;
        m_cacheFont = g.font;
        m_cacheDefaultFont = m_defaultFont;
        m_cacheVersion = m_fonts.version();
        m_cacheCodePage = m_documentCodePage;
        const int number = m_fonts.contains(g.font) ? g.font : m_defaultFont;
        const Rtf::TFont* font = m_fonts.find(number);
        const bool symbol = font && font->symbol;
        const Rtf::CodePages::TByteTable* bytes = Rtf::CodePages::singleByteTable(
            symbol ? QByteArray() : m_fonts.codecOf(number, m_documentCodePage));
        m_cacheTable = bytes ? &runTable(*bytes, symbol, m_folded) : nullptr;
        return m_cacheTable;
    }

    void append(char16_t c)
    {
        if ((c < 0x20 && c != u'\t') || c == 0xFFFC)
            return;  // dropped by the reader too
        const TGroup& g = m_groups.back();
        if (g.dest != TDest::Text || g.hidden)
            return;
        m_out.push_back(m_folded ? QChar(c).toCaseFolded().unicode() : c);
        ++m_spend;
    }

    QByteArrayView m_in;
    std::u16string& m_out;
    bool m_folded;
    std::vector<TGroup> m_groups;
    Rtf::TFontTable m_fonts;
    int m_defaultFont = 0;
    int m_documentCodePage = 1252;
    int m_skipChars = 0;
    qint64 m_spend = 0;
    bool m_unsure = false;
    bool m_cacheValid = false;
    int m_cacheFont = 0;
    int m_cacheDefaultFont = 0;
    int m_cacheVersion = 0;
    int m_cacheCodePage = 0;
    const TRunTable* m_cacheTable = nullptr;
};

// Whether a field's rich text may hold the text; `folded` is a buffer reused across fields.
bool rtfMayContain(QByteArrayView rtf, const TSearchMatcher& matcher, std::u16string& folded)
{
    folded.clear();
    TTextPass pass(rtf, folded, true);
    return !pass.run() || matcher.indexInFolded(folded) >= 0;
}

// Whether the bytes hold \uN (any leading zeros) or \u-N for the code unit.
bool holdsUnicodeEscape(const char* data, size_t size, char16_t unit)
{
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, 'u', size - size_t(p - data)))); ++p) {
        const qsizetype at = p - data;
        if (at < 1 || data[at - 1] != '\\')
            continue;
        qsizetype j = at + 1;
        // A negative number stands for the code unit 65536 above it.
        const bool negative = j + 1 < qsizetype(size) && data[j] == '-' && isDigit(data[j + 1]);
        if (negative)
            ++j;
        qint64 value = 0;
        const qsizetype digits = j;
        while (j < qsizetype(size) && isDigit(data[j]) && value < 1000000)
            value = value * 10 + (data[j++] - '0');
        if (j == digits)
            continue;
        if ((negative ? 65536 - value : value) == unit)
            return true;
    }
    return false;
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
    // \uN; the letters u and U were ruled out above, so only escapes are left.
    return holdsUnicodeEscape(data, size, char16_t(lower)) || holdsUnicodeEscape(data, size, char16_t(upper));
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
    // The file read as loading reads it: whatever loading would show is looked at,
    // and a file that loading finds damaged is left to it and its repair path.
    const CodePage1252::TByteLines lines(bytes);
    int bodyLine = 0;
    if (locateXmlBody(lines, QStringLiteral("FolivoCategory"), bodyLine) != RESULT_LOADSAVEOKAY)
        return true;
    TCategoryRecord record;
    if (readCategoryLines(lines, bodyLine, record) != RESULT_LOADSAVEOKAY)
        return true;
    if (record.empty)
        return false;
    if (matcher.matches(record.name))
        return true;
    for (const TCategoryPage& page : record.pages) {
        if (matcher.matches(page.name) || pageMayContain(page, matcher))
            return true;
    }
    return false;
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

namespace {

// The file's version and size, as one look at the file gives them.
struct TFileStamp
{
    TFileVersion version;
    qint64 size = -1;

    bool operator==(const TFileStamp&) const = default;
};

TFileStamp stampOf(const QString& fileName)
{
    TFileStamp stamp;
    stamp.version = getFileVersion(fileName);
    if (stamp.version.known())
        stamp.size = QFileInfo(fileName).size();
    return stamp;
}

// The scan of a file, with the stamp of the very file whose bytes were read.
TScanResult scanFile(const QString& fileName, const TSearchMatcher& matcher, TFileStamp* stamp)
{
    QFile file(fileName);
    if (!file.exists())
        return TScanResult::PossibleHit;
    if (!storageContext().openForReading(file))
        return TScanResult::Unreadable;
    if (stamp) {
        stamp->version = getDescriptorVersion(file.handle());
        stamp->size = file.size();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TScanResult::Unreadable;
    return SearchScan::categoryBytesMayContain(bytes, matcher) ? TScanResult::PossibleHit : TScanResult::NoHit;
}

}  // namespace

TScanResult checkCategoryForSearchWord(const QString& fileName, const TSearchMatcher& matcher)
{
    return scanFile(fileName, matcher, nullptr);
}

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
        TFileStamp stamp;
        const TScanResult result = scanFile(m_files[index], matcher, &stamp);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            TEntry& entry = m_entries[size_t(index)];
            entry.done = true;
            entry.result = result;
            entry.version = stamp.version;
            entry.size = stamp.size;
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
    // Any save puts another file under the name: a file of the same size written
    // within the same moment still counts as changed.
    const TFileStamp now = stampOf(m_files[index]);
    if (!entry.done || !entry.version.known() || now != TFileStamp{entry.version, entry.size})
        return checkCategoryForSearchWord(m_files[index], m_matcher);
    return entry.result;
}

#pragma once

// The one RTF tokenizer: braces, control words with their parameters, control
// symbols, \'hh escapes, \bin data, \* marks and runs of text or picture hex
// digits. The RTF reader that fills documents and the search's text pass that
// only collects text both read through it, so they cut the bytes into the
// same tokens and agree on which groups are never shown.

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <limits>
#include <span>
#include <string_view>

namespace Rtf {

// What the handler wants after a control word.
enum class TTokenStep {
    Continue,
    SkipGroup,  // pass over the rest of the word's group; its closing brace is still handed over
    Stop,       // nothing more of the input is wanted
};

namespace Tokens {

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
inline constexpr THexTable kHex;

inline int hexValue(char c)
{
    const int v = kHex.value[static_cast<unsigned char>(c)];
    return v >= 0 ? v : -1;
}

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A control word is cut after this many letters; the rest reads as text.
constexpr qsizetype kMaxWordLetters = 32;

// \* destinations whose content is read; any other \* group is skipped whole.
bool isKnownStarDestination(QByteArrayView word);
// Destinations whose content is never shown, even without the \* mark.
bool isSkippedDestination(QByteArrayView word);
// The character a control word stands for (\tab, \emdash, ...), or 0.
char16_t specialCharacter(QByteArrayView word);

// The same lists, for a caller that builds a lookup of its own.
struct TSpecialCharacter
{
    std::string_view word;
    char16_t character;
};
std::span<const std::string_view> skippedDestinations();
std::span<const TSpecialCharacter> specialCharacters();

// Bytes that end a run of text.
inline constexpr std::array<bool, 256> kRunEnds = []() {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'{', '}', '\\', '\r', '\n', '\0'})
        t[c] = true;
    return t;
}();

// Bytes that matter to the group structure.
inline constexpr std::array<bool, 256> kStructure = []() {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'{', '}', '\\'})
        t[c] = true;
    return t;
}();

struct TWord
{
    QByteArrayView word;
    bool hasParameter = false;
    int value = 0;
    qsizetype end = 0;  // just past the word, its parameter and the blank that ends it
};

// The control word whose backslash is at `at` (a letter follows it).
inline TWord readWord(const char* data, qsizetype size, qsizetype at)
{
    qsizetype j = at + 1;
    while (j < size && isLetter(data[j]) && j - at <= kMaxWordLetters)
        ++j;
    TWord w;
    w.word = QByteArrayView(data + at + 1, j - at - 1);
    bool negative = false;
    qint64 parameter = 0;
    if (j < size && data[j] == '-' && j + 1 < size && isDigit(data[j + 1])) {
        negative = true;
        ++j;
    }
    while (j < size && isDigit(data[j])) {
        w.hasParameter = true;
        if (parameter < qint64(std::numeric_limits<int>::max()))
            parameter = parameter * 10 + (data[j] - '0');
        ++j;
    }
    if (j < size && data[j] == ' ')
        ++j;
    parameter = qMin(parameter, qint64(std::numeric_limits<int>::max()));
    w.value = int(negative ? -parameter : parameter);
    w.end = j;
    return w;
}

// Bytes of \binN data after a word that ends at `at`: they are no tokens.
inline qsizetype binaryCount(const TWord& w, qsizetype at, qsizetype size)
{
    if (w.word == QByteArrayView("bin") && w.hasParameter && w.value > 0)
        return qMin<qsizetype>(w.value, size - at);
    return 0;
}

// From inside a group to just past the brace that closes it (or the end),
// by the same tokens as the full pass: escaped braces and \bin data do not count.
inline qsizetype closingBrace(const char* data, qsizetype size, qsizetype i)
{
    int depth = 1;
    while (i < size) {
        while (i < size && !kStructure[static_cast<unsigned char>(data[i])])
            ++i;
        if (i >= size)
            break;
        const char c = data[i];
        if (c == '}') {
            if (--depth == 0)
                return i;
            ++i;
        } else if (c == '{') {
            ++depth;
            ++i;
        } else if (i + 1 >= size) {
            return size;
        } else if (isLetter(data[i + 1])) {
            const TWord w = readWord(data, size, i);
            i = w.end + binaryCount(w, w.end, size);
        } else {
            i += 2;
        }
    }
    return size;
}

}  // namespace Tokens

// Hands the tokens of `in` to the handler, which provides:
//   bool takesPictureHex()                   runs of hex digits are picture data now
//   void pictureHex(const char* begin, const char* end)   such a run, blanks included
//   void openGroup(qsizetype offset), void closeGroup(qsizetype offset)   at the brace
//   TTokenStep controlWord(QByteArrayView word, bool hasParameter, int value, qsizetype wordStart)
//   void binaryData(QByteArrayView data)     the bytes after \binN (N > 0)
//   void hexByte(int value)                  \'hh
//   void unknownStarDestination()            \* before a word not known as such
//   void controlSymbol(char symbol)          \ and any other byte
//   void text(const char* bytes, qsizetype count)   bytes other than braces, backslash, CR, LF and NUL
template <class THandler>
void tokenize(QByteArrayView in, THandler& handler)
{
    using namespace Tokens;
    const qsizetype size = in.size();
    const char* data = in.data();
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (handler.takesPictureHex()) {
            if (hexValue(c) >= 0) {
                // Picture data is most of a file with pictures: a whole run of hex digits at once.
                qsizetype end = i;
                while (end < size && kHex.value[static_cast<unsigned char>(data[end])] != -1)
                    ++end;
                handler.pictureHex(data + i, data + end);
                i = end;
                continue;
            }
            if (!kRunEnds[static_cast<unsigned char>(c)]) {
                handler.text(data + i, 1);
                ++i;
                continue;
            }
        } else if (!kRunEnds[static_cast<unsigned char>(c)]) {
            qsizetype end = i + 1;
            while (end < size && !kRunEnds[static_cast<unsigned char>(data[end])])
                ++end;
            handler.text(data + i, end - i);
            i = end;
            continue;
        }
        if (c == '{') {
            handler.openGroup(i);
            ++i;
        } else if (c == '}') {
            handler.closeGroup(i);
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= size)
                break;
            const char next = data[i + 1];
            if (isLetter(next)) {
                const TWord w = readWord(data, size, i);
                const TTokenStep step = handler.controlWord(w.word, w.hasParameter, w.value, i);
                i = w.end;
                if (step == TTokenStep::Stop)
                    return;
                if (const qsizetype count = binaryCount(w, i, size)) {
                    if (step == TTokenStep::Continue)
                        handler.binaryData(QByteArrayView(data + i, count));
                    i += count;
                }
                if (step == TTokenStep::SkipGroup) {
                    i = closingBrace(data, size, i);
                    if (i < size) {
                        handler.closeGroup(i);
                        ++i;
                    }
                }
            } else if (next == '\'') {
                const int high = i + 2 < size ? hexValue(data[i + 2]) : -1;
                const int low = i + 3 < size ? hexValue(data[i + 3]) : -1;
                if (high >= 0 && low >= 0) {
                    handler.hexByte(high * 16 + low);
                    i += 4;
                } else {
                    i += high >= 0 ? 3 : 2;  // truncated escape: dropped
                }
            } else if (next == '*') {
                // The group is an optional destination; unknown ones are skipped at the next word.
                i += 2;
                qsizetype j = i;
                while (j < size && (data[j] == ' ' || data[j] == '\r' || data[j] == '\n'))
                    ++j;
                if (j + 1 < size && data[j] == '\\' && isLetter(data[j + 1])) {
                    qsizetype k = j + 1;
                    while (k < size && isLetter(data[k]) && k - j <= kMaxWordLetters)
                        ++k;
                    if (!isKnownStarDestination(QByteArrayView(data + j + 1, k - j - 1)))
                        handler.unknownStarDestination();
                }
            } else {
                handler.controlSymbol(next);
                i += 2;
            }
        } else {
            ++i;  // line ends and NUL bytes are no text
        }
    }
}

}  // namespace Rtf

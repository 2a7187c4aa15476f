// The RTF tokenizer: braces, control words with their parameters, control
// symbols, \'hh escapes, \bin data and runs of picture hex digits, handed to the
// reader's group and control-word handling.

#include "RtfReading.h"

#include <limits>

namespace Rtf::Reading {
namespace {

// Value of a hex digit, -1 for any other byte, -2 for the blanks and line
// breaks that may stand between the digits of picture data.
struct THexTable
{
    // Indexed by the byte as unsigned char, so each of the 256 byte values has an entry.
    signed char value[256];
    // value() zero-fills the array before the loops overwrite each entry, so kHex can be built at
    // compile time.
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
        // These blanks let one picture run cross line breaks: the run in run() stops only at -1.
        value[int(' ')] = value[int('\r')] = value[int('\n')] = value[int('\t')] = -2;
    }
};
constexpr THexTable kHex;

int hexValue(char c)
{
    // Blanks (-2) come back as -1 here, so only the picture loop, which reads kHex directly,
    // accepts them between digits.
    const int v = kHex.value[static_cast<unsigned char>(c)];
    return v >= 0 ? v : -1;
}

bool isLetter(char c)
{
    // ASCII letters only, whatever the locale.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// \* destinations whose content this reader knows what to do with.
bool isKnownStarDestination(const QByteArray& word)
{
    // Exact, case-sensitive match on the word after \*; any other word makes run() skip the group.
    for (const char* known : {"pn", "shppict", "fldinst", "fldrslt", "listtext", "pntext", "nesttableprops",
                              "annotation", "footnote"}) {
        if (word == known)
            return true;
    }
    return false;
}

}  // namespace

void TReader::run()
{
    const qsizetype size = m_in.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = m_in[i];
        // A run starts only at a real hex digit; blanks before it go through the ordinary branches
        // below.
        if (m_picture && state().destination == TDestination::Picture && hexValue(c) >= 0) {
            // Picture data is most of a file with pictures: take a whole run of hex digits at once.
            TPicture& p = *m_picture;
            const auto* in = reinterpret_cast<const unsigned char*>(m_in.constData());
            qsizetype end = i;
            // Takes digits and blanks alike and stops at the first byte mapped to -1, such as a
            // backslash or a brace.
            while (end < size && kHex.value[in[end]] != -1)
                ++end;
            const qsizetype start = p.data.size();
            // Room for half the run plus one byte covers what it can add, even with a nibble
            // pending; for example, 7 digits make room for 4 bytes. Past the limit the data is
            // dropped and the rest of the picture is only skipped.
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
                    // The nibble is kept in the picture between runs, so a byte whose digits are
                    // split by a control word or a group still pairs up.
                    if (p.pendingNibble) {
                        *out++ = char(p.nibble * 16 + value);
                        p.pendingNibble = false;
                    } else {
                        p.nibble = char(value);
                        p.pendingNibble = true;
                    }
                }
                // Shrinks to the bytes really written, since blanks and an unpaired last digit add
                // none.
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
            // A lone backslash at the very end ends the input.
            if (i + 1 >= size)
                break;
            const char next = m_in[i + 1];
            if (isLetter(next)) {
                const qsizetype wordStart = i;
                qsizetype j = i + 1;
                // Names are capped at 32 letters; letters past the cap are not part of the word.
                while (j < size && isLetter(m_in[j]) && j - i <= 32)
                    ++j;
                const QByteArray word = m_in.mid(i + 1, j - i - 1);
                bool hasParameter = false;
                bool negative = false;
                qint64 parameter = 0;
                // A minus counts only when a digit follows it.
                if (j < size && m_in[j] == '-' && j + 1 < size && isDigit(m_in[j + 1])) {
                    negative = true;
                    ++j;
                }
                while (j < size && isDigit(m_in[j])) {
                    hasParameter = true;
                    // Accumulation stops once the value reaches INT_MAX, so a long digit run
                    // cannot overflow the 64-bit sum. Later digits are still consumed.
                    if (parameter < qint64(std::numeric_limits<int>::max()))
                        parameter = parameter * 10 + (m_in[j] - '0');
                    ++j;
                }
                // One space is the word's delimiter and belongs to it: "\fs24 " is the word fs
                // with parameter 24 and nothing left over.
                if (j < size && m_in[j] == ' ')
                    ++j;
                // Clamped into int range, so an oversized parameter gives INT_MAX, or -INT_MAX
                // with a minus.
                parameter = qMin(parameter, qint64(std::numeric_limits<int>::max()));
                const int value = int(negative ? -parameter : parameter);
                i = j;
                // Called before the \bin handling, so the picture check below sees any state
                // change this word makes.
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
                    // For example, \' with a hex digit followed by a non-hex byte skips the
                    // backslash, the quote and the digit; with no digit it skips two bytes.
                    i += high >= 0 ? 3 : 2;  // truncated escape: drop it
                }
            } else if (next == '*') {
                // The group is an optional destination; unknown ones are skipped at the next word.
                i += 2;
                // Looks past blanks at the next control word without consuming it, so the next
                // pass reads that word normally.
                qsizetype j = i;
                while (j < size && (m_in[j] == ' ' || m_in[j] == '\r' || m_in[j] == '\n'))
                    ++j;
                if (j + 1 < size && m_in[j] == '\\' && isLetter(m_in[j + 1])) {
                    qsizetype k = j + 1;
                    while (k < size && isLetter(m_in[k]) && k - j <= 32)
                        ++k;
                    if (!isKnownStarDestination(m_in.mid(j + 1, k - j - 1))) {
                        // Bytes collected so far are handed on before the destination changes, so
                        // they keep the destination they came in.
                        flushBytes();
                        state().destination = TDestination::Skip;
                    }
                }
            } else {
                // Any other byte after the backslash, including a backslash or a brace, is a
                // control symbol two bytes long.
                controlSymbol(next);
                i += 2;
            }
        } else if (c == '\r' || c == '\n' || c == '\0') {
            // Line breaks and NUL carry no text in RTF and are dropped.
            ++i;
        } else {
            textByte(c);
            ++i;
        }
    }
    // Also reached when a trailing backslash ended the loop early.
    finish();
}

}  // namespace Rtf::Reading

/*
 * Converts between QString and the single-byte code page, and splits text into lines. Decoding
 * turns every byte into one UTF-16 unit and uses the 32-entry table only for bytes 0x80..0x9F.
 * Encoding reverses this with a range test and a linear search of the same table. TByteLines finds
 * the line spans of a byte array once, so a caller decodes only the lines it asks for.
 */
#include "CodePage1252.h"

#include <cstring>

namespace {

// 0x80..0x9F; 0 marks the five positions the code page leaves undefined.
constexpr char16_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Entry i of the table stands for byte 0x80 + i, so the search returns 0x80 + i. Any unit found
// nowhere, lone surrogates included, becomes '?'.
char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The five undefined positions keep the C1 control of their value.
    if (c >= 0x80 && c <= 0x9F && kHighControlRange[c - 0x80] == 0)
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRange[i] == c && c != 0)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

namespace CodePage1252 {

QString decode(const QByteArray& bytes)
{
    return decode(QByteArrayView(bytes));
}

QString decode(QByteArrayView bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F) {
            // Undefined positions map to the C1 control of the same value, as Windows does.
            c = kHighControlRange[b - 0x80] ? kHighControlRange[b - 0x80] : char16_t(b);
        }
        out[i] = QChar(c);
    }
    return text;
}

QByteArray encode(const QString& text)
{
    // Encoding never gives more bytes than UTF-16 units. A surrogate pair takes two units but
    // gives one '?', so "a" plus one pair is 3 units and 2 bytes, and the truncate below drops the
    // unused byte.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes[n++] = '?';
            ++i;
            continue;
        }
        bytes[n++] = encodeChar(c.unicode());
    }
    bytes.truncate(n);
    return bytes;
}

// For example, "a\r\nb\n\nc" gives "a", "b", "", "c", while "a\n" gives only "a".
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // The LF of a CR LF pair is skipped here, so the pair ends one line instead of two.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinLines(const QStringList& lines)
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    // Only an upper bound, since characters that become '?' as a pair take fewer bytes than
    // counted.
    bytes.reserve(total);
    for (const QString& l : lines) {
        bytes += encode(l);
        bytes += "\r\n";
    }
    return bytes;
}

TByteLines::TByteLines(const QByteArray& bytes) : m_bytes(bytes)
{
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    // Capacity guesses of one line per 40 bytes; they only save reallocations.
    m_starts.reserve(size_t(size / 40 + 1));
    m_ends.reserve(size_t(size / 40 + 1));
    m_nexts.reserve(size_t(size / 40 + 1));
    // Line ends are found with memchr, which takes many bytes at a step.
    auto find = [data, size](char c, qsizetype from) {
        const void* found = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return found ? qsizetype(static_cast<const char*>(found) - data) : size;
    };
    qsizetype start = 0;
    // cr and lf hold the next position of each character, or size when there is none, so each byte
    // is searched at most once. For "ab\r\ncd\nx" the spans come out as 0..2 next 4, 4..6 next 7,
    // and 7..8 next 8.
    qsizetype cr = find('\r', 0);
    qsizetype lf = find('\n', 0);
    while (true) {
        const qsizetype end = qMin(cr, lf);
        if (end >= size)
            break;
        qsizetype next = end + 1;
        if (end == cr) {
            // When a CR is the last byte, lf is size, which equals end + 1. The lf < size test
            // keeps that from counting as a CR LF pair.
            if (lf == end + 1 && lf < size) {
                next = end + 2;
                lf = find('\n', next);
            }
            cr = find('\r', next);
        } else {
            lf = find('\n', next);
        }
        m_starts.push_back(start);
        m_ends.push_back(end);
        m_nexts.push_back(next);
        start = next;
    }
    // A final line without a line end still counts, with its next equal to its end.
    if (start < size) {
        m_starts.push_back(start);
        m_ends.push_back(size);
        m_nexts.push_back(size);
    }
}

QByteArrayView TByteLines::view(int line) const
{
    // Out-of-range lines give an empty view, so text() returns an empty string. start, next and
    // endsWithCrLf make no such check.
    if (line < 0 || line >= count())
        return QByteArrayView();
    return QByteArrayView(m_bytes.constData() + m_starts[size_t(line)], m_ends[size_t(line)] - m_starts[size_t(line)]);
}

}  // namespace CodePage1252

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Every data file is stored in the Windows single-byte code page 1252 with
// CR LF line ends, so that a database folder moves between systems unchanged.
namespace CodePage1252 {

QString decode(const QByteArray& bytes);
QString decode(QByteArrayView bytes);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString& text);

// Splits at CR LF, at a lone CR and at a lone LF alike. A line end at the very
// end of the text does not start another (empty) line.
QStringList splitLines(const QString& text);

// Each line followed by CR LF, encoded.
QByteArray joinLines(const QStringList& lines);

// Lines of a file kept as spans of its bytes: nothing is decoded until a line is asked for.
class TByteLines
{
public:
    TByteLines() = default;
    explicit TByteLines(const QByteArray& bytes);

    int count() const { return int(m_starts.size()); }
    QByteArrayView view(int line) const;
    QString text(int line) const { return decode(view(line)); }
    // Offset of the line's first byte, and just past its line end.
    qsizetype start(int line) const { return m_starts[size_t(line)]; }
    qsizetype next(int line) const { return m_nexts[size_t(line)]; }
    // True when the line ends with CR LF (the only line end of two bytes).
    bool endsWithCrLf(int line) const { return m_nexts[size_t(line)] - m_ends[size_t(line)] == 2; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
    std::vector<qsizetype> m_ends;   // before the line end
    std::vector<qsizetype> m_nexts;  // after the line end
};

}  // namespace CodePage1252

#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

// The line format shared by every data file: one value per line,
//   <tag>   = "value" </tag>
// read by position after a structure line found by searching.

// Longest value that reads back: 255 characters after the opening sequence
// must include the closing one.
constexpr int kMaxXmlValueLength = 252;

// Optionally signed decimal digits and nothing else, within 32 bits.
bool parseDecimalInteger(QStringView text, qint32& value);

QString getXmlValueAsString(const QString& line, const QString& defaultValue);
qint32 getXmlValueAsInteger(const QString& line, qint32 defaultValue, qint32 minimum, qint32 maximum);
bool getXmlValueAsBoolean(const QString& line, bool defaultValue);
QString getXmlTagName(const QString& line);

// A whole line equal to text ignoring case (leading blanks count), else the first
// line containing text case-sensitively, else -1.
int findLineIndex(const QStringList& lines, const QString& text);
// Whole-line, case-insensitive match only; from is the first index searched.
int findStructureLine(const QStringList& lines, const QString& line, int from = 0);

// A value as writers put it into a line: cut to what the format can hold and
// to before anything that would end it early, so a file never breaks.
QString sanitizeXmlValue(const QString& value);
QString xmlBoolText(bool value);
// head + the value as writers store it + "\" </" + tag + ">"; head carries the
// indentation, the tag, the padding and the opening sequence.
QString xmlValueLine(const char* head, const QString& value, const char* tag);

namespace CodePage1252 {
class TByteLines;
}

// findLineIndex over the lines of a file's bytes (ASCII text to find).
int findByteLineIndex(const CodePage1252::TByteLines& lines, QByteArrayView text);

// Loads the file as loadXmlFile does, keeping its bytes; bodyLine is the first
// line after the root start tag. lines, when given, receives the file split
// into lines, so a reader need not split it again.
TInternalLoadSaveState loadXmlBytes(const QString& fileName, const QString& rootTag, int retryDelayMs,
                                    QByteArray& bytes, int& bodyLine, double* timestamp = nullptr,
                                    CodePage1252::TByteLines* lines = nullptr, TFileVersion* version = nullptr);

// The two halves of loadXmlBytes: the bytes read (with the retries and the
// check for a file being replaced), then the body found in their lines.
TInternalLoadSaveState readXmlBytes(const QString& fileName, int retryDelayMs, QByteArray& bytes,
                                    double* timestamp = nullptr, TFileVersion* version = nullptr);
TInternalLoadSaveState locateXmlBody(const CodePage1252::TByteLines& lines, const QString& rootTag, int& bodyLine);

// Loads the file and removes everything up to and including the root start tag.
// timestamp receives the modification time of the file that was read (-1 when none was).
TInternalLoadSaveState loadXmlFile(const QString& fileName, const QString& rootTag, int retryDelayMs,
                                   QStringList& lines, double* timestamp = nullptr);

// The repair dialog for the states 3 to 5. True when the damaged file was set
// aside and the caller is to recreate it with default contents.
bool repairDamagedFile(const QString& fullFileName, const QString& shortFileName, const QString& description,
                       TInternalLoadSaveState state, const QString& kindWord);

QString damagedFileMessage(const QString& fullFileName);
QString lockedFileMessage(const QString& fullFileName);

// Reads lines by position; a position beyond the list gives "" and marks the
// read as failed, which the file loaders turn into RESULT_ERRORPARSE.
class TLineReader
{
public:
    explicit TLineReader(const QStringList& lines) : m_lines(lines) {}
    QString at(int index)
    {
        if (index < 0 || index >= m_lines.size()) {
            m_failed = true;
            return QString();
        }
        return m_lines[index];
    }
    bool failed() const { return m_failed; }
    void resetFailure() { m_failed = false; }

private:
    const QStringList& m_lines;
    bool m_failed = false;
};

/*
 * Reads values from single lines of a line-per-element XML-like format, where a value sits between
 * `= "` and `" <`, and writes such lines back. Loading reads a file's bytes, retrying once after a
 * pause when the file is missing, unreadable or shorter than three lines. It then splits the bytes
 * with CodePage1252::TByteLines and finds the body below the root tag's opening line.
 * repairDamagedFile shows a damaged file to the user and either renames it aside for recreation or
 * exits through the storage context, except for plugins.
 */
#include "XMLHelperLibrary.h"

#include "CodePage1252.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// sanitizeXmlValue cuts a value at this sequence so that a written value cannot end early when
// read back.
const QString kClosing = QStringLiteral("\" <");
// The closing sequence must begin within 255 characters after the opening; a longer value reads as
// empty.
constexpr int kValueWindow = 255;

// Position of the first three-character sequence, or -1; faster than a general
// search for the short fixed sequences of this format.
qsizetype findSequence(QStringView text, char16_t a, char16_t b, char16_t c)
{
    // For text shorter than three characters, last is 0 or less and the loop never runs.
    const qsizetype last = text.size() - 2;
    const QChar* data = text.data();
    for (qsizetype i = 0; i < last; ++i) {
        if (data[i].unicode() == a && data[i + 1].unicode() == b && data[i + 2].unicode() == c)
            return i;
    }
    return -1;
}

qsizetype findOpening(QStringView line)
{
    return findSequence(line, u'=', u' ', u'"');
}

// The text between the first opening sequence and the closing sequence within
// the window; empty when the closing sequence is not within it.
QString valueText(const QString& line)
{
    const qsizetype open = findOpening(line);
    if (open < 0)
        return QString();
    // mid clamps the length at the end of the line, so short lines need no check.
    const QStringView window = QStringView(line).mid(open + 3, kValueWindow);
    const qsizetype close = findSequence(window, u'"', u' ', u'<');
    if (close < 0)
        return QString();
    return window.left(close).toString();
}

}  // namespace

QString getXmlValueAsString(const QString& line, const QString& defaultValue)
{
    // A missing opening gives the default; an opening without a closing within the window gives an
    // empty string.
    if (findOpening(line) < 0)
        return defaultValue;
    return valueText(line);
}

// Accepts an optional sign followed only by digits, with no spaces. The magnitude is accumulated
// in 64 bits and the loop stops once it passes 2^31. As a result, "-2147483648" is accepted while
// "2147483648" fails the final range check.
bool parseDecimalInteger(QStringView text, qint32& value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
        if (result > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result < std::numeric_limits<qint32>::min() || result > std::numeric_limits<qint32>::max())
        return false;
    value = static_cast<qint32>(result);
    return true;
}

qint32 getXmlValueAsInteger(const QString& line, qint32 defaultValue, qint32 minimum, qint32 maximum)
{
    qint32 value = 0;
    // A missing or non-numeric value gives the default, and a number out of range is clamped.
    // Example: "25" with maximum 10 returns 10.
    if (!parseDecimalInteger(valueText(line), value))
        return defaultValue;
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

bool getXmlValueAsBoolean(const QString& line, bool defaultValue)
{
    const QString text = valueText(line);
    // Only the exact upper-case words count; "true" gives the default.
    if (text == QLatin1String("TRUE"))
        return true;
    if (text == QLatin1String("FALSE"))
        return false;
    return defaultValue;
}

QString getXmlTagName(const QString& line)
{
    if (findOpening(line) < 0)
        return QString();
    // The tag runs from the first '<' in the line to the next '>' within the window. Example:
    // `<Title>= "x" </Title>` gives "Title".
    const qsizetype less = line.indexOf(u'<');
    if (less < 0)
        return QString();
    const QString window = line.mid(less + 1, kValueWindow);
    const qsizetype greater = window.indexOf(u'>');
    if (greater < 0)
        return QString();
    return window.left(greater);
}

int findLineIndex(const QStringList& lines, const QString& text)
{
    // A whole-line, case-insensitive match is preferred over the first line that merely contains
    // the text, case-sensitively.
    const int whole = findStructureLine(lines, text);
    if (whole >= 0)
        return whole;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

int findStructureLine(const QStringList& lines, const QString& line, int from)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        const QString& candidate = lines[i];
        // The size test rules out lines of a different length before the comparison.
        if (candidate.size() == line.size() && candidate.compare(line, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString sanitizeXmlValue(const QString& value)
{
    QString clean = value;
    // Line ends become spaces so the value stays on one line. The value is then cut at the closing
    // sequence and capped at kMaxXmlValueLength.
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const qsizetype close = clean.indexOf(kClosing);
    if (close >= 0)
        clean.truncate(close);
    if (clean.size() > kMaxXmlValueLength)
        clean.truncate(kMaxXmlValueLength);
    return clean;
}

QString xmlBoolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString xmlValueLine(const char* head, const QString& value, const char* tag)
{
    // Example: the value "a\" <b" is cut to "a", so with tag Title the line ends `a" </Title>`.
    return QLatin1String(head) + sanitizeXmlValue(value) + QStringLiteral("\" </") + QLatin1String(tag) + u'>';
}

namespace {

enum class TReadResult { Read, Missing, Unreadable };

TReadResult readBytes(const QString& fileName, QByteArray& bytes, double* timestamp, TFileVersion* version = nullptr)
{
    bytes.clear();
    // Missing is kept apart from unreadable so the caller can return different states.
    if (!QFileInfo::exists(fileName))
        return TReadResult::Missing;
    QFile file(fileName);
    if (!storageContext().openForReading(file))
        return TReadResult::Unreadable;
    // The time of the file that was read, not of one renamed onto its name since.
    if (timestamp)
        *timestamp = getDescriptorTimestamp(file.handle());
    if (version)
        *version = getDescriptorVersion(file.handle());
    bytes = file.readAll();
    // A read error after a successful open also counts as unreadable.
    return file.error() == QFileDevice::NoError ? TReadResult::Read : TReadResult::Unreadable;
}

// Without splitting the whole file: three line ends, or text after the second.
bool hasThreeLines(const QByteArray& bytes)
{
    // A CRLF pair counts as one line end. For example, "a\r\nb\r\nc" is true at the second end
    // because text follows it, while "a\nb\n" is false.
    int ends = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        if (++ends == 3)
            return true;
        if (ends == 2 && i + 1 < size)
            return true;
    }
    return false;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

}  // namespace

int findByteLineIndex(const CodePage1252::TByteLines& lines, QByteArrayView text)
{
    // Same two-pass order as findLineIndex, on bytes: first a whole-line case-insensitive match,
    // then a case-sensitive substring.
    for (int i = 0; i < lines.count(); ++i) {
        if (equalsIgnoringCase(lines.view(i), text))
            return i;
    }
    for (int i = 0; i < lines.count(); ++i) {
        if (lines.view(i).indexOf(text) >= 0)
            return i;
    }
    return -1;
}

namespace {

TInternalLoadSaveState readXmlBytesTimed(const QString& fileName, int retryDelayMs, QByteArray& bytes,
                                         double& readTime, TFileVersion* version)
{
    // Only a failed second read turns into an error state: Missing becomes NOTEXISTS and
    // Unreadable becomes LOCKED.
    TReadResult read = readBytes(fileName, bytes, &readTime, version);
    if (read != TReadResult::Read) {
        sleepWithBusyCursor(retryDelayMs);
        read = readBytes(fileName, bytes, &readTime, version);
        if (read == TReadResult::Missing)
            return RESULT_ERRORNOTEXISTS;
        if (read == TReadResult::Unreadable)
            return RESULT_ERRORLOCKED;
    }
    // Fewer than three lines: the file may be being replaced right now; look once more.
    if (!hasThreeLines(bytes)) {
        sleepWithBusyCursor(retryDelayMs);
        // If the file vanished on this retry, bytes are left empty and the result is ERROREMPTY,
        // not NOTEXISTS.
        read = readBytes(fileName, bytes, &readTime, version);
        if (read == TReadResult::Unreadable)
            return RESULT_ERRORLOCKED;
        if (!hasThreeLines(bytes))
            return RESULT_ERROREMPTY;
    }
    return RESULT_LOADSAVEOKAY;
}

}  // namespace

TInternalLoadSaveState locateXmlBody(const CodePage1252::TByteLines& lines, const QString& rootTag, int& bodyLine)
{
    bodyLine = 0;
    const QByteArray tag = CodePage1252::encode(rootTag);
    // Both the opening and closing root lines must exist with the closing after the opening; the
    // body starts on the line after the opening.
    const int start = findByteLineIndex(lines, QByteArray('<' + tag + '>'));
    const int end = findByteLineIndex(lines, QByteArray("</" + tag + '>'));
    if (start < 0 || end < 0 || end <= start)
        return RESULT_ERRORINDEX;
    bodyLine = start + 1;
    return RESULT_LOADSAVEOKAY;
}

TInternalLoadSaveState readXmlBytes(const QString& fileName, int retryDelayMs, QByteArray& bytes, double* timestamp,
                                    TFileVersion* version)
{
    // Stays -1 when no read opened the file.
    double readTime = -1;
    const TInternalLoadSaveState state = readXmlBytesTimed(fileName, retryDelayMs, bytes, readTime, version);
    if (timestamp)
        *timestamp = readTime;
    return state;
}

TInternalLoadSaveState loadXmlBytes(const QString& fileName, const QString& rootTag, int retryDelayMs,
                                    QByteArray& bytes, int& bodyLine, double* timestamp,
                                    CodePage1252::TByteLines* lines, TFileVersion* version)
{
    bodyLine = 0;
    const TInternalLoadSaveState state = readXmlBytes(fileName, retryDelayMs, bytes, timestamp, version);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    CodePage1252::TByteLines split(bytes);
    const TInternalLoadSaveState located = locateXmlBody(split, rootTag, bodyLine);
    // The split lines are handed over only when the body was found.
    if (located == RESULT_LOADSAVEOKAY && lines)
        *lines = std::move(split);
    return located;
}

TInternalLoadSaveState loadXmlFile(const QString& fileName, const QString& rootTag, int retryDelayMs,
                                   QStringList& lines, double* timestamp)
{
    lines.clear();
    QByteArray bytes;
    int bodyLine = 0;
    const TInternalLoadSaveState state = loadXmlBytes(fileName, rootTag, retryDelayMs, bytes, bodyLine, timestamp);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    // The bytes are split a second time because no lines pointer was passed above. The closing
    // root line and anything after it are included in the result.
    const CodePage1252::TByteLines byteLines(bytes);
    lines.reserve(byteLines.count() - bodyLine);
    for (int i = bodyLine; i < byteLines.count(); ++i)
        lines.append(byteLines.text(i));
    return RESULT_LOADSAVEOKAY;
}

QString damagedFileMessage(const QString& fullFileName)
{
    return formatText(QStringLiteral("Load Error! File damaged:\r\n%s\r\n\r\nMaybe there is a file system problem. You "
                                     "can try to reload the file, get a backup or inspect the file with a text editor "
                                     "to recover some of the data."),
                      {fullFileName});
}

QString lockedFileMessage(const QString& fullFileName)
{
    return formatText(QStringLiteral("Load Error! File %s is in use and locked. Close the program that uses the file "
                                     "and try again. Folivo exists now."),
                      {fullFileName});
}

namespace {

QString reasonForState(TInternalLoadSaveState state)
{
    switch (state) {
    // Any other state gives an empty reason.
    case RESULT_ERRORINDEX: return QStringLiteral("XML tag not found");
    case RESULT_ERRORPARSE: return QStringLiteral("XML parsing error");
    case RESULT_ERROREMPTY: return QStringLiteral("The file is empty or to short");
    default: return QString();
    }
}

}  // namespace

bool repairDamagedFile(const QString& fullFileName, const QString& shortFileName, const QString& description,
                       TInternalLoadSaveState state, const QString& kindWord)
{
    TStorageContext& context = storageContext();
    TUserTalk& talk = context.talk();
    talk.showError(damagedFileMessage(fullFileName));
    talk.showInformation(formatText(description, {shortFileName, reasonForState(state)}));
    const bool repair = talk.askYesNo(
        formatText(QStringLiteral("Do you want to repair the file \"%s\" automatically? The file will be recreated "
                                  "with standard values. The old file will be renamed.\r\n\r\nRepair now?"),
                   {shortFileName}));
    const QString folder = withTrailingSeparator(QFileInfo(fullFileName).absolutePath());
    if (repair) {
        // The "ERROR" result or a failed rename ends the program through emergencyExit.
        const QString setAside = getTempFileName(folder, kindWord);
        if (setAside == QLatin1String("ERROR") || !context.renameFile(fullFileName, setAside)) {
            context.emergencyExit();
            return false;
        }
        talk.showInformation(formatText(QStringLiteral("The old file has been renamed to:\r\n%s\r\nin this "
                                                       "folder:\r\n%s\r\n\r\nYou can delete the file if the repair "
                                                       "was successfully."),
                                        {QFileInfo(setAside).fileName(), folder}));
        return true;
    }
    if (talk.askYesNo(QStringLiteral("Do you want to open the folder with the damaged file in the file explorer?")))
        context.showInFileManager(fullFileName);
    // After the user declines the repair, the program ends unless the file kind is "Plugins";
    // either way the result is false.
    if (kindWord != QLatin1String("Plugins"))
        context.emergencyExit();
    return false;
}

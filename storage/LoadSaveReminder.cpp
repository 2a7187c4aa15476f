/*
 * Converts the appointment list to and from ReminderData.xml and manages the heap texts that each
 * appointment carries. TReminderText owns one NUL-terminated UTF-16 copy per text.
 * parseReminderData locates the data-set block, takes its stride from the first block, and reads
 * 21 value lines per record, refusing numbers that do not fit their fields. reminderDataLines
 * writes the same layout with enum and priority words and one-line texts. Load and save wrap these
 * around loadXmlFile and replaceFileWithOneRetry. Helpers convert between QDateTime and the
 * platform's day-count date-time value.
 */
#include "LoadSaveReminder.h"

#include "CodePage1252.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "XMLHelperLibrary.h"

#include <QTime>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

qsizetype TReminderText::size() const
{
    // Scans to the terminating NUL on every call, so the cost grows with the text; a null pointer
    // counts as empty.
    return m_text ? qsizetype(std::char_traits<char16_t>::length(m_text)) : 0;
}

void TReminderText::assign(QStringView text)
{
    // The buffer is NUL-terminated, so a NUL inside the text ends it here already.
    qsizetype length = text.indexOf(QChar(u'\0'));
    if (length < 0)
        length = text.size();
    char16_t* copy = nullptr;
    // An empty text keeps no buffer at all, so isEmpty and utf16 see a null pointer.
    if (length > 0) {
        copy = static_cast<char16_t*>(std::malloc(size_t(length + 1) * sizeof(char16_t)));
        // Thrown before release, so the old text stays intact when the copy cannot be made.
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, text.utf16(), size_t(length) * sizeof(char16_t));
        copy[length] = 0;
    }
    // Copied before the old buffer goes, in case the text was a view of it.
    release();
    m_text = copy;
}

void TReminderText::release()
{
    std::free(m_text);
    m_text = nullptr;
}

namespace {

const QString kDataSetsStart = QStringLiteral("<ReminderDataSets>");
const QString kDataSetEnd = QStringLiteral("</DataSet>");
const QString kRootEnd = QStringLiteral("</FolivoReminderData>");

// Values of one data set, counted from the line after its opening line.
constexpr int kValuesPerRecord = 21;

// A plain signed decimal within [minimum, maximum].
bool parseNumber(const QString& text, qint64 minimum, qint64 maximum, qint64& value)
{
    // The text is read as a 32-bit integer first, so bounds wider than qint32 cannot be reached;
    // value is set only after a successful parse.
    qint32 parsed = 0;
    if (!parseDecimalInteger(text, parsed))
        return false;
    value = parsed;
    return value >= minimum && value <= maximum;
}

// A value that does not fit its field is refused rather than wrapped into a
// different one.
template <typename T>
bool readNumber(const QString& line, T& field)
{
    qint64 value = 0;
    // A month of "300" is refused, because uint8_t ends at 255, and so is "-1"; the field keeps
    // its old value.
    if (!parseNumber(line, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
        return false;
    field = static_cast<T>(value);
    return true;
}

QString priorityFromWord(const QString& word)
{
    // Accepts both the file's upper-case words and the display words, and stores the display word,
    // which reminderPriorityWord maps back; anything else becomes "Normal".
    if (word == QLatin1String("HIGH") || word == QLatin1String("High"))
        return QStringLiteral("High");
    if (word == QLatin1String("LOW") || word == QLatin1String("Low"))
        return QStringLiteral("Low");
    return QStringLiteral("Normal");
}

TReminderAlarmType alarmTypeFromWord(const QString& word)
{
    if (word == QLatin1String("POPUP"))
        return TReminderAlarmType::POPUP;
    if (word == QLatin1String("BRISKO"))
        return TReminderAlarmType::BRISKO;
    if (word == QLatin1String("MYOWN"))
        return TReminderAlarmType::MYOWN;
    // Unknown words fall back here, as the timing and term readers fall back to ATDATE and NONE,
    // so only the numeric values can fail a record.
    return TReminderAlarmType::OFF;
}

TReminderAlarmTiming alarmTimingFromWord(const QString& word)
{
    if (word == QLatin1String("BEFORE"))
        return TReminderAlarmTiming::BEFORE;
    if (word == QLatin1String("BOTH"))
        return TReminderAlarmTiming::BOTH;
    return TReminderAlarmTiming::ATDATE;
}

TReminderRepetitionTerm repetitionTermFromWord(const QString& word)
{
    if (word == QLatin1String("DAILY"))
        return TReminderRepetitionTerm::DAILY;
    if (word == QLatin1String("WEEKLY"))
        return TReminderRepetitionTerm::WEEKLY;
    if (word == QLatin1String("MONTHLY"))
        return TReminderRepetitionTerm::MONTHLY;
    if (word == QLatin1String("YEARLY"))
        return TReminderRepetitionTerm::YEARLY;
    return TReminderRepetitionTerm::NONE;
}

// value(k) is the k-th value line of the data set (0 = year).
bool readRecord(const QStringList& lines, qsizetype firstValue, TReminderDataRecord& record)
{
    // The caller has checked that all 21 values exist, so lines is indexed here without further
    // bounds checks.
    auto value = [&](int k) -> const QString& { return lines[firstValue + k]; };
    if (!readNumber(value(0), record.reminderYear) || !readNumber(value(1), record.reminderMonth) ||
        !readNumber(value(2), record.reminderDay) || !readNumber(value(3), record.reminderHour) ||
        !readNumber(value(4), record.reminderMinute))
        return false;
    // Texts take their whole line as it stands, the counterpart of storableText on the writing
    // side.
    record.reminderSubject = value(5);
    record.reminderLocation = value(6);
    record.reminderPriority = priorityFromWord(value(7));
    record.reminderAlarmType = alarmTypeFromWord(value(8));
    if (!readNumber(value(9), record.reminderAlarmBeforeDays) ||
        !readNumber(value(10), record.reminderAlarmBeforeHours) ||
        !readNumber(value(11), record.reminderAlarmBeforeMins))
        return false;
    record.reminderAlarmRepeat = alarmTimingFromWord(value(12));
    record.reminderCategory = value(13);
    record.reminderPage = value(14);
    record.reminderField = value(15);
    record.reminderRepetitionTerm = repetitionTermFromWord(value(16));
    record.reminderRepetitionDetail = value(17);
    if (!readNumber(value(18), record.reminderBirthYear))
        return false;
    record.reminderFree1 = value(19);
    record.reminderFree2 = value(20);
    // Not stored in the file, so each loaded appointment starts as not yet alarmed.
    record.reminderHasBeenReminded = TReminderState::NOTALARMED;
    return true;
}

// Texts stand raw on their lines. Besides what the line format cannot hold, a
// text that reads as the data-set end line would shift every later record, so
// it gets a trailing blank.
// Texts stand alone on their lines: any length and any character the code page
// holds, but no line break, and never the line that ends a record.
QString storableText(const TReminderText& text)
{
    // "a\r\nb" becomes "a  b"; "</dataset>" in any letter case becomes "</dataset> ", so it no
    // longer matches the end line.
    QString clean = text.toString();
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    if (clean.compare(kDataSetEnd, Qt::CaseInsensitive) == 0)
        clean += u' ';
    return clean;
}

}  // namespace

QString reminderPriorityWord(const TReminderText& priority)
{
    // Matches only the display words, case-sensitively; anything else, including an empty text, is
    // written as NORMAL.
    if (priority == QStringView(u"High"))
        return QStringLiteral("HIGH");
    if (priority == QStringView(u"Low"))
        return QStringLiteral("LOW");
    return QStringLiteral("NORMAL");
}

QString reminderAlarmTypeWord(TReminderAlarmType type)
{
    // A value without its own word is written as the fallback word, which the matching reader
    // turns back into the same fallback value.
    switch (type) {
    case TReminderAlarmType::POPUP: return QStringLiteral("POPUP");
    case TReminderAlarmType::BRISKO: return QStringLiteral("BRISKO");
    case TReminderAlarmType::MYOWN: return QStringLiteral("MYOWN");
    default: return QStringLiteral("OFF");
    }
}

QString reminderAlarmTimingWord(TReminderAlarmTiming timing)
{
    switch (timing) {
    case TReminderAlarmTiming::BEFORE: return QStringLiteral("BEFORE");
    case TReminderAlarmTiming::BOTH: return QStringLiteral("BOTH");
    default: return QStringLiteral("ATDATE");
    }
}

QString reminderRepetitionTermWord(TReminderRepetitionTerm term)
{
    switch (term) {
    case TReminderRepetitionTerm::DAILY: return QStringLiteral("DAILY");
    case TReminderRepetitionTerm::WEEKLY: return QStringLiteral("WEEKLY");
    case TReminderRepetitionTerm::MONTHLY: return QStringLiteral("MONTHLY");
    case TReminderRepetitionTerm::YEARLY: return QStringLiteral("YEARLY");
    default: return QStringLiteral("NONE");
    }
}

TInternalLoadSaveState parseReminderData(const QStringList& lines, ReminderRecords& records)
{
    records.clear();
    qint64 count = 0;
    if (lines.isEmpty() || !parseNumber(lines[0], std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max(), count))
        return RESULT_ERRORINDEX;
    // A negative position is treated as the line not being found.
    const qint64 setsStart = findStructureLine(lines, kDataSetsStart);
    const qint64 rootEnd = findStructureLine(lines, kRootEnd);
    const qint64 firstSetEnd = findStructureLine(lines, kDataSetEnd);
    // The stride comes from the first block, so blocks of another constant length still read.
    const qint64 stride = firstSetEnd - setsStart;
    if (stride <= 0 || count <= 0 || rootEnd < 0) {
        // A count of 0 with the closing root line present gives OK and no records; a positive
        // count without any data-set end gives RESULT_ERROREMPTY; a root end line at position 0 or
        // missing overrides both with RESULT_ERRORINDEX.
        TInternalLoadSaveState state = RESULT_LOADSAVEOKAY;
        if (count > 0)
            state = RESULT_ERROREMPTY;
        if (rootEnd <= 0)
            state = RESULT_ERRORINDEX;
        return state;
    }
    // Without the data-set start line the positions would be read from nowhere.
    if (setsStart < 0)
        return RESULT_ERRORINDEX;
    // A data set holds its opening line, its values and its end line. Shorter
    // blocks would read each line into many records.
    if (stride < kValuesPerRecord + 2)
        return RESULT_ERRORPARSE;
    // Records are appended one by one, so a count far beyond the file costs nothing.
    for (qint64 i = 0; i < count; ++i) {
        const qint64 firstValue = setsStart + i * stride + 2;
        // Makes sure the record's last value, at firstValue + 20, exists before readRecord indexes
        // the lines.
        if (firstValue + kValuesPerRecord - 1 >= lines.size())
            return RESULT_ERRORPARSE;
        TReminderDataRecord record;
        if (!readRecord(lines, qsizetype(firstValue), record))
            return RESULT_ERRORPARSE;
        records.push_back(std::move(record));
    }
    return RESULT_LOADSAVEOKAY;
}

QStringList reminderDataLines(const ReminderRecords& records)
{
    QStringList lines;
    // Twenty-three lines per record, plus six header lines and two closing lines.
    lines.reserve(qsizetype(records.size()) * 23 + 8);
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << QStringLiteral("<FolivoReminderData>")
          << QStringLiteral("<ReminderDataRows>") << QString::number(records.size())
          << QStringLiteral("</ReminderDataRows>") << kDataSetsStart;
    // Ids start at 1; the reader ignores them and goes only by position.
    int id = 0;
    for (const TReminderDataRecord& record : records) {
        // The order here must match readRecord's value indices 0 to 20; a new field means changing
        // both sides and kValuesPerRecord together.
        lines << QStringLiteral("<DataSet id= \"%1\" >").arg(++id) << QString::number(record.reminderYear)
              << QString::number(record.reminderMonth) << QString::number(record.reminderDay)
              << QString::number(record.reminderHour) << QString::number(record.reminderMinute)
              << storableText(record.reminderSubject) << storableText(record.reminderLocation)
              << reminderPriorityWord(record.reminderPriority) << reminderAlarmTypeWord(record.reminderAlarmType)
              << QString::number(record.reminderAlarmBeforeDays) << QString::number(record.reminderAlarmBeforeHours)
              << QString::number(record.reminderAlarmBeforeMins)
              << reminderAlarmTimingWord(record.reminderAlarmRepeat) << storableText(record.reminderCategory)
              << storableText(record.reminderPage) << storableText(record.reminderField)
              << reminderRepetitionTermWord(record.reminderRepetitionTerm)
              << storableText(record.reminderRepetitionDetail) << QString::number(record.reminderBirthYear)
              << storableText(record.reminderFree1) << storableText(record.reminderFree2) << kDataSetEnd;
    }
    lines << QStringLiteral("</ReminderDataSets>") << kRootEnd;
    return lines;
}

TInternalLoadSaveState readReminderDataFile(const QString& fileName, int retryDelayMs, ReminderRecords& records,
                                            double* timestamp)
{
    // Cleared here as well, so a failed load leaves an empty list even though parseReminderData is
    // never reached.
    records.clear();
    QStringList lines;
    const TInternalLoadSaveState state =
        loadXmlFile(fileName, QStringLiteral("ReminderDataRows"), retryDelayMs, lines, timestamp);
    if (state != RESULT_LOADSAVEOKAY)
        return state;
    return parseReminderData(lines, records);
}

bool saveReminderDataFile(const ReminderRecords& records, const QString& fileName, bool noWait, double* timestamp)
{
    const QByteArray bytes = CodePage1252::joinLines(reminderDataLines(records));
    return replaceFileWithOneRetry(fileName, bytes, noWait, 10000, timestamp);
}

QString makersWebAddress()
{
    // Built from the host name in the settings on each call.
    return QStringLiteral("https://") + FolivoSettings::webHost() + u'/';
}

ReminderRecords createDefaultReminderData(const QDateTime& now)
{
    const QDate today = now.date();
    // Both example appointments point at the same placeholder category, page and field.
    auto linkedRecord = [](TReminderDataRecord& record) {
        record.reminderCategory = QStringLiteral("Category");
        record.reminderPage = QStringLiteral("Page");
        record.reminderField = QStringLiteral("Field");
    };

    TReminderDataRecord backup;
    // QDate::addDays carries over month and year ends, so the backup reminder is always seven
    // calendar days ahead.
    const QDate inAWeek = today.addDays(7);
    backup.reminderYear = inAWeek.year();
    backup.reminderMonth = uint8_t(inAWeek.month());
    backup.reminderDay = uint8_t(inAWeek.day());
    backup.reminderHour = 23;
    backup.reminderMinute = 0;
    backup.reminderSubject =
        QStringLiteral("Make Backup! (With F9). This is an example date. You can change it if you want.");
    backup.reminderPriority = QStringLiteral("Normal");
    linkedRecord(backup);
    backup.reminderRepetitionTerm = TReminderRepetitionTerm::WEEKLY;
    backup.reminderFree1 = QStringLiteral("Free1");
    backup.reminderFree2 = QStringLiteral("Free2");

    // Today's day in the next year even when that is a 29 February: the date
    // is repaired where it is used.
    TReminderDataRecord update;
    // Due at 23:30, an hour after... no: due at 23:30 on the same month and day one year ahead,
    // repeating yearly with a popup alarm at high priority.
    update.reminderYear = today.year() + 1;
    update.reminderMonth = uint8_t(today.month());
    update.reminderDay = uint8_t(today.day());
    update.reminderHour = 23;
    update.reminderMinute = 30;
    update.reminderSubject = QStringLiteral("Check if there maybe is a Folivo update! ") + makersWebAddress();
    update.reminderLocation = makersWebAddress();
    update.reminderPriority = QStringLiteral("High");
    update.reminderAlarmType = TReminderAlarmType::POPUP;
    linkedRecord(update);
    update.reminderRepetitionTerm = TReminderRepetitionTerm::YEARLY;
    update.reminderFree1 = QStringLiteral("Free1x");
    update.reminderFree2 = QStringLiteral("Free2x");

    ReminderRecords records;
    records.push_back(std::move(backup));
    records.push_back(std::move(update));
    return records;
}

QString reminderDataFileDescription()
{
    return QStringLiteral("File \"%s\" containts your reminder appointments!\r\n\r\nThis error has been found:\r\n%s");
}

namespace {
// The platform's day zero as a Julian day, computed once; day numbers are plain differences from
// it.
const qint64 kJulianDayOfDayZero = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 kMsecsPerDay = 86400000;
}  // namespace

qint32 platformDayNumber(const QDate& date)
{
    // The day after day zero gives 1, the day before gives -1.
    return qint32(date.toJulianDay() - kJulianDayOfDayZero);
}

QDate dateFromPlatformDayNumber(qint32 dayNumber)
{
    return QDate::fromJulianDay(qint64(dayNumber) + kJulianDayOfDayZero);
}

double platformDateTimeFromQDateTime(const QDateTime& dateTime)
{
    // An invalid input gives 0, which is day zero at midnight.
    if (!dateTime.isValid())
        return 0;
    const QDateTime local = dateTime.toLocalTime();
    const qint32 day = platformDayNumber(local.date());
    // 06:00 gives 21600000 / 86400000 = 0.25, so day 2 at 06:00 becomes 2.25.
    const double fraction = double(local.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Before day zero the fraction still counts forward from midnight, so it is
    // carried as the absolute value: -1.25 is 29 December 1899, 06:00.
    return day >= 0 ? day + fraction : day - fraction;
}

QDateTime qDateTimeFromPlatformDateTime(double value)
{
    // Non-finite values and values more than three million days either side give an invalid
    // QDateTime; the bound also keeps the day within qint32.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime();
    // trunc moves toward zero, which matches the sign-and-magnitude layout: -1.25 gives day -1 and
    // a quarter of a day.
    qint64 day = qint64(std::trunc(value));
    qint64 msecs = std::llround(std::fabs(value - double(day)) * double(kMsecsPerDay));
    // Rounding can reach a whole day: 2.9999999999 rounds to 86400000 ms and becomes 00:00 of day
    // 3.
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        ++day;
    }
    return QDateTime(dateFromPlatformDayNumber(qint32(day)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

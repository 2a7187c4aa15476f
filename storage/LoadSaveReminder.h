#pragma once

#include "FileOperations.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// One appointment and the file that holds the list, ReminderData.xml.

enum class TReminderAlarmType : uint8_t { OFF = 0, POPUP = 1, BRISKO = 2, MYOWN = 3 };
enum class TReminderAlarmTiming : uint8_t { ATDATE = 0, BEFORE = 1, BOTH = 2 };
enum class TReminderRepetitionTerm : uint8_t { NONE = 0, DAILY = 1, WEEKLY = 2, MONTHLY = 3, YEARLY = 4 };
enum class TReminderState : uint8_t { NOTALARMED = 0, WARNED = 1, ALARMED = 2 };

// A text slot of the record: one pointer to an owned, NUL-terminated UTF-16
// buffer on the C heap (null while empty), copied deeply. A pointer rather
// than a fixed array keeps a record near 100 bytes, so the whole list stays
// cheap to scan every few seconds; the program and its dialog library share
// the process's C heap, so a record filled by one side is released safely by
// the other, and neither keeps a pointer into the other's record.
class TReminderText
{
public:
    TReminderText() = default;
    explicit TReminderText(const QString& text) { assign(QStringView(text)); }
    TReminderText(const TReminderText& other) { assign(other.view()); }
    TReminderText(TReminderText&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    ~TReminderText() { release(); }

    TReminderText& operator=(const TReminderText& other)
    {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    TReminderText& operator=(TReminderText&& other) noexcept
    {
        if (this != &other) {
            release();
            m_text = other.m_text;
            other.m_text = nullptr;
        }
        return *this;
    }
    TReminderText& operator=(const QString& text)
    {
        assign(QStringView(text));
        return *this;
    }

    // Never null; "" while empty.
    const char16_t* utf16() const { return m_text ? m_text : u""; }
    qsizetype size() const;
    bool isEmpty() const { return !m_text || m_text[0] == 0; }
    QStringView view() const { return QStringView(utf16(), size()); }
    QString toString() const { return view().toString(); }

    bool operator==(const TReminderText& other) const { return view() == other.view(); }
    bool operator==(QStringView other) const { return view() == other; }

private:
    void assign(QStringView text);
    void release();

    char16_t* m_text = nullptr;
};

// Crosses the boundary to the dialog library by reference: the field order and
// the widths are fixed, and a change here is a change of that interface.
struct TReminderDataRecord
{
    qint32 reminderYear = 0;  // 0 or less: an empty slot
    uint8_t reminderMonth = 0;
    uint8_t reminderDay = 0;
    uint8_t reminderHour = 0;
    uint8_t reminderMinute = 0;
    TReminderText reminderSubject;
    TReminderText reminderLocation;
    TReminderText reminderPriority;  // display word "Low", "Normal" or "High"
    TReminderAlarmType reminderAlarmType = TReminderAlarmType::OFF;
    uint8_t reminderAlarmBeforeDays = 0;
    uint8_t reminderAlarmBeforeHours = 0;
    uint8_t reminderAlarmBeforeMins = 0;
    TReminderAlarmTiming reminderAlarmRepeat = TReminderAlarmTiming::ATDATE;
    TReminderText reminderCategory;
    TReminderText reminderPage;
    TReminderText reminderField;
    TReminderRepetitionTerm reminderRepetitionTerm = TReminderRepetitionTerm::NONE;
    TReminderText reminderRepetitionDetail;
    qint16 reminderBirthYear = 0;
    TReminderText reminderFree1;
    TReminderText reminderFree2;
    TReminderState reminderHasBeenReminded = TReminderState::NOTALARMED;  // never written to the file

    bool operator==(const TReminderDataRecord&) const = default;
};

static_assert(std::is_standard_layout_v<TReminderText> && sizeof(TReminderText) == sizeof(void*));
static_assert(std::is_standard_layout_v<TReminderDataRecord>);
static_assert(offsetof(TReminderDataRecord, reminderMonth) == 4 && offsetof(TReminderDataRecord, reminderMinute) == 7);
static_assert(sizeof(TReminderAlarmType) == 1 && sizeof(TReminderAlarmTiming) == 1 &&
              sizeof(TReminderRepetitionTerm) == 1 && sizeof(TReminderState) == 1);

// Kept in ascending date order by the program; a file read keeps the file's order.
using ReminderRecords = std::vector<TReminderDataRecord>;

// File words of the enumerations and of the priority.
QString reminderPriorityWord(const TReminderText& priority);
QString reminderAlarmTypeWord(TReminderAlarmType type);
QString reminderAlarmTimingWord(TReminderAlarmTiming timing);
QString reminderRepetitionTermWord(TReminderRepetitionTerm term);

// Reads the lines that loadXmlFile leaves of ReminderData.xml (line 0 is the
// record count). The records are replaced; after a failure they hold only
// what was read before it.
TInternalLoadSaveState parseReminderData(const QStringList& lines, ReminderRecords& records);
QStringList reminderDataLines(const ReminderRecords& records);
// timestamp receives the time of the file that was read or written.
TInternalLoadSaveState readReminderDataFile(const QString& fileName, int retryDelayMs, ReminderRecords& records,
                                            double* timestamp = nullptr);
// True when the file was written. A failed first attempt is repeated once,
// after a 10 s wait unless noWait is set.
bool saveReminderDataFile(const ReminderRecords& records, const QString& fileName, bool noWait,
                          double* timestamp = nullptr);

// The two example appointments of a new database, dated from now.
ReminderRecords createDefaultReminderData(const QDateTime& now);
QString makersWebAddress();

QString reminderDataFileDescription();

// The platform's date-time value: days since 1899-12-30, the time of day as
// the fraction (its absolute value before that day). Local time.
double platformDateTimeFromQDateTime(const QDateTime& dateTime);
QDateTime qDateTimeFromPlatformDateTime(double value);
qint32 platformDayNumber(const QDate& date);
QDate dateFromPlatformDayNumber(qint32 dayNumber);

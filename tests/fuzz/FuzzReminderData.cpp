// Feeds arbitrary bytes through the appointment file reader and checks that
// whatever it accepts is written so that it reads back the same, and that the
// occurrence rules terminate on every record it yields.

#include "CodePage1252.h"
#include "LoadSaveReminder.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "reminder/Occurrences.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

class TFuzzContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

// The lines a written file leaves after loadXmlFile: everything after "<ReminderDataRows>".
QStringList bodyOf(const QByteArray& bytes)
{
    return CodePage1252::splitLines(CodePage1252::decode(bytes)).mid(3);
}

void checkRoundTrip(const ReminderRecords& records)
{
    // The first write normalises what the format cannot hold; from then on
    // reading and writing change nothing.
    const QByteArray written = CodePage1252::joinLines(reminderDataLines(records));
    ReminderRecords reread;
    if (parseReminderData(bodyOf(written), reread) != RESULT_LOADSAVEOKAY || reread.size() != records.size())
        __builtin_trap();
    if (CodePage1252::joinLines(reminderDataLines(reread)) != written)
        __builtin_trap();
    for (size_t i = 0; i < records.size(); ++i) {
        const TReminderDataRecord& a = records[i];
        const TReminderDataRecord& b = reread[i];
        if (a.reminderYear != b.reminderYear || a.reminderMonth != b.reminderMonth || a.reminderDay != b.reminderDay ||
            a.reminderHour != b.reminderHour || a.reminderMinute != b.reminderMinute ||
            a.reminderAlarmType != b.reminderAlarmType || a.reminderAlarmBeforeDays != b.reminderAlarmBeforeDays ||
            a.reminderAlarmBeforeHours != b.reminderAlarmBeforeHours ||
            a.reminderAlarmBeforeMins != b.reminderAlarmBeforeMins || a.reminderAlarmRepeat != b.reminderAlarmRepeat ||
            a.reminderRepetitionTerm != b.reminderRepetitionTerm || a.reminderBirthYear != b.reminderBirthYear)
            __builtin_trap();
    }
}

// The advance runs from each record's own moment to a "now" up to about three
// years later, so that dates anywhere in the calendar are reached in bounded time.
void checkOccurrences(ReminderRecords records, const uint8_t* data, size_t size)
{
    const TMoment searchNow{45000, 600};
    if (const std::optional<TNextEvent> event = findNextReminderEvent(records, searchNow);
        event && (event->index < 0 || size_t(event->index) >= records.size()))
        __builtin_trap();
    const size_t checked = records.size() < 4 ? records.size() : 4;
    for (size_t i = 0; i < checked; ++i) {
        TReminderDataRecord record = records[i];
        repairDate(record);
        const TReminderDataRecord repaired = record;
        const uint32_t offset = size > i * 2 + 1 ? uint32_t(data[i * 2]) << 12 | uint32_t(data[i * 2 + 1]) << 4 : 0;
        const TMoment now = TMoment::fromTotalMinutes(appointmentMoment(record).totalMinutes() + offset);
        (void)warningMoment(record);
        const TAdvanceResult result = advanceRepetition(record, now);
        if (result.stalled) {
            if (result.steps != 0 || record.reminderYear != repaired.reminderYear ||
                record.reminderMonth != repaired.reminderMonth || record.reminderDay != repaired.reminderDay)
                __builtin_trap();
        } else if (!(appointmentMoment(record) > now) ||
                   !isValidReminderDate(record.reminderYear, record.reminderMonth, record.reminderDay)) {
            __builtin_trap();
        }
        (void)formatTimeText(record.reminderHour, record.reminderMinute);
        (void)anniversaryAge(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzContext context;
    static QTemporaryDir folder;
    setStorageContext(&context);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ReminderRecords records;
    if (parseReminderData(CodePage1252::splitLines(CodePage1252::decode(bytes)), records) == RESULT_LOADSAVEOKAY) {
        checkRoundTrip(records);
        checkOccurrences(records, data, size);
    }

    // The same bytes as a file, through the loader the program uses.
    const QString file = folder.filePath(QStringLiteral("ReminderData.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(bytes);
    out.close();
    ReminderRecords loaded;
    if (readReminderDataFile(file, 0, loaded) == RESULT_LOADSAVEOKAY)
        checkRoundTrip(loaded);
    return 0;
}

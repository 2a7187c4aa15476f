#pragma once

#include "LoadSaveReminder.h"
#include "RunState.h"
#include "reminder/Occurrences.h"
#include "reminder/ReminderMerge.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the appointment list needs of the parts that have a window: the
// reminder settings, the list grid, the preview strip and the reminder timer.
// A hook left empty does nothing.
struct TReminderHooks
{
    std::function<void()> loadReminderConfig;
    std::function<void()> saveReminderConfig;
    std::function<void()> refreshReminder;
    std::function<void()> RefreshPreviewDate;
    std::function<void()> clearReminderSelection;
    std::function<void()> spreadColumnsEvenly;
    // Selects a grid row (1-based, 0 is the header) and answers the grid's
    // current row afterwards. Empty: the row itself when it shows a record, else 0.
    std::function<int(int row)> selectReminderRow;
    // Selects the inserted row, focuses the grid and enables deleting when the
    // reminder panel and the main window are visible.
    std::function<void(int row)> showInsertedReminderRow;
    std::function<void()> startReminderTimer;
    std::function<void()> stopReminderTimer;
    // The date editor: the edited record, or one whose subject is "*Cancel*".
    std::function<TReminderDataRecord(bool newAppointment, const TReminderDataRecord& record)> GetDate;
    // The day selected in the calendar panel, when there is one.
    std::function<std::optional<QDate>()> selectedCalendarDate;
};

// The appointment list of the main program with its file, ReminderData.xml.
// The file is the only thing instances share: a changed file time means
// another instance wrote it, and its content wins over a change not yet saved.
class TReminders
{
public:
    using TClock = std::function<QDateTime()>;

    // clock gives "now"; the system clock when empty.
    TReminders(const QString& dataFolder, TRunState& state, TClock clock = {});

    void setHooks(TReminderHooks hooks) { m_hooks = std::move(hooks); }

    ReminderRecords& records() { return m_records; }
    const ReminderRecords& records() const { return m_records; }
    // Carries an edited or advanced record to insertDialogDateInReminder.
    TReminderDataRecord& DialogReminderRecord() { return m_dialogRecord; }
    // Grid row of the record being edited; -1 while a new one is inserted.
    int EditedReminderRow() const { return m_editedRow; }
    void setEditedReminderRow(int row) { m_editedRow = row; }
    // File time as last seen by this instance; -1 when the file was missing.
    double ReminderFileStamp() const { return m_fileStamp; }
    const std::optional<TNextEvent>& nextEvent() const { return m_nextEvent; }
    QString reminderDataFileName() const;

    void loadReminder();
    void loadReminderData();
    void createDefaultReminderData();
    void saveReminderData();
    void saveReminder();
    // True when another instance changed the file; the list has then been
    // read again, with this instance's unsaved changes applied to it.
    bool testForReminderChange();
    // index is 0-based into the records.
    void DeleteReminderDate(int index);
    void insertDialogDateInReminder();
    // The record at index (0-based), which was original before it changed in
    // place, becomes replacement at its place in the date order; not saved.
    void replaceReminderDate(int index, const TReminderDataRecord& original, const TReminderDataRecord& replacement);
    // Changes of this instance that are not in the file yet.
    const TReminderChanges& unsavedChanges() const { return m_changes; }
    void findNextReminderEvent();
    // A new appointment and a change of the one in EditedReminderRow, through the date editor.
    void openNewAppointment();
    void openAppointmentForEditing();
    // The record a new appointment starts from: the calendar's day when it lies
    // after today, else today, at 12:00, without alarm or repetition.
    TReminderDataRecord newAppointmentRecord() const;
    QDateTime now() const { return m_clock(); }
    const TClock& clock() const { return m_clock; }

private:
    void reportStuckRepetitions(const std::vector<int>& stuck);
    // The list just read gets the changes of this instance not yet saved; shown is the list before.
    void applyUnsavedChanges(const TReminderChanges& changes, const ReminderRecords& shown);
    void eraseRecord(int index);

    int loadRetryDelayMs() const;
    int selectReminderRow(int row);
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    QString m_dataFolder;
    TRunState& m_state;
    TClock m_clock;
    TReminderHooks m_hooks;
    ReminderRecords m_records;
    TReminderChanges m_changes;
    TReminderDataRecord m_dialogRecord;
    int m_editedRow = -1;
    double m_fileStamp = -1;
    std::optional<TNextEvent> m_nextEvent;
    // Appointments whose repetition problem has been shown in this run.
    ReminderRecords m_reportedStuck;
};

// What the user is told when an appointment they changed was changed or
// deleted in another window meanwhile, and theirs became one of its own.
QString appointmentKeptAsNewText(const TReminderDataRecord& record);

// The subject by which the date editor says it was cancelled.
inline QString cancelledDateSubject()
{
    return QStringLiteral("*Cancel*");
}

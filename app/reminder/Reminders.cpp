/*
 * Keeps the appointment list in memory and in step with its XML file, which other instances may
 * also write. Loading reads the file and handles a locked, missing or damaged file; saving writes
 * only while the dirty flag is set. Each edit is noted in m_changes as a pair of original and new
 * form. Before data is saved, testForReminderChange compares the file time with m_fileStamp, and
 * if another instance wrote the file it reads the file again and merges the unsaved changes on
 * top. After each change of the list the next due reminder is searched for, and the window is
 * reached only through hooks, where an empty hook is skipped.
 */
#include "reminder/Reminders.h"

#include "AppMessages.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "reminder/ReminderEvents.h"
#include "workspace/SaveFailurePolicy.h"

#include <algorithm>

namespace {

const QString kReminderDataFile = QStringLiteral("ReminderData.xml");

}  // namespace

// The date is shown in ISO form and the time as two zero-padded digits each, so hour 9 and minute
// 5 give "09:05".
QString appointmentKeptAsNewText(const TReminderDataRecord& record)
{
    const QDate day(record.reminderYear, record.reminderMonth, record.reminderDay);
    return QStringLiteral("An appointment you changed was changed or deleted in another Folivo window "
                          "meanwhile. Your version is kept as an appointment of its own:\r\n") +
           record.reminderSubject.toString() + QStringLiteral(" (") + day.toString(Qt::ISODate) +
           QStringLiteral(" %1:%2)").arg(record.reminderHour, 2, 10, QLatin1Char('0'))
               .arg(record.reminderMinute, 2, 10, QLatin1Char('0'));
}

// The folder gets a trailing separator so reminderDataFileName can append the file name directly.
TReminders::TReminders(const QString& dataFolder, TRunState& state, TClock clock)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

QString TReminders::reminderDataFileName() const
{
    return m_dataFolder + kReminderDataFile;
}

int TReminders::loadRetryDelayMs() const
{
    // On the very first start no other instance can be replacing the file.
    return m_state.firstStart ? 1 : 10000;
}

// The refresh hooks are skipped when the load left the run in emergency state, so nothing is drawn
// from a list that was not read.
void TReminders::loadReminder()
{
    call(m_hooks.loadReminderConfig);
    loadReminderData();
    if (m_state.emergency)
        return;
    call(m_hooks.refreshReminder);
    call(m_hooks.RefreshPreviewDate);
    call(m_hooks.clearReminderSelection);
}

void TReminders::loadReminderData()
{
    try {
        const QString file = reminderDataFileName();
        // m_records and m_fileStamp are filled by the read; the retry delay is 1 ms on the first
        // start and 10000 ms otherwise.
        const TInternalLoadSaveState state = readReminderDataFile(file, loadRetryDelayMs(), m_records, &m_fileStamp);
        switch (state) {
        case RESULT_LOADSAVEOKAY:
            break;
        // A locked file ends the run, and the return also skips the dirty reset and the next-event
        // search.
        case RESULT_ERRORLOCKED:
            AppMessages::showLoadErrorFileLocked(file);
            storageContext().emergencyExit();
            return;
        case RESULT_ERRORNOTEXISTS:
            createDefaultReminderData();
            break;
        case RESULT_ERRORINDEX:
        case RESULT_ERRORPARSE:
        case RESULT_ERROREMPTY:
            if (!repairDamagedFile(file, kReminderDataFile, reminderDataFileDescription(), state,
                                   QStringLiteral("ReminderData")))
                return;
            // The stamp goes back to -1, the value kept for a missing file, so the damaged file's
            // time is not treated as seen.
            m_fileStamp = -1;
            createDefaultReminderData();
            break;
        }
        m_state.dirty.reminderData = false;
        findNextReminderEvent();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("loadReminderData"));
    }
}

// The default list is marked dirty before saveReminder, because saveReminderData writes nothing
// while the flag is clear.
void TReminders::createDefaultReminderData()
{
    m_records = ::createDefaultReminderData(m_clock());
    call(m_hooks.refreshReminder);
    call(m_hooks.spreadColumnsEvenly);
    m_state.dirty.reminderData = true;
    saveReminder();
}

void TReminders::saveReminderData()
{
    if (!m_state.dirty.reminderData)
        return;
    const QString file = reminderDataFileName();
    // The list stays in memory and marked when the file cannot be written.
    saveWithFailurePolicy(m_state, file, m_state.dirty.reminderData, [&](bool noWait) {
        return saveReminderDataFile(m_records, file, noWait, &m_fileStamp);
    });
    // Changes are dropped only once the flag has come back clear. While the file is behind, they
    // stay recorded so a later merge can still apply them.
    if (!m_state.dirty.reminderData)
        m_changes.clear();
}

void TReminders::saveReminder()
{
    call(m_hooks.saveReminderConfig);
    // Another window's save is read first; this window's changes go on top of it.
    testForReminderChange();
    saveReminderData();
}

// If the file time equals m_fileStamp, nothing happens. Otherwise the unsaved changes and the list
// as shown are set aside, the file is read into m_records, and the changes are merged on top
// unless the load ended in emergency.
bool TReminders::testForReminderChange()
{
    if (getFileTimestamp(reminderDataFileName()) == m_fileStamp)
        return false;
    const TReminderChanges changes = std::move(m_changes);
    m_changes.clear();
    const ReminderRecords shown = m_records;
    loadReminder();
    if (!m_state.emergency)
        applyUnsavedChanges(changes, shown);
    return true;
}

void TReminders::applyUnsavedChanges(const TReminderChanges& changes, const ReminderRecords& shown)
{
    // The merge takes the list just read, the list as it was shown and this instance's changes.
    // Changes that could not be placed on their original come back in keptAsNew.
    TReminderMergeResult merged = mergeReminderChanges(std::move(m_records), shown, changes);
    m_records = std::move(merged.records);
    // The changes stay recorded as unsaved until a save clears them, and the list is dirty only if
    // there is something to write.
    m_changes = changes;
    if (!m_changes.empty())
        m_state.dirty.reminderData = true;
    call(m_hooks.refreshReminder);
    call(m_hooks.RefreshPreviewDate);
    findNextReminderEvent();
    for (const TReminderDataRecord& record : merged.keptAsNew)
        AppMessages::showInformation(appointmentKeptAsNewText(record));
}

// index must be a valid 0-based record index; DeleteReminderDate checks it. The change is noted
// with no new form, which marks it as a deletion.
void TReminders::eraseRecord(int index)
{
    noteReminderChange(m_changes, {m_records[size_t(index)], std::nullopt});
    m_records.erase(m_records.begin() + index);
    m_state.dirty.reminderData = true;
}

void TReminders::replaceReminderDate(int index, const TReminderDataRecord& original,
                                     const TReminderDataRecord& replacement)
{
    if (index < 0 || index >= int(m_records.size()))
        return;
    // The old record is removed first so that the insertion index is found among the other records
    // only.
    m_records.erase(m_records.begin() + index);
    m_records.insert(m_records.begin() + dateOrderInsertionIndex(m_records, replacement), replacement);
    noteReminderChange(m_changes, {original, replacement});
    m_state.dirty.reminderData = true;
    call(m_hooks.refreshReminder);
    findNextReminderEvent();
}

// Without the hook, a row counts only if it shows a record. With 3 records, row 2 gives 2, while
// row 0 or row 4 gives 0.
int TReminders::selectReminderRow(int row)
{
    if (m_hooks.selectReminderRow)
        return m_hooks.selectReminderRow(row);
    return row >= 1 && row <= int(m_records.size()) ? row : 0;
}

void TReminders::DeleteReminderDate(int index)
{
    try {
        // Any edit in progress is dropped, so a later insert cannot remove a row that has shifted
        // after the deletion.
        m_editedRow = -1;
        if (index >= 0 && index < int(m_records.size())) {
            eraseRecord(index);
            saveReminder();
            call(m_hooks.RefreshPreviewDate);
        }
        // The grid is refreshed even for an index out of range, so a stale selection is cleared.
        call(m_hooks.refreshReminder);
        call(m_hooks.spreadColumnsEvenly);
        call(m_hooks.clearReminderSelection);
        findNextReminderEvent();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("DeleteReminderDate"));
    }
}

void TReminders::insertDialogDateInReminder()
{
    try {
        // An edit is one change: the original and its new form go to the file
        // together, so no moment finds the appointment missing there.
        std::optional<TReminderDataRecord> original;
        // m_editedRow is a 1-based grid row. If the grid answers row 3, record index 2 is taken
        // out as the original. If it answers 0, nothing is removed and the dialog record goes in
        // as a new appointment.
        if (m_editedRow >= 0) {
            const int current = selectReminderRow(m_editedRow);
            m_editedRow = -1;
            if (current > 0 && current <= int(m_records.size())) {
                original = m_records[size_t(current - 1)];
                m_records.erase(m_records.begin() + (current - 1));
            }
        }
        // Before its equals: of two appointments at one minute the newer one is listed first.
        const int index = dateOrderInsertionIndex(m_records, m_dialogRecord);
        m_records.insert(m_records.begin() + index, m_dialogRecord);
        noteReminderChange(m_changes, {original, m_dialogRecord});
        m_state.dirty.reminderData = true;
        call(m_hooks.refreshReminder);
        if (m_hooks.showInsertedReminderRow)
            m_hooks.showInsertedReminderRow(index + 1);
        findNextReminderEvent();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("insertDialogDateInReminder"));
    }
}

void TReminders::findNextReminderEvent()
{
    std::vector<int> stuck;
    // stuck receives the indexes of records whose repetition the search could not advance, and the
    // timer starts only if a next event was found.
    m_nextEvent = ::findNextReminderEvent(m_records, momentFromDateTime(m_clock()), &stuck);
    reportStuckRepetitions(stuck);
    if (m_nextEvent)
        call(m_hooks.startReminderTimer);
}

void TReminders::reportStuckRepetitions(const std::vector<int>& stuck)
{
    // Once per appointment and run: the search comes back to it after every change.
    for (const int index : stuck) {
        const TReminderDataRecord& record = m_records[size_t(index)];
        // Records are compared by value, so an appointment that has been edited since counts as a
        // new one and is reported again.
        if (std::find(m_reportedStuck.begin(), m_reportedStuck.end(), record) != m_reportedStuck.end())
            continue;
        m_reportedStuck.push_back(record);
        AppMessages::showError(repetitionProblemText(record));
    }
}

TReminderDataRecord TReminders::newAppointmentRecord() const
{
    const QDate today = m_clock().date();
    QDate day = today;
    if (m_hooks.selectedCalendarDate) {
        const std::optional<QDate> selected = m_hooks.selectedCalendarDate();
        // The calendar day is used only if it is valid and later than today. With today the 10th,
        // a selected 8th or 10th gives today, and a selected 12th gives the 12th.
        if (selected && selected->isValid() && *selected > today)
            day = *selected;
    }
    TReminderDataRecord record;
    record.reminderYear = day.year();
    record.reminderMonth = uint8_t(day.month());
    record.reminderDay = uint8_t(day.day());
    record.reminderHour = 12;
    record.reminderMinute = 0;
    record.reminderSubject = QStringLiteral("...");
    record.reminderPriority = QStringLiteral("Normal");
    record.reminderCategory = QStringLiteral("Category");
    record.reminderPage = QStringLiteral("Page");
    record.reminderField = QStringLiteral("Field");
    record.reminderFree1 = QStringLiteral("Free1");
    record.reminderFree2 = QStringLiteral("Free2");
    return record;
}

void TReminders::openNewAppointment()
{
    try {
        call(m_hooks.stopReminderTimer);
        call(m_hooks.clearReminderSelection);
        // The file is checked first so the new appointment goes into a list that includes any
        // other instance's changes.
        testForReminderChange();
        if (!m_hooks.GetDate)
            return;
        const TReminderDataRecord result = m_hooks.GetDate(true, newAppointmentRecord());
        // A cancelled dialog returns here with the timer still stopped.
        if (result.reminderSubject == QStringView(cancelledDateSubject()))
            return;
        m_dialogRecord = result;
        // -1 makes insertDialogDateInReminder remove nothing.
        m_editedRow = -1;
        insertDialogDateInReminder();
        m_state.dirty.reminderData = true;
        saveReminder();
        call(m_hooks.RefreshPreviewDate);
        call(m_hooks.refreshReminder);
        call(m_hooks.spreadColumnsEvenly);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("openNewAppointment"));
    }
}

void TReminders::openAppointmentForEditing()
{
    try {
        call(m_hooks.stopReminderTimer);
        // m_editedRow is a 1-based grid row and is left set, so insertDialogDateInReminder removes
        // the original before inserting its edited form.
        const int index = m_editedRow - 1;
        if (index < 0 || index >= int(m_records.size()) || !m_hooks.GetDate)
            return;
        m_dialogRecord = m_records[size_t(index)];
        const TReminderDataRecord result = m_hooks.GetDate(false, m_dialogRecord);
        if (result.reminderSubject == QStringView(cancelledDateSubject()))
            return;
        m_dialogRecord = result;
        insertDialogDateInReminder();
        m_state.dirty.reminderData = true;
        saveReminder();
        call(m_hooks.refreshReminder);
        call(m_hooks.RefreshPreviewDate);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("openAppointmentForEditing"));
    }
}

#pragma once

#include "LoadSaveReminder.h"

#include <optional>
#include <vector>

// One change the user made to the appointment list and has not saved yet:
// a new appointment (no before), a deleted one (no after) or a changed one.
struct TReminderChange
{
    std::optional<TReminderDataRecord> before;
    std::optional<TReminderDataRecord> after;
};
using TReminderChanges = std::vector<TReminderChange>;

struct TReminderMergeResult
{
    ReminderRecords records;
    // Changed appointments whose original another window changed or deleted
    // meanwhile: they are in records as appointments of their own.
    ReminderRecords keptAsNew;
};

// The same appointment as the file stores it: everything but the alarm state,
// which is never written.
bool sameStoredAppointment(const TReminderDataRecord& a, const TReminderDataRecord& b);

// The list another window saved, with this window's unsaved changes applied
// to it in the order they were made. An appointment the user confirmed is
// never dropped: a change whose original is gone becomes a new appointment.
// Alarm states this window holds carry over to the same appointments.
TReminderMergeResult mergeReminderChanges(ReminderRecords theirs, const ReminderRecords& mine,
                                          const TReminderChanges& changes);

// Adds a change to the list of those not saved yet; a change of a record
// that is itself an unsaved change continues that one.
void noteReminderChange(TReminderChanges& changes, TReminderChange change);

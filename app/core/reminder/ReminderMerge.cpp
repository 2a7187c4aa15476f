/*
 * Applies this window's unsaved appointment changes on top of the list another window saved.
 * sameStoredAppointment is the identity test throughout: it ignores the alarm state, so a record
 * read back from the file still matches the one held in memory. noteReminderChange collects the
 * changes as they are made, and mergeReminderChanges replays them in that order.
 */
#include "reminder/ReminderMerge.h"

#include "reminder/ReminderEvents.h"

#include <algorithm>

bool sameStoredAppointment(const TReminderDataRecord& a, const TReminderDataRecord& b)
{
    TReminderDataRecord left = a;
    // Copying b's alarm state into a copy of a leaves the state out of the comparison without
    // naming the other fields.
    left.reminderHasBeenReminded = b.reminderHasBeenReminded;
    return left == b;
}

namespace {

ReminderRecords::iterator findStored(ReminderRecords& records, const TReminderDataRecord& record)
{
    return std::find_if(records.begin(), records.end(), [&record](const TReminderDataRecord& other) {
        return sameStoredAppointment(other, record);
    });
}

void insertInDateOrder(ReminderRecords& records, const TReminderDataRecord& record)
{
    records.insert(records.begin() + dateOrderInsertionIndex(records, record), record);
}

}  // namespace

TReminderMergeResult mergeReminderChanges(ReminderRecords theirs, const ReminderRecords& mine,
                                          const TReminderChanges& changes)
{
    TReminderMergeResult result;
    // The file never holds alarm states; without them an alarm already shown would ring again.
    ReminderRecords states = mine;
    for (TReminderDataRecord& record : theirs) {
        const auto held = findStored(states, record);
        if (held == states.end())
            continue;
        record.reminderHasBeenReminded = held->reminderHasBeenReminded;
        // Erasing the match pairs duplicates one to one, so two equal appointments each take one
        // held state. A record with no match keeps the state it came with.
        states.erase(held);
    }
    for (const TReminderChange& change : changes) {
        bool originalFound = false;
        if (change.before) {
            const auto original = findStored(theirs, *change.before);
            if (original != theirs.end()) {
                theirs.erase(original);
                originalFound = true;
            }
        }
        if (!change.after)
            continue;
        insertInDateOrder(theirs, *change.after);
        // A change is a removal plus an insertion at the date place. When the original is gone,
        // the edit still goes in and is reported; a deletion whose original is gone does nothing.
        if (change.before && !originalFound)
            result.keptAsNew.push_back(*change.after);
    }
    result.records = std::move(theirs);
    return result;
}

void noteReminderChange(TReminderChanges& changes, TReminderChange change)
{
    if (change.before) {
        // Newest first: the record the user now changes again is the result of the last change.
        for (auto earlier = changes.rbegin(); earlier != changes.rend(); ++earlier) {
            if (earlier->after && sameStoredAppointment(*earlier->after, *change.before)) {
                earlier->after = std::move(change.after);
                if (!earlier->before && !earlier->after)
                    changes.erase(std::next(earlier).base());
                return;
            }
        }
    }
    changes.push_back(std::move(change));
}

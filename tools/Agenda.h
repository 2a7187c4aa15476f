#pragma once

#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <QStringList>

// The coming events of a database's appointments, for scripts: what the
// reminder of a program left running would raise from now through a number
// of days, worked out on copies by the reminder timer's own functions with a
// clock that jumps from one event to the next. The file is never written.

// One line per event, sorted by time: "YYYY-MM-DD HH:MM<TAB>kind<TAB>subject".
// kind "date" for an occurrence (announced by its alarm or its repetition
// notice; a single appointment without an alarm at its date is listed all the
// same), "warning" for an advance warning, "missed" for an alarm before now
// that has not been raised (nothing has been raised right after a load). A
// repetition that cannot advance raises nothing; its message goes to problems.
QStringList agendaLines(const ReminderRecords& records, const TMoment& now, int days,
                        QStringList* problems = nullptr);

// fvtool agenda FOLDER [--now "YYYY-MM-DD HH:MM"] [--days N]; arguments are
// those after the command word. Prints to standard output; returns the exit code.
int runAgenda(const QStringList& arguments);

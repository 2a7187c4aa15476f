#pragma once

#include "LoadSaveReminder.h"
#include "reminder/Occurrences.h"

#include <QStringList>

// The coming events of a database's appointments, for scripts: what the
// reminder would raise from now through a number of days, worked out on
// copies with the program's own occurrence rules. The file is never written.

// One line per event, sorted by time: "YYYY-MM-DD HH:MM<TAB>kind<TAB>subject",
// kind "date" for an occurrence, "warning" for an advance warning and "missed"
// for an alarm before now that has not been raised (nothing has been raised
// right after a load). A repetition that cannot advance ends its appointment's
// list; its message goes to problems.
QStringList agendaLines(const ReminderRecords& records, const TMoment& now, int days,
                        QStringList* problems = nullptr);

// fvtool agenda FOLDER [--now "YYYY-MM-DD HH:MM"] [--days N]; arguments are
// those after the command word. Prints to standard output; returns the exit code.
int runAgenda(const QStringList& arguments);

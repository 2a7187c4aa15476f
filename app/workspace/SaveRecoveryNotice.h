#pragma once

#include <QString>

// Finishes or undoes a restore from a backup that did not end, puts back what
// an interrupted save left behind in the data folder, and tells the user what
// was done and where content is kept that no data file has.
void recoverInterruptedSavesAndTell(const QString& dataFolder);

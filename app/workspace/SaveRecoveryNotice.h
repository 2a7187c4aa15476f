#pragma once

#include <QString>

// Puts back what an interrupted save left behind in the data folder and tells
// the user what was restored and where content is kept that no data file has.
void recoverInterruptedSavesAndTell(const QString& dataFolder);

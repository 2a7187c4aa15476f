#pragma once

#include "reminder/ReminderPrintPlan.h"

#include <QString>
#include <QStringList>

#include <vector>

class QPrinter;

// Prints a grid's rows (the header first) on the printer, page by page, as
// planStringGridPrint lays them out. orientation: 0 portrait, 1 landscape.
// False when the job could not start.
bool PrintStringGrid(QPrinter& printer, const std::vector<QStringList>& rows, const std::vector<int>& columnWidths,
                     const QString& title, int orientation);

QString printProblemText();
QString printQuestionText();

#pragma once

#include <QStringList>

// fvtool search FOLDER TEXT: every place the program's search would stop at,
// in its visiting order from 01-01, one line each. Exit code 1 when there is none.
int runSearch(const QStringList& arguments);

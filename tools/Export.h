#pragma once

#include <QStringList>

// fvtool export FOLDER [--category CC-NN] [--format text|markdown]
int runExport(const QStringList& arguments);

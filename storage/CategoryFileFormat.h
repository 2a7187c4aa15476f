#pragma once

#include <QStringList>

// The form of a category without notes; files created for missing categories
// carry six more lines holding one blank each.
QStringList emptyCategoryFileLines(bool withPadding);

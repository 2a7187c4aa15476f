#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

enum TCategoryColor : uint8_t {
    CATEGORYNORMAL = 0,
    CATEGORYRED,
    CATEGORYGREEN,
    CATEGORYBLUE,
    CATEGORYYELLOW,
    CATEGORYORANGE,
    CATEGORYGRAY,
    CATEGORYPURPLE,
    CATEGORYAQUA,
};

struct TCategory
{
    QString categoryName;
    uint8_t categoryColor = CATEGORYNORMAL;
};

struct TColumn
{
    std::array<TCategory, 20> columnCategories;  // categories 1 to 20 at 0 to 19
    TInternalLoadSaveState columnInternalLoadSaveState = RESULT_LOADSAVEOKAY;

    TCategory& category(int number) { return columnCategories[size_t(number - 1)]; }
    const TCategory& category(int number) const { return columnCategories[size_t(number - 1)]; }
};

constexpr int kColumnCount = 3;
constexpr int kCategoriesPerColumn = 20;
constexpr int kCategoryCount = kColumnCount * kCategoriesPerColumn;

QString notAvailableFileName();
// "CC-NN-Category.nbw"; "Not Available" outside 1..60.
QString getCategoryFilenameFromIndex1to60(int index);
QString categoryFileName(int column, int category);
int categoryIndex1to60(int column, int category);

// File word of a colour value; values outside 0..8 give "NORMAL".
QString categoryColorWord(int color);
// Colour value of a file word (case-sensitive); unknown words give NORMAL.
uint8_t categoryColorFromWord(const QString& word);

void clearColumn(TColumn& column);
// timestamp receives the time of the file that was read (-1 when none was).
TColumn readColumnFile(const QString& fileName, double* timestamp = nullptr);
QStringList columnFileLines(const TColumn& column);
// With expected set, the file is replaced only while it is still that version;
// replaced tells that another instance saved it in the meantime.
struct TColumnVersionCheck
{
    const TFileVersion* expected = nullptr;
    TFileVersion written;   // the new file's version after a save
    bool replaced = false;  // nothing written: the file is no longer the expected version
};

// Writes through the safe-save sequence; true on success. When the file is left
// missing, stranded names where its new and old content are.
bool writeColumnFile(const TColumn& column, const QString& fileName, bool saveErrorShown,
                     QString* stranded = nullptr, double* timestamp = nullptr,
                     TColumnVersionCheck* check = nullptr);

// Default column records that a first start writes.
TColumn defaultColumn(int columnNumber);

QString columnFileDescription();

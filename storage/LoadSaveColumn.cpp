/*
 * Stores the names and colours of the twenty category buttons of one column in a line-based XML
 * file, and maps the sixty category slots of all columns to their file names. Reading goes through
 * loadXmlFile and a TLineReader over the lines it returns. Writing builds the same layout in
 * columnFileLines, encodes it with CodePage1252 and passes it to safeSaveBytes. The step at which
 * that save failed decides what writeColumnFile reports and which out-parameters it fills. Colours
 * travel as words, whose table order must match the TCategoryColor values.
 */
#include "LoadSaveColumn.h"

#include "CodePage1252.h"
#include "GeneralHelperLibrary.h"
#include "SafeSave.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Indexed by TCategoryColor value, so the order here is the enum's order; a colour added to the
// enum needs its word at the same position.
const char* const kColorWords[] = {"NORMAL", "RED", "GREEN", "BLUE", "YELLOW", "ORANGE", "GRAY", "PURPLE", "AQUA"};
}

QString notAvailableFileName()
{
    return QStringLiteral("Not Available");
}

QString categoryFileName(int column, int category)
{
    return QStringLiteral("0%1-%2-Category.nbw").arg(column).arg(category, 2, 10, QLatin1Char('0'));
}

int categoryIndex1to60(int column, int category)
{
    // Inverse of getCategoryFilenameFromIndex1to60: column 2, category 7 gives (2 - 1) * 20 + 7 =
    // 27.
    return (column - 1) * kCategoriesPerColumn + category;
}

QString getCategoryFilenameFromIndex1to60(int index)
{
    if (index < 1 || index > kCategoryCount)
        return notAvailableFileName();
    // Index 27 gives column 26 / 20 + 1 = 2 and category 26 % 20 + 1 = 7, so "02-07-Category.nbw";
    // index 20 gives column 1, category 20.
    return categoryFileName((index - 1) / kCategoriesPerColumn + 1, (index - 1) % kCategoriesPerColumn + 1);
}

QString categoryColorWord(int color)
{
    if (color < 0 || color > CATEGORYAQUA)
        color = CATEGORYNORMAL;
    return QLatin1String(kColorWords[color]);
}

uint8_t categoryColorFromWord(const QString& word)
{
    for (int i = 0; i <= CATEGORYAQUA; ++i) {
        if (word == QLatin1String(kColorWords[i]))
            return uint8_t(i);
    }
    return CATEGORYNORMAL;
}

void clearColumn(TColumn& column)
{
    // Resets all twenty categories to empty names with NORMAL colour, and the state to
    // RESULT_LOADSAVEOKAY.
    column = TColumn();
}

TColumn readColumnFile(const QString& fileName, double* timestamp)
{
    TColumn column;
    QStringList lines;
    // The load's state doubles as the column's state; on any failure every category stays at its
    // default.
    column.columnInternalLoadSaveState = loadXmlFile(fileName, QStringLiteral("FolivoColumn"), 10000, lines, timestamp);
    if (column.columnInternalLoadSaveState != RESULT_LOADSAVEOKAY)
        return column;
    TLineReader in(lines);
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        const QString nameLine = in.at(4 * i - 3);
        const QString colorLine = in.at(4 * i - 2);
        // A short file ends the loop with a parse error; categories read before it keep their
        // values and later ones stay empty.
        if (in.failed()) {
            column.columnInternalLoadSaveState = RESULT_ERRORPARSE;
            break;
        }
        column.category(i).categoryName = getXmlValueAsString(nameLine, QString::number(i));
        column.category(i).categoryColor =
            categoryColorFromWord(getXmlValueAsString(colorLine, QStringLiteral("NORMAL")));
    }
    return column;
}

QStringList columnFileLines(const TColumn& column)
{
    QStringList lines;
    // Three header lines, four per category for twenty categories, and one closing line: 84.
    lines.reserve(84);
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
          << QStringLiteral("<!-- Folivo Column 1.0 - Do not change! -->") << QStringLiteral("<FolivoColumn>");
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        const TCategory& category = column.category(i);
        lines << QStringLiteral("    <Category id = \"%1\" >").arg(i)
              << xmlValueLine("        <CategoryName>  = \"", category.categoryName, "CategoryName")
              << xmlValueLine("        <CategoryColor> = \"", categoryColorWord(category.categoryColor), "CategoryColor")
              << QStringLiteral("    </Category>");
    }
    lines << QStringLiteral("</FolivoColumn>");
    return lines;
}

bool writeColumnFile(const TColumn& column, const QString& fileName, bool saveErrorShown, QString* stranded,
                     double* timestamp, TColumnVersionCheck* check)
{
    const QByteArray bytes = CodePage1252::joinLines(columnFileLines(column));
    const TFileVersion* expected = check ? check->expected : nullptr;
    TSafeSaveResult result = safeSaveBytes(fileName, bytes, expected);
    using TStep = TSafeSaveResult::TStep;
    // Only failures while creating or writing the temporary copy are retried, once, after a
    // busy-cursor sleep, and not when a save error has already been shown.
    if ((result.failedStep == TStep::CreateTemp || result.failedStep == TStep::WriteTemp) && !saveErrorShown) {
        sleepWithBusyCursor(10000);
        result = safeSaveBytes(fileName, bytes, expected);
    }
    switch (result.failedStep) {
    case TStep::Done:
        if (timestamp)
            *timestamp = result.timestamp;
        if (check)
            check->written = result.version;
        return true;
    case TStep::CreateTemp:
    case TStep::WriteTemp:
        return false;
    case TStep::RenameOriginal:
    case TStep::RenameTemp:
        // The old file is in place and the record still in memory: the copy is not needed.
        QFile::remove(result.tempFile);
        return false;
    // The old file could not be put back, so the caller gets the paths of both the new and the old
    // content in stranded.
    case TStep::RestoreOriginal:
        if (stranded)
            *stranded = formatText(QStringLiteral("new content: %s\r\nold content: %s"),
                                   {result.tempFile, result.backupFile});
        return false;
    case TStep::DeleteBackup:
        return false;
    // Nothing was written; with check set, replaced tells the caller so.
    case TStep::Replaced:
        if (check)
            check->replaced = true;
        return false;
    }
    return false;
}

TColumn defaultColumn(int columnNumber)
{
    TColumn column;
    // Column 1 gets three starter categories, columns 2 and 3 one coloured first category each;
    // any other number stays all empty.
    switch (columnNumber) {
    case 1:
        column.category(1) = {QStringLiteral("Tutorial"), CATEGORYRED};
        column.category(2).categoryName = QStringLiteral("Examples");
        column.category(3).categoryName = QStringLiteral("Manual");
        break;
    case 2:
        column.category(1) = {QStringLiteral("Column two"), CATEGORYGREEN};
        break;
    case 3:
        column.category(1) = {QStringLiteral("Column three"), CATEGORYYELLOW};
        break;
    default:
        break;
    }
    return column;
}

QString columnFileDescription()
{
    return QStringLiteral("File \"%s\" containts the names and colors of the category buttons (the buttons on the "
                          "right side), but does not contain notes or data.\r\n\r\nThis error has been found:\r\n%s");
}

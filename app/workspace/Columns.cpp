#include "workspace/Columns.h"

#include "AppMessages.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

#include <QFileInfo>

TColumns::TColumns(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TColumns::columnFileName(int number) const
{
    return m_dataFolder + QStringLiteral("Column%1.xml").arg(number);
}

TColumn TColumns::loadColumnData(int columnNumber, const QString& fullName, const QString& shortName,
                                 double* timestamp)
{
    TColumn record;
    // After an emergency exit has begun nothing is read, repaired or written any more.
    if (m_state.emergency)
        return record;
    record = readColumnFile(fullName, timestamp);
    bool fillDefaults = false;
    switch (record.columnInternalLoadSaveState) {
    case RESULT_LOADSAVEOKAY:
        break;
    case RESULT_ERRORLOCKED:
        AppMessages::showLoadErrorFileLocked(fullName);
        storageContext().emergencyExit();
        return record;
    case RESULT_ERRORNOTEXISTS:
        fillDefaults = true;
        break;
    case RESULT_ERRORINDEX:
    case RESULT_ERRORPARSE:
    case RESULT_ERROREMPTY:
        fillDefaults = repairDamagedFile(fullName, shortName, columnFileDescription(),
                                         record.columnInternalLoadSaveState, QStringLiteral("FolivoColumn"));
        if (!fillDefaults)
            return record;
        break;
    }
    if (fillDefaults) {
        for (int i = 1; i <= kCategoriesPerColumn; ++i) {
            TCategory& category = record.category(i);
            if (category.categoryName.isEmpty()) {
                category.categoryName = QString::number(i);
                category.categoryColor = CATEGORYNORMAL;
            }
        }
        column(columnNumber) = record;
        m_state.dirty.column(columnNumber) = true;
        saveColumn(columnNumber);
        // The file now is the one this save wrote (or, after a failure, none).
        if (timestamp)
            *timestamp = m_timestamps[size_t(columnNumber - 1)];
    }
    return record;
}

bool TColumns::saveColumnData(const TColumn& record, const QString& fullName, bool& changed, double* timestamp)
{
    return saveWithFailurePolicy(m_state, fullName, changed, [&](bool noWait) {
        QString stranded;
        const bool ok = writeColumnFile(record, fullName, noWait, &stranded, timestamp);
        if (!stranded.isEmpty()) {
            AppMessages::showError(QStringLiteral("Save Error! The file %1 could not be put back in place. Its "
                                                  "content is kept in these files of the same folder:\r\n")
                                       .arg(fullName) +
                                   stranded);
        }
        return ok;
    });
}

void TColumns::loadColumn(int number)
{
    if (m_state.dirty.column(number)) {
        AppMessages::showError(
            QStringLiteral("Error in loadColumn%1: Column is changed and load called!").arg(number));
    }
    double timestamp = -1;
    const TColumn record =
        loadColumnData(number, columnFileName(number), QStringLiteral("Column%1.xml").arg(number), &timestamp);
    if (m_state.emergency)
        return;
    column(number) = record;
    m_timestamps[size_t(number - 1)] = timestamp;
}

void TColumns::saveColumn(int number)
{
    if (!m_state.dirty.column(number) || m_state.emergency)
        return;
    saveColumnData(column(number), columnFileName(number), m_state.dirty.column(number),
                   &m_timestamps[size_t(number - 1)]);
}

void TColumns::saveColumns()
{
    for (int number = 1; number <= kColumnCount; ++number)
        saveColumn(number);
}

void TColumns::writeMissingDefaultColumns()
{
    for (int number = 1; number <= kColumnCount; ++number) {
        if (QFileInfo::exists(columnFileName(number)))
            continue;
        column(number) = defaultColumn(number);
        m_state.dirty.column(number) = true;
        saveColumn(number);
    }
}

void TColumns::setSelection(int column, int category)
{
    m_selectedColumn = column;
    m_selectedCategory = category;
}

int TColumns::getActualCategoryIndex1to60() const
{
    return categoryIndex1to60(m_selectedColumn, m_selectedCategory);
}

QString TColumns::getCategoryFilename() const
{
    return getCategoryFilenameFromIndex1to60(getActualCategoryIndex1to60());
}

QString TColumns::getCategoryFileAndPath() const
{
    return m_dataFolder + getCategoryFilename();
}

QString TColumns::getCategoryFilenameFromIndex1to60(int index) const
{
    const QString name = ::getCategoryFilenameFromIndex1to60(index);
    if (name == notAvailableFileName())
        AppMessages::showError(QStringLiteral("Exception in getCategoryFilenameFromIndex1to60!"));
    return name;
}

QString TColumns::getCategoryAbove() const
{
    return getCategoryFilenameFromIndex1to60(getActualCategoryIndex1to60() - 1);
}

QString TColumns::getCategoryBelow() const
{
    return getCategoryFilenameFromIndex1to60(getActualCategoryIndex1to60() + 1);
}

QString TColumns::getCategoryName()
{
    if (m_selectedColumn < 1 || m_selectedColumn > kColumnCount || m_selectedCategory < 1 ||
        m_selectedCategory > kCategoriesPerColumn) {
        AppMessages::showError(QStringLiteral("Error in getCategoryName! Folivo Category Name not found! Please "
                                              "report us this bug: ") +
                               FolivoSettings::supportEmail());
        return QString();
    }
    return column(m_selectedColumn).category(m_selectedCategory).categoryName;
}

QString TColumns::getCategoryColorAsString()
{
    if (m_selectedColumn < 1 || m_selectedColumn > kColumnCount || m_selectedCategory < 1 ||
        m_selectedCategory > kCategoriesPerColumn) {
        AppMessages::showError(QStringLiteral("Error in getCategoryColorAsString! Folivo Category Color not found! "
                                              "Please report us this bug: ") +
                               FolivoSettings::supportEmail());
        return categoryColorWord(CATEGORYNORMAL);
    }
    return categoryColorWord(column(m_selectedColumn).category(m_selectedCategory).categoryColor);
}

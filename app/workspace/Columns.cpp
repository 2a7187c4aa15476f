/*
 * Keeps the category names and colours of every column in memory, reads and writes them as one XML
 * file per column in the data folder, and turns the selected column and category into category
 * file names. Each column carries three pieces of shared per-column state: the timestamp last read
 * or written, the content last known to be on disk, and the file version it came from. A save
 * checks the file against that version. When another instance replaced the file in between, the
 * save merges the two three-way against the on-disk copy and writes again. Reads and saves do
 * nothing once the emergency flag in the run state is set.
 */
#include "workspace/Columns.h"

#include "AppMessages.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

#include <QFileInfo>

// The folder always ends in a separator, so file names below are joined to it by plain
// concatenation.
TColumns::TColumns(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TColumns::columnFileName(int number) const
{
    // Column 2 gives the data folder followed by "Column2.xml".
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
    // A file that does not exist is filled with defaults and written. A locked one ends the
    // program. A damaged one is filled only when repairDamagedFile answers true; otherwise the
    // record is returned as read.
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
        // Only unnamed categories are filled: an empty category 5 becomes "5" with the normal
        // colour, and named ones keep their name and colour.
        for (int i = 1; i <= kCategoriesPerColumn; ++i) {
            TCategory& category = record.category(i);
            if (category.categoryName.isEmpty()) {
                category.categoryName = QString::number(i);
                category.categoryColor = CATEGORYNORMAL;
            }
        }
        // The column is marked dirty first because saveColumn returns at once for a clean column.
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
    // The write runs inside the failure policy, which receives the changed flag by reference and
    // passes in whether the write may wait. Files left stranded by a failed replacement are named
    // to the user, whatever the result.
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
    // The error is only reported; the read still goes on and replaces the in-memory column,
    // changes included.
    if (m_state.dirty.column(number)) {
        AppMessages::showError(
            QStringLiteral("Error in loadColumn%1: Column is changed and load called!").arg(number));
    }
    const size_t index = size_t(number - 1);
    double timestamp = -1;
    const TFileVersion version = getFileVersion(columnFileName(number));
    const TColumn record =
        loadColumnData(number, columnFileName(number), QStringLiteral("Column%1.xml").arg(number), &timestamp);
    // After an emergency began, nothing is stored, so the column, timestamp, on-disk copy and
    // version keep their earlier values.
    if (m_state.emergency)
        return;
    column(number) = record;
    m_timestamps[index] = timestamp;
    // The copy as read is the common base that mergeWithSavedFile compares both sides against.
    m_onDisk[index] = record;
    // The version before the read: replaced while it was read, the file no longer
    // matches it, so the next save merges instead of trusting this read.
    m_versions[index] = version;
}

namespace {

bool sameCategory(const TCategory& a, const TCategory& b)
{
    // Only name and colour count; any other field of a category is ignored by the merge.
    return a.categoryName == b.categoryName && a.categoryColor == b.categoryColor;
}

}  // namespace

bool TColumns::mergeWithSavedFile(int number)
{
    const size_t index = size_t(number - 1);
    const QString file = columnFileName(number);
    TColumn theirs;
    TFileVersion version;
    double timestamp = -1;
    // A read counts only when the file version is the same before and after it. Up to ten tries
    // are made; if all see a change, the version stays unknown and the merge fails. Any read that
    // is not OK fails at once.
    for (int attempt = 0; attempt < 10; ++attempt) {
        version = getFileVersion(file);
        theirs = readColumnFile(file, &timestamp);
        if (theirs.columnInternalLoadSaveState != RESULT_LOADSAVEOKAY)
            return false;
        if (getFileVersion(file) == version)
            break;
        version = TFileVersion();
    }
    if (!version.known())
        return false;
    // The merge starts from the other instance's file and takes this instance's category wherever
    // it differs from the base. With base "A", theirs "B" and ours "C", the result is "C" and "B"
    // is reported as overwritten. If theirs still equals the base or already equals ours, nothing
    // is reported.
    TColumn merged = theirs;
    QStringList overwritten;
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        const TCategory& ours = column(number).category(i);
        if (sameCategory(ours, m_onDisk[index].category(i)))
            continue;
        // Both changed one category: this instance's change is the newer one.
        if (!sameCategory(theirs.category(i), m_onDisk[index].category(i)) && !sameCategory(theirs.category(i), ours))
            overwritten << theirs.category(i).categoryName;
        merged.category(i) = ours;
    }
    column(number) = merged;
    // Their file becomes the new base and expected version, so the next write in saveColumn is
    // checked against the file just read.
    m_onDisk[index] = theirs;
    m_versions[index] = version;
    m_timestamps[index] = timestamp;
    if (!overwritten.isEmpty()) {
        AppMessages::showError(QStringLiteral("Another Folivo window changed the categories %1 at the same time. "
                                              "Your change replaces theirs.")
                                   .arg(overwritten.join(QStringLiteral(", "))));
    }
    return true;
}

void TColumns::saveColumn(int number)
{
    // A clean column, or any column during an emergency, is never written.
    if (!m_state.dirty.column(number) || m_state.emergency)
        return;
    const size_t index = size_t(number - 1);
    const QString file = columnFileName(number);
    saveWithFailurePolicy(m_state, file, m_state.dirty.column(number), [&](bool noWait) {
        // Each round merges what another instance saved in between, so none of
        // its changes is written over with an older copy.
        for (int round = 0; round < 20; ++round) {
            QString stranded;
            TColumnVersionCheck check;
            // When no version is known, no expected version is passed with the write.
            check.expected = m_versions[index].known() ? &m_versions[index] : nullptr;
            const bool ok = writeColumnFile(column(number), file, noWait, &stranded, &m_timestamps[index], &check);
            if (!stranded.isEmpty()) {
                AppMessages::showError(QStringLiteral("Save Error! The file %1 could not be put back in place. Its "
                                                      "content is kept in these files of the same folder:\r\n")
                                           .arg(file) +
                                       stranded);
            }
            if (ok) {
                // A successful write makes the written column the new base and its version the
                // expected one for the next save.
                m_onDisk[index] = column(number);
                m_versions[index] = check.written;
                return true;
            }
            // Only a failure caused by another instance replacing the file leads to a merge and
            // another round; any other failure, or a merge that fails, ends the save as failed.
            // After twenty rounds the save also gives up.
            if (!check.replaced || !mergeWithSavedFile(number))
                return false;
        }
        return false;
    });
}

void TColumns::saveColumns()
{
    for (int number = 1; number <= kColumnCount; ++number)
        saveColumn(number);
}

void TColumns::writeMissingDefaultColumns()
{
    for (int number = 1; number <= kColumnCount; ++number) {
        // Existing files are left alone, even damaged ones; only missing columns get their
        // defaults written.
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
    // The member adds an error message when the free function answers with the not-available name,
    // but still returns that name.
    const QString name = ::getCategoryFilenameFromIndex1to60(index);
    if (name == notAvailableFileName())
        AppMessages::showError(QStringLiteral("Exception in getCategoryFilenameFromIndex1to60!"));
    return name;
}

QString TColumns::getCategoryAbove() const
{
    // The neighbours are the index one before or after the selection; for the first or last of the
    // 60, that index lies outside the range, and the name comes back through the check above.
    return getCategoryFilenameFromIndex1to60(getActualCategoryIndex1to60() - 1);
}

QString TColumns::getCategoryBelow() const
{
    return getCategoryFilenameFromIndex1to60(getActualCategoryIndex1to60() + 1);
}

QString TColumns::getCategoryName()
{
    // A selection outside the columns or their categories is reported and yields an empty name.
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
        // Out of range, the colour word of a normal category is returned.
        return categoryColorWord(CATEGORYNORMAL);
    }
    return categoryColorWord(column(m_selectedColumn).category(m_selectedCategory).categoryColor);
}

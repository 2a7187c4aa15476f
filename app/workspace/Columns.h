#pragma once

#include "LoadSaveColumn.h"
#include "RunState.h"

#include <QString>

#include <array>

// The three column records of the main window with their files.
class TColumns
{
public:
    TColumns(const QString& dataFolder, TRunState& state);

    TColumn& column(int number) { return m_columns[size_t(number - 1)]; }
    double timestamp(int number) const { return m_timestamps[size_t(number - 1)]; }

    // timestamp receives the time of the file as this instance last read or wrote it.
    TColumn loadColumnData(int columnNumber, const QString& fullName, const QString& shortName,
                           double* timestamp = nullptr);
    // Through the save-failure policy; changed is cleared only when the file was written.
    bool saveColumnData(const TColumn& column, const QString& fullName, bool& changed, double* timestamp = nullptr);
    void loadColumn(int number);   // loadColumn1 .. loadColumn3
    void saveColumn(int number);   // saveColumn1 .. saveColumn3
    void loadColumn1() { loadColumn(1); }
    void loadColumn2() { loadColumn(2); }
    void loadColumn3() { loadColumn(3); }
    void saveColumn1() { saveColumn(1); }
    void saveColumn2() { saveColumn(2); }
    void saveColumn3() { saveColumn(3); }
    void saveColumns();

    // Writes the default column files that are missing.
    void writeMissingDefaultColumns();

    QString columnFileName(int number) const;

    // The selected category, which the addressing below reads.
    void setSelection(int column, int category);
    int selectedColumn() const { return m_selectedColumn; }
    int selectedCategory() const { return m_selectedCategory; }
    QString getCategoryFileAndPath() const;
    QString getCategoryFilename() const;
    int getActualCategoryIndex1to60() const;
    // These show an error box when the address does not exist.
    QString getCategoryFilenameFromIndex1to60(int index) const;
    QString getCategoryAbove() const;
    QString getCategoryBelow() const;
    QString getCategoryName();
    QString getCategoryColorAsString();

private:
    // Another instance saved the column since this one read it: its file is
    // read again and this instance's changed categories are put over it.
    bool mergeWithSavedFile(int number);

    QString m_dataFolder;
    TRunState& m_state;
    std::array<TColumn, 3> m_columns;
    std::array<double, 3> m_timestamps{-1, -1, -1};
    // Each column as its file held it when this instance last read or wrote it,
    // and that file's version: what a save compares with and merges against.
    std::array<TColumn, 3> m_onDisk;
    std::array<TFileVersion, 3> m_versions;
    int m_selectedColumn = 1;
    int m_selectedCategory = 1;
};

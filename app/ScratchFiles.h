#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Names of the run's scratch files in the data folder, each formed once on
// first use; deleted again when the program ends.
class TScratchFiles
{
public:
    using TFailureReport = std::function<void(const QString& routine)>;

    TScratchFiles(const QString& dataFolder, TFailureReport report);

    QString GetRenameFileName();
    // A failed exchange left a category in keptFile, a scratch file formed from
    // the rename name: that file is never deleted, and the next exchange takes a new name.
    void keepRenameFile(const QString& keptFile);
    const QStringList& keptFiles() const { return m_kept; }
    QString GetOutListFileName();
    QString GetOutTextFileName();

    // Deletes those that exist; false when one could not be deleted.
    bool deleteAll();

private:
    QString formName(QString& cache, const QString& prefix, const QString& ending, const QString& fallback,
                     const QString& routine);

    QString m_dataFolder;
    TFailureReport m_report;
    QString m_rename;
    QString m_outList;
    QString m_outText;
    QStringList m_kept;
};

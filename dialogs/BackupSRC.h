#pragma once

#include "CopyProgressForm.h"

#include <QString>

// The backup window behind the export Backup: copies the database into the
// backup folder of Backup.xml, verified, and records when it did.
class TBackupForm : public TCopyProgressForm
{
    Q_OBJECT

public:
    explicit TBackupForm(const QString& databaseFolder, QWidget* parent = nullptr);

    bool succeeded() const { return m_succeeded; }

protected:
    TWorkEnd runWork() override;

private:
    QString m_databaseFolder;
    bool m_succeeded = false;
};

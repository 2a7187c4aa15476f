#pragma once

#include "CopyProgressForm.h"

#include <QString>
#include <QtGui/qwindowdefs.h>

// The restore window: replaces the database by the backup in the backup
// folder of Backup.xml, all files or none.
class TRestoreForm : public TCopyProgressForm
{
    Q_OBJECT

public:
    explicit TRestoreForm(const QString& databaseFolder, QWidget* parent = nullptr);

    bool restored() const { return m_restored; }

protected:
    TWorkEnd runWork() override;

private:
    QString m_databaseFolder;
    bool m_restored = false;
};

// The library's restore entry, for the configuration dialog only (it is not
// exported). True when the database files were replaced by the backup's.
bool Recover(const QString& databaseFolder, const QString& fontName, bool stayOnTop, WId window);

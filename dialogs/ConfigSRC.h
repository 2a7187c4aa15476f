#pragma once

#include "LoadSaveBackup.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The configuration dialog. This build has its Backup page: the backup
// folder, "Make Backup", "Recover" and the time of the last backup.
class TConfigForm : public QDialog
{
    Q_OBJECT

public:
    explicit TConfigForm(const QString& databaseFolder, QWidget* parent = nullptr);

    // What changed, for the program: 2 after a restore, else 1.
    int resultCode() const;

    // How "Backup Path" asks for a folder; the folder, or "" when the user
    // cancelled. Tests install their own.
    using TFolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
    static void setFolderChooser(TFolderChooser chooser);

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadBackupInfo();
    void ApplyBackupInfo();
    bool saveBackupInfo();
    void saveBackupInfoIfChanged();
    void btnBackupPathClick();
    void btnMakeBackupClick();
    void btnRecoverClick();
    void btnOKClick();

    QString m_databaseFolder;
    TBackupInfo m_backup;
    bool m_stayOnTop = false;
    QString m_fontName;
    bool m_backupChanged = false;
    bool m_restoreDone = false;
    bool m_cancelled = false;
    QLabel* lblBackupPath;
    QLabel* lblLastBackup;
    QPushButton* btnBackupPath;
    QPushButton* btnMakeBackup;
    QPushButton* btnRecover;
};

// "Last Backup: " and the time of the last backup, nothing after it when there was none.
QString lastBackupText(const TBackupInfo& info);

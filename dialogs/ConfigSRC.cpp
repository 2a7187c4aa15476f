/*
 * Runs the configuration dialog's backup page. It reads User.xml for the font and stay-on-top
 * setting handed to backup and restore, and Backup.xml for the backup folder and the time of the
 * last backup. Edits to the backup settings stay in m_backup, marked by m_backupChanged, and are
 * written before any backup, recovery or OK. Make Backup reads Backup.xml again afterwards to show
 * the new time; a recovery that succeeds closes the dialog and makes resultCode return 2.
 */
#include "ConfigSRC.h"

#include "BackupRestore.h"
#include "DialogFrame.h"
#include "Exports.h"
#include "FileCopy.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveUser.h"
#include "RestoreSRC.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString chooseWithFileDialog(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

// One chooser is shared by every TConfigForm; tests replace it through setFolderChooser.
TConfigForm::TFolderChooser& folderChooser()
{
    static TConfigForm::TFolderChooser chooser = chooseWithFileDialog;
    return chooser;
}

const char16_t* utf16(const QString& text)
{
    // The pointer refers to the string's own storage, so it holds only while that QString lives
    // unchanged; the members passed here outlive the call.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

}  // namespace

QString lastBackupText(const TBackupInfo& info)
{
    QString when;
    // A year of 1900 or less means no backup was recorded, leaving only the label.
    if (info.backupLastYear > 1900) {
        const QDateTime time(QDate(info.backupLastYear, info.backupLastMonth, info.backupLastDay),
                             QTime(info.backupLastHour % 24, info.backupLastMinute % 60));
        when = QLocale().toString(time, QStringLiteral("ddd, MMM.dd, hh:mm "));
    }
    return QStringLiteral("Last Backup: ") + when;
}

void TConfigForm::setFolderChooser(TFolderChooser chooser)
{
    // An empty chooser puts the file dialog back.
    folderChooser() = chooser ? std::move(chooser) : TFolderChooser(chooseWithFileDialog);
}

TConfigForm::TConfigForm(const QString& databaseFolder, QWidget* parent)
    : QDialog(parent), m_databaseFolder(withTrailingSeparator(databaseFolder)), lblBackupPath(new QLabel(this)),
      lblLastBackup(new QLabel(this)), btnBackupPath(new QPushButton(QStringLiteral("Backup Path"), this)),
      btnMakeBackup(new QPushButton(QStringLiteral("Make Backup"), this)),
      btnRecover(new QPushButton(QStringLiteral("Recover"), this))
{
    setObjectName(QStringLiteral("TConfigForm"));
    setWindowTitle(QStringLiteral("Configuration"));
    lblBackupPath->setObjectName(QStringLiteral("lblBackupPath"));
    lblLastBackup->setObjectName(QStringLiteral("lblLastBackup"));
    btnBackupPath->setObjectName(QStringLiteral("btnBackupPath"));
    btnMakeBackup->setObjectName(QStringLiteral("btnMakeBackup"));
    btnRecover->setObjectName(QStringLiteral("btnRecover"));
    auto* btnPageBackup = new QPushButton(QStringLiteral("Backup"), this);
    btnPageBackup->setObjectName(QStringLiteral("btnPageBackup"));
    btnPageBackup->setCheckable(true);
    btnPageBackup->setChecked(true);
    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button turns into the default button when it gets focus, so Enter does not close the
    // dialog by itself.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* page = new QVBoxLayout;
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(btnBackupPath);
    pathRow->addWidget(lblBackupPath, 1);
    page->addLayout(pathRow);
    page->addWidget(lblLastBackup);
    auto* actions = new QHBoxLayout;
    actions->addWidget(btnMakeBackup);
    actions->addWidget(btnRecover);
    actions->addStretch();
    page->addLayout(actions);
    page->addStretch();
    auto* pages = new QVBoxLayout;
    pages->addWidget(btnPageBackup);
    pages->addStretch();
    pages->addWidget(btnOK);
    pages->addWidget(btnCancel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(pages);
    layout->addLayout(page, 1);
    resize(520, 220);

    connect(btnBackupPath, &QPushButton::clicked, this, &TConfigForm::btnBackupPathClick);
    connect(btnMakeBackup, &QPushButton::clicked, this, &TConfigForm::btnMakeBackupClick);
    connect(btnRecover, &QPushButton::clicked, this, &TConfigForm::btnRecoverClick);
    connect(btnOK, &QPushButton::clicked, this, &TConfigForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TConfigForm::reject);

    // The backup and restore windows take the user's font and stay-on-top setting.
    TUser user;
    setUserDefaults(m_databaseFolder, user);
    loadUserFile(m_databaseFolder + QStringLiteral("User.xml"), m_databaseFolder, user);
    m_stayOnTop = user.userWindowStayOnTop;
    m_fontName = user.userFontMain;

    loadBackupInfo();
}

void TConfigForm::loadBackupInfo()
{
    // Defaults are set before the file is read and again when it is missing.
    setBackupDefaults(m_databaseFolder, m_backup);
    loadBackupFile(m_databaseFolder + QStringLiteral("Backup.xml"), m_backup);
    const TInternalLoadSaveState state = m_backup.backupInternalLoadSaveState;
    if (state == RESULT_ERRORNOTEXISTS) {
        setBackupDefaults(m_databaseFolder, m_backup);
        // A missing Backup.xml is marked as changed, so the defaults are written at the next save.
        m_backupChanged = true;
    }
    // Only a clean read or a missing file leaves the backup controls enabled; any other load state
    // disables all five.
    const bool usable = state == RESULT_LOADSAVEOKAY || state == RESULT_ERRORNOTEXISTS;
    for (QWidget* control : {static_cast<QWidget*>(lblBackupPath), static_cast<QWidget*>(lblLastBackup),
                             static_cast<QWidget*>(btnBackupPath), static_cast<QWidget*>(btnMakeBackup),
                             static_cast<QWidget*>(btnRecover)})
        control->setEnabled(usable);
    ApplyBackupInfo();
}

void TConfigForm::ApplyBackupInfo()
{
    lblBackupPath->setText(shortenedFileName(m_backup.backupPath));
    lblBackupPath->setToolTip(m_backup.backupPath);
    lblLastBackup->setText(lastBackupText(m_backup));
}

bool TConfigForm::saveBackupInfo()
{
    const QString file = m_databaseFolder + QStringLiteral("Backup.xml");
    if (saveBackupFile(m_backup, file, false)) {
        // After a failed save the flag stays set, so the next action tries again.
        m_backupChanged = false;
        return true;
    }
    showErrorMessage(BackupTexts::settingsLockedOnSave(file));
    return false;
}

void TConfigForm::saveBackupInfoIfChanged()
{
    if (m_backupChanged)
        saveBackupInfo();
}

void TConfigForm::btnBackupPathClick()
{
    const QString current = m_backup.backupPath;
    // The dialog opens at the current folder when it exists, otherwise at the database's Backup
    // folder.
    const QString start = QFileInfo(current).isDir() ? current : m_databaseFolder + QStringLiteral("Backup/");
    const QString chosen = folderChooser()(this, QStringLiteral("Please select Backup folder!"), start);
    if (!chosen.isEmpty()) {
        QString folder = withTrailingSeparator(QFileInfo(chosen).absoluteFilePath());
        // The root or the database folder itself is replaced by the database's Backup folder; for
        // example, choosing the database folder stores its Backup subfolder.
        if (folder == QLatin1String("/") || isSameFolder(folder, m_databaseFolder))
            folder = m_databaseFolder + QStringLiteral("Backup/");
        if (folder != current)
            m_backup.backupPath = folder;
    }
    // Marked changed even when the user cancelled, so the settings are written at the next save.
    m_backupChanged = true;
    ApplyBackupInfo();
}

void TConfigForm::btnMakeBackupClick()
{
    // Saving first puts the shown folder into Backup.xml before the backup runs.
    saveBackupInfoIfChanged();
    ::Backup(utf16(m_databaseFolder), utf16(m_fontName), m_stayOnTop ? 1 : 0, uintptr_t(winId()));
    // Read again so the label shows the time of the backup just made.
    loadBackupInfo();
}

void TConfigForm::btnRecoverClick()
{
    saveBackupInfoIfChanged();
    // A recovery that did not go through leaves the dialog open.
    if (!Recover(m_databaseFolder, m_fontName, m_stayOnTop, winId()))
        return;
    // The recovered files are the database now: nothing of this dialog is saved over them.
    m_restoreDone = true;
    done(QDialog::Accepted);
}

void TConfigForm::btnOKClick()
{
    saveBackupInfoIfChanged();
    done(QDialog::Accepted);
}

void TConfigForm::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void TConfigForm::keyPressEvent(QKeyEvent* event)
{
    // F12 works like Cancel.
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TConfigForm::resultCode() const
{
    if (m_restoreDone)
        return 2;
    return 1;  // cancelled, or nothing the program must apply (backup settings it reads itself)
}

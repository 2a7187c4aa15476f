/*
 * Creates the backup and configuration tool buttons in the small tool bar row and routes their
 * clicks to TDialogCalls. Each click passes the pressed button, so the call can disable it until
 * the dialog is done.
 */
#include "shell/BackupCommands.h"

#include "shell/DialogCalls.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolButton>
#include <QWidget>

namespace {

// The configuration page that ConfigIt opens on when called from here.
constexpr int kBackupPage = 2;

}  // namespace

namespace BackupCommands {

void backupNow(TDialogCalls& calls, QAbstractButton* from)
{
    calls.Backup(from);
}

void configuration(TDialogCalls& calls, QAbstractButton* from)
{
    calls.ConfigIt(kBackupPage, from);
}

void add(QWidget& window, QWidget& row, TDialogCalls& calls)
{
    auto* tbnBackup = new QToolButton(&row);
    tbnBackup->setObjectName(QStringLiteral("tbnBackup"));
    tbnBackup->setText(QStringLiteral("Backup"));
    tbnBackup->setToolTip(QStringLiteral("Backup Now (F9)"));
    tbnBackup->setProperty("command", QStringLiteral("mnuBackupNow"));
    tbnBackup->setAutoRaise(true);
    auto* tbnConfig = new QToolButton(&row);
    tbnConfig->setObjectName(QStringLiteral("tbnConfig"));
    tbnConfig->setText(QStringLiteral("Configuration"));
    tbnConfig->setToolTip(QStringLiteral("Configuration (F10)"));
    tbnConfig->setProperty("command", QStringLiteral("mnuConfiguration"));
    tbnConfig->setAutoRaise(true);
    // If the row has no box layout, the buttons are created but never placed.
    if (auto* layout = qobject_cast<QBoxLayout*>(row.layout())) {
        // After the menu and stay-on-top buttons, before the find panel.
        const int at = qMin(2, layout->count());
        layout->insertWidget(at, tbnConfig);
        layout->insertWidget(at, tbnBackup);
    }
    // The window is the connection's context, and calls is captured by reference, so the
    // TDialogCalls object must live as long as the window.
    QObject::connect(tbnBackup, &QToolButton::clicked, &window, [&calls, tbnBackup]() { backupNow(calls, tbnBackup); });
    QObject::connect(tbnConfig, &QToolButton::clicked, &window,
                     [&calls, tbnConfig]() { configuration(calls, tbnConfig); });

}

}  // namespace BackupCommands

#include "shell/BackupCommands.h"

#include "shell/DialogCalls.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kBackupPage = 2;

}  // namespace

void addBackupCommands(QMainWindow& window, TDialogCalls& calls)
{
    auto* bar = new QToolBar(QStringLiteral("Backup"), &window);
    bar->setObjectName(QStringLiteral("tlbBackup"));
    auto* tbnBackup = new QToolButton(bar);
    tbnBackup->setObjectName(QStringLiteral("tbnBackup"));
    tbnBackup->setText(QStringLiteral("Backup"));
    tbnBackup->setToolTip(QStringLiteral("Backup Now (F9)"));
    auto* tbnConfig = new QToolButton(bar);
    tbnConfig->setObjectName(QStringLiteral("tbnConfig"));
    tbnConfig->setText(QStringLiteral("Configuration"));
    bar->addWidget(tbnBackup);
    bar->addWidget(tbnConfig);
    window.addToolBar(Qt::TopToolBarArea, bar);
    QObject::connect(tbnBackup, &QToolButton::clicked, &window, [&calls, tbnBackup]() { calls.Backup(tbnBackup); });
    QObject::connect(tbnConfig, &QToolButton::clicked, &window,
                     [&calls, tbnConfig]() { calls.ConfigIt(kBackupPage, tbnConfig); });

    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Tools"));
    menu->setObjectName(QStringLiteral("mnuTools"));
    QAction* backupNow = menu->addAction(QStringLiteral("&Backup Now"));
    backupNow->setObjectName(QStringLiteral("mnuBackupNow"));
    backupNow->setShortcut(QKeySequence(Qt::Key_F9));
    backupNow->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(backupNow, &QAction::triggered, &window, [&calls]() { calls.Backup(nullptr); });
    QAction* configuration = menu->addAction(QStringLiteral("&Configuration..."));
    configuration->setObjectName(QStringLiteral("mnuConfiguration"));
    QObject::connect(configuration, &QAction::triggered, &window,
                     [&calls]() { calls.ConfigIt(kBackupPage, nullptr); });
}

#pragma once

#include <functional>

class QAbstractButton;
class QWidget;
class TDialogCalls;

// The commands that reach backup and restore: "&Backup Now" (F9) and the
// backup tool button call the dialog library's backup; the configuration
// button, F10 and the menu item open the configuration on its Backup page,
// from which a backup is restored.
namespace BackupCommands {

void backupNow(TDialogCalls& calls, QAbstractButton* from = nullptr);
void configuration(TDialogCalls& calls, QAbstractButton* from = nullptr);

// The two tool buttons (tbnBackup, tbnConfig) in the small tool bar row; F9
// and F10 are rows of the command table.
void add(QWidget& window, QWidget& row, TDialogCalls& calls);

}  // namespace BackupCommands

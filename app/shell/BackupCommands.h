#pragma once

#include <functional>

class QAbstractButton;
class QToolBar;
class QWidget;
class TDialogCalls;

// The commands that reach backup and restore: "&Backup Now" (F9) and the
// backup tool button call the dialog library's backup; the configuration
// button, F10 and the menu item open the configuration on its Backup page,
// from which a backup is restored.
namespace BackupCommands {

void backupNow(TDialogCalls& calls, QAbstractButton* from = nullptr);
void configuration(TDialogCalls& calls, QAbstractButton* from = nullptr);

// The two tool buttons (tbnBackup, tbnConfig) at the front of the tool bar,
// and F9 and F10 as keys of the window.
void add(QWidget& window, QToolBar& bar, TDialogCalls& calls);

}  // namespace BackupCommands

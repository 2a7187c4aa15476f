#pragma once

class QMainWindow;
class TDialogCalls;

// The commands that reach backup and restore: "&Backup Now" (F9) and the
// backup tool button call the dialog library's backup; the configuration
// button and menu item open the configuration on its Backup page, from which
// a backup is restored.
void addBackupCommands(QMainWindow& window, TDialogCalls& calls);

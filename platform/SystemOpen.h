#pragma once

#include <QString>

#include <functional>

// Opens the desktop's file manager on the file (selected) or, when no such file
// exists, on its folder. Errors are ignored.
void openExplorerAtFile(const QString& path, bool select);
// Opens a file, folder or address with the desktop's default handler. Errors are ignored.
void openWithSystem(const QString& target);
// Opens the first manual found in the folder, else the online manual. When no
// program opens it, notOpened is told (later) which file or address it was.
void openManual(const QString& folder, const QString& contextWord,
                std::function<void(const QString& manual)> notOpened = {});
QString onlineManualAddress();

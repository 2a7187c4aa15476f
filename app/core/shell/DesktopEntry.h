#pragma once

#include <QString>

// The desktop menu entry of a program folder: folivo.desktop, pointing at the
// folder's fv and folivo.png, with the window class the window manager sees,
// so the task bar groups the running window under the entry's icon.
namespace DesktopEntry {

inline QString windowClass() { return QStringLiteral("Folivo"); }

// The Exec value for a program path: quoted where the path needs it, with the
// escapes of the desktop entry format (and %% for a percent sign).
QString execValue(const QString& programPath);
// The whole entry for a program folder (absolute, without trailing separator).
QString desktopEntryText(const QString& programFolder);

}  // namespace DesktopEntry

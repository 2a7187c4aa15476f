#pragma once

#include <QString>

// The built-in text table of this build. A few messages also exist in German
// and are chosen by the language index.
namespace English {

// Names the language of this table in the English form.
QString languageConstant();

// Message of the write-access self-test for result codes 1 to 5; the folder is appended.
QString fileRightsText(int code, int languageIndex, const QString& folder);

// "An unknown error occured:\r\n" (German for language index 0).
QString unknownErrorPrefix(int languageIndex);

QString fileRightsTipsQuestion();
QStringList fileRightsTips(const QString& folder, const QString& webAddress, const QString& forumAddress,
                           const QString& supportEmail);

// The system-wide hotkey cannot be grabbed on a Wayland desktop.
QString hotkeyUnavailableOnWayland(const QString& hotkeyText);
// The tray was chosen, but the desktop has no tray.
QString noTrayAvailable();
// A drop that found no text field to take it.
QString noDropTarget();

}  // namespace English

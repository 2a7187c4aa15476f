// Exports whose dialogs this build does not have yet. Each tells the user so in
// the library's box and gives the answer its dialog gives on Cancel, so the
// program changes nothing. A dialog that arrives takes its entry out of here.

#include "DialogFrame.h"
#include "Exports.h"

#include <QString>

QString pendingDialogText(const QString& what)
{
    return what + QStringLiteral(" is not available in this version of Folivo yet.\r\nNothing has been changed.");
}

namespace {

void tellNotAvailable(const QString& what)
{
    showMessage(pendingDialogText(what));
}

}  // namespace

void ShowWelcome()
{
    runDialogExport(QStringLiteral("ShowWelcome"), [] { tellNotAvailable(QStringLiteral("The welcome box")); });
}

void ShowAbout(uint8_t, uintptr_t)
{
    runDialogExport(QStringLiteral("ShowAbout"), [] { tellNotAvailable(QStringLiteral("The about box")); });
}

#include "workspace/SaveRecoveryNotice.h"

#include "AppMessages.h"
#include "SaveRecovery.h"

#include <QFileInfo>

void recoverInterruptedSavesAndTell(const QString& dataFolder)
{
    const TRecoveryReport report = recoverInterruptedSaves(dataFolder);
    for (const TRecoveryReport::TRestored& restored : report.restored) {
        AppMessages::showInformation(
            QStringLiteral("The file %1 was missing after a save that did not end. Folivo has put it back from "
                           "%2, the newest complete copy that save left behind.")
                .arg(QFileInfo(restored.dataFile).fileName(), QFileInfo(restored.from).fileName()));
    }
    if (report.kept.isEmpty())
        return;
    QStringList names;
    for (const QString& kept : report.kept)
        names << QFileInfo(kept).fileName();
    AppMessages::showInformation(
        QStringLiteral("A save that did not end left content behind that differs from the saved files. It is kept "
                       "in these files of the folder %1:\r\n%2\r\n\r\nOpen them with a text editor to take over "
                       "what you still need, then delete them.")
            .arg(dataFolder, names.join(QStringLiteral("\r\n"))));
}

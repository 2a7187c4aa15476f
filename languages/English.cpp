/*
 * Returns the fixed message texts of this build's English text table, most of them in English
 * only. fileRightsText and unknownErrorPrefix choose between an English and a German wording by a
 * language index, and several messages end with a folder or address that the caller passes in.
 * Line breaks inside the texts are CR LF pairs; the message box code turns them into single breaks
 * before showing them.
 */
#include "English.h"

#include <QStringList>

namespace English {

QString languageConstant()
{
    // A fixed marker for the language, the same whatever index the caller uses.
    return QStringLiteral("ENGLISH");
}

QString fileRightsText(int code, int languageIndex, const QString& folder)
{
    // Code 1 has a single English wording and returns before the language index is looked at.
    if (code == 1) {
        return QStringLiteral("Error: Folivo could not create any files! Please check if you have sufficient "
                              "rights to create files in this folder:\r\n") +
               folder;
    }
    // Here only index 1 selects English; every other index, 0 included, gets the German text. For
    // example, code 3 with index 2 returns the German write message followed by the folder.
    const bool english = languageIndex == 1;
    QString text;
    switch (code) {
    case 2:
        text = english ? QStringLiteral("Attributes: Problem at setting file readable/read-only! Please check if you "
                                        "have sufficient rights to change file settings in:\r\n")
                       : QStringLiteral("Attribute: Problem beim Setzten/Entfernen des Schreibschutzes einer Datei! "
                                        "Bitte pr\u00FCfen Sie ob Sie genug Rechte zum \u00C4ndern von "
                                        "Dateiattributen haben im Ordner:\r\n");
        break;
    case 3:
        text = english ? QStringLiteral("Write: Problem to save to file! Please check if you have sufficient rights "
                                        "to save in files in:\r\n")
                       : QStringLiteral("Schreiben: Problem beim Schreiben in die Datei! Bitte pr\u00FCfen Sie ob Sie "
                                        "genug Rechte zum Schreiben in Dateien haben im Ordner:\r\n");
        break;
    case 4:
        text = english ? QStringLiteral("Read: Problem to read exact text from test file! Please check if you have "
                                        "sufficient rights to read from files in:\r\n")
                       : QStringLiteral("Lesen: Problem beim Lesen von Text aus einer Test-Datei! Bitte pr\u00FCfen "
                                        "Sie ob Sie genug Rechte zum Lesen von Dateien haben im Ordner:\r\n");
        break;
    case 5:
        text = english ? QStringLiteral("Delete: Cannot delete a exiting file! Please check if you have sufficient "
                                        "rights to delete files in:\r\n")
                       : QStringLiteral("L\u00F6schen: Problem beim L\u00F6schen einer Datei! Bitte pr\u00FCfen Sie "
                                        "ob Sie genug Rechte zum L\u00F6schen von Dateien haben im Ordner:\r\n");
        break;
    // Codes outside 1 to 5, such as 0 or 6, give an empty string without the folder, so an empty
    // result means there is no message.
    default:
        return QString();
    }
    // Each text ends in CR LF, so the folder stands on a line of its own.
    return text + folder;
}

QString unknownErrorPrefix(int languageIndex)
{
    // Here only index 0 selects German; any other value, 1 and 2 included, gives English.
    return languageIndex == 0 ? QStringLiteral("Ein unbekannte Fehler ist aufgetreten:\r\n")
                              : QStringLiteral("An unknown error occured:\r\n");
}

QString fileRightsTipsQuestion()
{
    return QStringLiteral("Folivo needs full User Rights in it's own folder to work properly!\r\n\r\nDo you need "
                          "some tips how to possibly solve this problem?");
}

QStringList fileRightsTips(const QString& folder, const QString& webAddress, const QString& forumAddress,
                           const QString& supportEmail)
{
    // Five tips in a fixed order. The second ends with the folder, the fourth with the download
    // address, and the fifth with the forum address and then the support mail, each after a CR LF.
    return {
        QStringLiteral("You can move Folivo to a folder where you have full access. For example a folder in your "
                       "home folder, like ~/Folivo. Or a folder on your desktop you created."),
        QStringLiteral("Alternatively, you can give yourself enough User-Rights in the folder:\r\n") + folder,
        QStringLiteral("You can do this in a terminal with \"chmod u+rwx\" on the folder and its files, or ask the "
                       "owner of the folder (\"ls -ld\" tells who it is) to give you write access."),
        QStringLiteral("A version of Folivo that you can unpack into any folder of your choice can be downloaded "
                       "from:\r\n") +
            webAddress,
        QStringLiteral("If nothing helps, ask in the Folivo forum:\r\n") + forumAddress +
            QStringLiteral("\r\nor write to:\r\n") + supportEmail,
    };
}

QString hotkeyUnavailableOnWayland(const QString& hotkeyText)
{
    // The hotkey text goes inside the parentheses of the first sentence; the paragraphs are
    // separated by doubled CR LF pairs.
    return QStringLiteral("The system-wide hotkey (") + hotkeyText +
           QStringLiteral(") cannot work on this desktop: Wayland lets no program watch keys pressed in other "
                          "windows.\r\n\r\nTo bring Folivo back, click its symbol in the tray or its button in the "
                          "task bar, or give a desktop shortcut to the command \"fv\": a second start brings the "
                          "running window forward.\r\n\r\nChoose \"No Hotkey\" in the configuration and this "
                          "message is not shown again.");
}

QString noTrayAvailable()
{
    return QStringLiteral("This desktop shows no tray symbols, so Folivo is minimized to the task bar instead.");
}

QString noDropTarget()
{
    return QStringLiteral("Problem with Drag&Drop: No Drop Target found!");
}

}  // namespace English

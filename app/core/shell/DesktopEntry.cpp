/*
 * Builds the text of a desktop menu entry. Every path goes through the shared string escaping, and
 * the Exec path first gets its own quoting layer, so a character there may be escaped twice.
 */
#include "shell/DesktopEntry.h"

namespace DesktopEntry {

namespace {

// The string escapes every value of the format shares.
QString escapedString(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

}  // namespace

QString execValue(const QString& programPath)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : programPath)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString argument;
    for (const QChar c : programPath) {
        // Inside quotes a backslash is doubled here and doubled again by escapedString, so one
        // backslash in the path ends up as four.
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            argument += u'\\';
        argument += c;
        // Percent signs are doubled whether or not the argument is quoted: 50% becomes 50%%.
        if (c == u'%')
            argument += u'%';
    }
    if (needsQuotes)
        argument = u'"' + argument + u'"';
    return escapedString(argument);
}

QString desktopEntryText(const QString& programFolder)
{
    // One trailing slash is chopped so that appending "/fv" does not give "//fv". The folder is
    // passed to Path and Icon escaped but never quoted.
    const QString folder = programFolder.endsWith(u'/') ? programFolder.chopped(1) : programFolder;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Folivo\n"
                          "GenericName=Notes Organizer\n"
                          "Comment=Personal notes organizer with appointment reminder\n") +
           QStringLiteral("Exec=") + execValue(folder + QStringLiteral("/fv")) + u'\n' +
           QStringLiteral("Path=") + escapedString(folder) + u'\n' +
           QStringLiteral("Icon=") + escapedString(folder + QStringLiteral("/folivo.png")) + u'\n' +
           QStringLiteral("Terminal=false\n"
                          "Categories=Office;Calendar;\n"
                          "StartupNotify=true\n") +
           QStringLiteral("StartupWMClass=") + windowClass() + u'\n';
}

}  // namespace DesktopEntry

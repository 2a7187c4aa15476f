/*
 * Helpers for temporary file names, the busy cursor and message texts. A temporary name is a
 * folder, a prefix and a fresh GUID, and the text "ERROR" marks every failure; callers compare the
 * result against it. The cursor calls and the sleep all go through the shared storage context.
 */
#include "GeneralHelperLibrary.h"

#include "StorageContext.h"

#include <QFile>
#include <QUuid>

QString createGuidString()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return QString();
    return id.toString(QUuid::WithBraces).toUpper();
}

QString withTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty, so the name that results is relative.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString getTempFileName(const QString& folder, const QString& prefix)
{
    const QString guid = createGuidString();
    if (guid.isEmpty())
        return QStringLiteral("ERROR");
    return withTrailingSeparator(folder) + prefix + u'_' + guid + QStringLiteral(".tmp");
}

QString createTempFile(const QString& folder, const QString& prefix)
{
    const QString name = getTempFileName(folder, prefix);
    if (name == QLatin1String("ERROR"))
        return name;
    QFile file(name);
    // NewOnly fails when the name already exists, so a GUID clash never reuses a file that belongs
    // to someone else.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("ERROR");
    file.close();
    return name;
}

QString createFolivoTempFile(const QString& folder)
{
    return createTempFile(folder, QStringLiteral("FolivoTempFile"));
}

void showBusyCursor()
{
    storageContext().setBusyCursor(true);
}

void showNormalCursor()
{
    storageContext().setBusyCursor(false);
}

void sleepWithBusyCursor(int milliseconds)
{
    // The scope object restores the normal cursor after the sleep, even if the sleep throws.
    TBusyCursorScope busy;
    storageContext().sleepMs(milliseconds);
}

// Substituted text is not searched again, and extra arguments are ignored. For example "%s of %s"
// with ["3"] gives "3 of %s", and "%s" with ["%s", "x"] gives "%s".
QString formatText(const QString& format, const QStringList& arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const qsizetype found = format.indexOf(QLatin1String("%s"), pos);
        if (found < 0 || next >= arguments.size()) {
            result += QStringView(format).mid(pos);
            break;
        }
        result += QStringView(format).mid(pos, found - pos);
        result += arguments[next++];
        pos = found + 2;
    }
    return result;
}

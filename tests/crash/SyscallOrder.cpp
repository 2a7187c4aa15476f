/*
 * Parses an strace trace taken with -f and -y and checks it for the order that keeps saves whole
 * across a power cut, for files directly inside one folder. completeCalls() first rejoins calls
 * that strace split between threads. checkSyscallOrder() then walks the successful calls in order,
 * noting for each path the index of its last write and last flush, and which files were opened for
 * writing in place. It also tracks the last creation or rename in the folder and the last flush of
 * the folder itself. It returns counts of renames, creations and flushes together with a text for
 * each broken rule.
 */
#include "SyscallOrder.h"

#include <QSet>

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <fcntl.h>

namespace {

// Matches names ending in _nw_, _ds_ or _kept_, then a braced 36-character id of hex digits and
// dashes, then .tmp; these are the save's working files, which may be written directly.
bool isTemporaryName(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("_(nw|ds|kept)_\\{[0-9A-Fa-f-]{36}\\}\\.tmp$"));
    return pattern.match(path).hasMatch();
}

// "/d/A.xml" gives "/d"; both "/d" and a name without any slash give "/".
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// strace -f splits a call that another thread interrupts into an "<unfinished ...>"
// line and a "<... name resumed>" line; this joins them again.
QStringList completeCalls(const QByteArray& trace)
{
    // Accepts both "7  call", as strace writes with -o, and "[pid 7] call"; a line with neither
    // keeps pid 0.
    static const QRegularExpression pidPrefix(QStringLiteral("^(?:\\[pid\\s+)?(\\d+)\\]?\\s+(.*)$"));
    static const QRegularExpression resumed(QStringLiteral("^<\\.\\.\\. \\w+ resumed>\\s?(.*)$"));
    // Halves are held per pid, so halves from different threads are never joined.
    QHash<QString, QString> pending;
    QStringList calls;
    for (const QByteArray& raw : trace.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        QString pid = QStringLiteral("0");
        const QRegularExpressionMatch match = pidPrefix.match(line);
        if (match.hasMatch()) {
            pid = match.captured(1);
            line = match.captured(2);
        }
        if (line.endsWith(QLatin1String("<unfinished ...>"))) {
            // "<unfinished ...>" is 16 characters. For example, "fsync(3<...>" is stored here and
            // later joined with ") = 0" from "<... fsync resumed>) = 0". A resumed line with no
            // stored half keeps only its tail, which names no traced call.
            pending[pid] = line.chopped(16).trimmed();
            continue;
        }
        const QRegularExpressionMatch rest = resumed.match(line);
        if (rest.hasMatch()) {
            line = pending.take(pid) + rest.captured(1);
        }
        calls << line;
    }
    return calls;
}

// The path strace -y shows for a descriptor argument: name(3</a/b>, ...
QString descriptorPath(const QString& call)
{
    // Empty when the first argument is not a plain descriptor, such as AT_FDCWD; folderOf() turns
    // an empty path into "/", so it matches no other folder.
    static const QRegularExpression first(QStringLiteral("^\\w+\\(\\d+<([^>]*)>"));
    const QRegularExpressionMatch match = first.match(call);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList quotedArguments(const QString& call)
{
    // Backslash escapes are kept as written, not decoded.
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList found;
    auto it = quoted.globalMatch(call);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

bool succeeded(const QString& call)
{
    // Failed calls ("= -1 ENOENT") and calls with no numeric result ("= ?") count as not succeeded
    // and are skipped.
    static const QRegularExpression result(QStringLiteral("\\)\\s+=\\s+(-?\\d+)"));
    const QRegularExpressionMatch match = result.match(call);
    return match.hasMatch() && match.captured(1).toLongLong() >= 0;
}

}  // namespace

TSyscallOrder checkSyscallOrder(const QByteArray& trace, const QString& folderPath)
{
    TSyscallOrder order;
    // A trailing slash is dropped so that "/d/" compares equal to what folderOf() returns.
    const QString folder = folderPath.endsWith(u'/') ? folderPath.chopped(1) : folderPath;
    // Only direct children count; files in subfolders are ignored.
    auto inFolder = [&folder](const QString& path) { return folderOf(path) == folder; };
    // Both maps hold indexes into calls; a last write later than the last flush means the content
    // is not yet flushed.
    QMap<QString, int> lastWrite;
    QMap<QString, int> lastSync;
    // Files written in place count only when they stay: a probe that is
    // deleted again holds no data.
    QMap<QString, QString> inPlace;
    QSet<QString> written;
    // Index and text of the last exclusive creation, rename or link into the folder; a folder
    // flush must come after it.
    int lastFolderChange = -1;
    QString lastChangeText;
    int lastFolderSync = -1;

    const QStringList calls = completeCalls(trace);
    for (int i = 0; i < calls.size(); ++i) {
        const QString& call = calls.at(i);
        const QString name = call.section(u'(', 0, 0);
        if (!succeeded(call))
            continue;
        if (name == QLatin1String("openat") || name == QLatin1String("open") || name == QLatin1String("creat")) {
            const QString path = quotedArguments(call).value(0);
            // Working files may be opened in any mode, since only their rename makes them visible.
            if (!inFolder(path) || isTemporaryName(path))
                continue;
            const bool writes = call.contains(QLatin1String("O_WRONLY")) || call.contains(QLatin1String("O_RDWR")) ||
                                name == QLatin1String("creat");
            const bool fresh = call.contains(QLatin1String("O_CREAT")) && call.contains(QLatin1String("O_EXCL"));
            // O_TRUNC, or a writing open without an exclusive create, marks the file as possibly
            // written in place; the verdict waits until the end of the trace.
            if (call.contains(QLatin1String("O_TRUNC")) || (writes && !fresh))
                inPlace[path] = call;
            // An exclusive create adds a directory entry, so the folder needs a flush after it.
            if (fresh) {
                ++order.creations;
                lastFolderChange = i;
                lastChangeText = call;
            }
        } else if (name.startsWith(QLatin1String("write")) || name.startsWith(QLatin1String("pwrite")) ||
                   name == QLatin1String("ftruncate")) {
            // Write calls name their file only through the descriptor; working files count here
            // too, so that their flush can be checked at the rename.
            const QString path = descriptorPath(call);
            if (inFolder(path)) {
                lastWrite[path] = i;
                written.insert(path);
            }
        } else if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync")) {
            const QString path = descriptorPath(call);
            if (path == folder) {
                lastFolderSync = i;
                ++order.folderSyncs;
            } else if (inFolder(path)) {
                lastSync[path] = i;
                ++order.fileSyncs;
            }
        } else if (name.startsWith(QLatin1String("rename")) || name.startsWith(QLatin1String("link"))) {
            const QStringList paths = quotedArguments(call);
            const QString from = paths.value(0);
            const QString to = paths.value(1);
            if (!inFolder(to))
                continue;
            // A file never flushed reads as -1, below any write index.
            if (lastWrite.contains(from) && lastSync.value(from, -1) < lastWrite.value(from))
                order.faults << QStringLiteral("moved before its content was flushed: ") + call;
            // A rename onto a working name, or a link, is not counted and leaves the write history
            // under the old name; it still counts as a folder change.
            if (name.startsWith(QLatin1String("rename")) && !isTemporaryName(to)) {
                ++order.renames;
                // The content goes with the file to its new name.
                if (lastWrite.contains(from)) {
                    lastWrite[to] = lastWrite.take(from);
                    lastSync[to] = lastSync.take(from);
                }
            }
            lastFolderChange = i;
            lastChangeText = call;
        } else if (name == QLatin1String("unlink") || name == QLatin1String("unlinkat")) {
            // Deleting a file forgets it, so a probe that is written and then removed leaves no
            // fault.
            const QString path = quotedArguments(call).value(0);
            inPlace.remove(path);
            lastWrite.remove(path);
            lastSync.remove(path);
        } else if (name == QLatin1String("truncate")) {
            const QString path = quotedArguments(call).value(0);
            if (inFolder(path) && !isTemporaryName(path))
                order.faults << QStringLiteral("written in place: ") + call;
        }
    }
    // A file opened for writing but never written (a lock file held for its
    // byte locks) changes no data.
    for (auto it = inPlace.cbegin(); it != inPlace.cend(); ++it) {
        // Only files truncated on open, or actually written, are reported.
        if (it.value().contains(QLatin1String("O_TRUNC")) || written.contains(it.key()))
            order.faults << QStringLiteral("written in place: ") + it.value();
    }
    for (auto it = lastWrite.cbegin(); it != lastWrite.cend(); ++it) {
        if (lastSync.value(it.key(), -1) < it.value())
            order.faults << QStringLiteral("never flushed after its last write: ") + it.key();
    }
    // Only a trace with a folder change needs a folder flush, and that flush must come after the
    // last change.
    if (lastFolderChange >= 0 && lastFolderSync < lastFolderChange)
        order.faults << QStringLiteral("the folder was not flushed after: ") + lastChangeText;
    return order;
}

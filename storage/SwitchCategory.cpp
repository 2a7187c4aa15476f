/*
 * Exchanges the files of two neighbouring categories and, once checksums confirm the swap, their
 * entries in the column records. TCategoryFileOperations wraps each file system step so that
 * TExchangeRun can be driven by another implementation. switchCategory checks the indices, runs
 * one TExchangeRun and swaps the TCategory entries only when the run reports exchanged.
 * TExchangeRun takes the neighbour's read-only mark and records MD5 checksums of both files. It
 * then exchanges the files in one step or through three renames via a scratch name, touches both,
 * and puts them back when the checksums do not match.
 */
#include "SwitchCategory.h"

#include "FileOperations.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "StorageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The read-only mark is the lock that run() tests and takes on the neighbour's file.
bool TCategoryFileOperations::isReadOnly(const QString& fileName)
{
    return isFileReadOnly(fileName);
}

bool TCategoryFileOperations::setReadOnly(const QString& fileName, bool readOnly)
{
    return setFileReadOnly(fileName, readOnly);
}

TCategoryFileOperations::TExchange TCategoryFileOperations::exchange(const QString& first, const QString& second)
{
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    // RENAME_EXCHANGE swaps two existing names atomically, so neither name is absent at any
    // moment.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
        return TExchange::Exchanged;
    // These codes mean the kernel or file system lacks the exchange flag, so the caller falls back
    // to three renames; any other errno, such as a missing file, counts as a failure.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
        return TExchange::Unsupported;
    return TExchange::Failed;
}

bool TCategoryFileOperations::rename(const QString& from, const QString& to)
{
    return storageContext().renameFile(from, to);
}

bool TCategoryFileOperations::exists(const QString& fileName)
{
    return QFileInfo::exists(fileName);
}

QString TCategoryFileOperations::checksum(const QString& fileName)
{
    return getFileChecksum(fileName);
}

bool TCategoryFileOperations::touch(const QString& fileName)
{
    // A null times pointer sets both access and modification time to the current time.
    return ::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), nullptr, 0) == 0;
}

TCategoryFileOperations& realCategoryFileOperations()
{
    // Constructed once on first use; switchCategory takes it as its default operations.
    static TCategoryFileOperations operations;
    return operations;
}

QString exchangeScratchName(const QString& dataFolder, int upperIndex, const QString& runScratchName)
{
    // Only the file name part of runScratchName is kept. For example, a run scratch
    // "/x/Rename_a.tmp" with upper index 2 gives the data folder, then the file name of category
    // 2, then "_Rename_a.tmp".
    return withTrailingSeparator(dataFolder) + getCategoryFilenameFromIndex1to60(upperIndex) + u'_' +
           QFileInfo(runScratchName).fileName();
}

QString couldNotMoveCategoryMessage(int step)
{
    // The step numbers used in this file: 1 for taking the neighbour's mark, 2 for the exchange or
    // the first two renames, 3 for the third rename, 4 for an unreadable file and 5 for an
    // exception.
    return QStringLiteral("FATAL ERROR! Could not move Category! Please close Folivo with\r\nthe option \"Exit (No "
                          "Save)\" from the main menu, make a backup of your Folivo folder.\r\nPlease contact ") +
           FolivoSettings::supportEmail() + u' ' + QString::number(step);
}

namespace {

QString checksumMessage(int which, const QString& problem)
{
    // which is 1 or 2 and names the file whose checksum is wrong.
    return QStringLiteral("ERROR: While moving the categories a checksum%1 error has occured! %2 Please check the "
                          "medium where you save the files and check your Folivo database for integry.")
        .arg(which)
        .arg(problem);
}

QString reportAgainMessage()
{
    return QStringLiteral("If this bug occurs again, please report this bug to the Folivo team:\r\n") +
           FolivoSettings::supportEmail();
}

QString native(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// A lock on the file itself (not its name) while it moves through the scratch
// name: the start-up of another instance leaves a scratch file so held alone.
class THeldWhileMoving
{
public:
    // The flock waits until the lock is free. The lock belongs to the open file and not to its
    // name, so it follows the file through the renames. If open fails, nothing is held and the
    // move goes on without the lock.
    explicit THeldWhileMoving(const QString& fileName)
        : m_fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    // Closing the descriptor drops the flock.
    ~THeldWhileMoving()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    THeldWhileMoving(const THeldWhileMoving&) = delete;
    THeldWhileMoving& operator=(const THeldWhileMoving&) = delete;

private:
    // Negative when open failed.
    int m_fd;
};

// One exchange of the two files and everything known about where their
// contents are afterwards.
class TExchangeRun
{
public:
    // With first=21 and second=20, m_upper binds to m_a (category 21's file) and m_lower to m_b,
    // and the scratch name is built from index 21. m_upper and m_lower refer to m_a and m_b, which
    // are declared earlier and so are already initialised.
    TExchangeRun(const TSwitchRequest& request, TCategoryFileOperations& operations)
        : m_ops(operations),
          m_a(withTrailingSeparator(request.dataFolder) + getCategoryFilenameFromIndex1to60(request.first)),
          m_b(withTrailingSeparator(request.dataFolder) + getCategoryFilenameFromIndex1to60(request.second)),
          m_upper(request.first > request.second ? m_a : m_b),
          m_lower(request.first > request.second ? m_b : m_a),
          m_scratch(exchangeScratchName(request.dataFolder, qMax(request.first, request.second), request.scratchName))
    {
    }

    TSwitchResult run()
    {
        // Default members: not exchanged, not locked, no scratch kept.
        TSwitchResult result;
        // The neighbour's lock, tested and taken in the same step as the exchange.
        if (m_ops.isReadOnly(m_b)) {
            // The neighbour is already marked, so another instance owns it; nothing is changed and
            // no message is shown.
            result.secondLocked = true;
            return result;
        }
        // Step 1: the neighbour's mark could not be set, so nothing has moved. m_b stays unmarked,
        // and m_a keeps whatever mark it had.
        if (!m_ops.setReadOnly(m_b, true)) {
            fail(1, QString());
            return result;
        }
        // Taken before anything moves; verifyExchange, verifyUnchanged and whereContentsAre
        // compare against these.
        m_beforeA = m_ops.checksum(m_a);
        m_beforeB = m_ops.checksum(m_b);
        if (m_beforeA.isEmpty() || m_beforeB.isEmpty()) {
            // A file that cannot be read is not moved: nothing has changed yet.
            fail(4, QStringLiteral("\r\n") + native(m_beforeA.isEmpty() ? m_a : m_b));
            // Only the neighbour's mark is given back; this instance's own mark on m_a was set
            // elsewhere and stays.
            m_ops.setReadOnly(m_b, false);
            return result;
        }
        const int failedStep = exchangeFiles();
        // Touched even after a failure, because renames may already have moved contents that other
        // instances must notice.
        touchBoth();
        if (failedStep != 0) {
            // Reports where each category's contents ended up, then whether they still match their
            // original names. Any scratch file that still holds data is returned so the caller
            // does not delete it.
            fail(failedStep, whereContentsAre());
            verifyUnchanged();
            result.keptScratch = keptScratch();
            releaseLocks();
            return result;
        }
        // Reached only when the exchange or all three renames succeeded; the checksums decide the
        // result.
        result.exchanged = verifyExchange();
        if (!result.exchanged)
            result.keptScratch = keptScratch();
        releaseLocks();
        return result;
    }

private:
    // 0 when the two files changed places, else the failure message's step.
    int exchangeFiles()
    {
        // The one-step exchange is tried first; a real failure (2) skips the renames entirely.
        switch (m_ops.exchange(m_a, m_b)) {
        case TCategoryFileOperations::TExchange::Exchanged:
            return 0;
        case TCategoryFileOperations::TExchange::Failed:
            return 2;
        case TCategoryFileOperations::TExchange::Unsupported:
            break;
        }
        // Always the upper file through the scratch name that carries its name,
        // whichever way the category moves.
        m_scratchUsed = true;
        // The lock is held across all three renames and released when the function returns.
        const THeldWhileMoving held(m_upper);
        if (!m_ops.rename(m_upper, m_scratch))
            return 2;
        // The upper file is already under the scratch name; if the lower one cannot take its
        // place, the upper one is moved back.
        if (!m_ops.rename(m_lower, m_upper)) {
            if (m_ops.exists(m_scratch))
                m_ops.rename(m_scratch, m_upper);
            return 2;
        }
        // The lower contents now sit under the upper name. They are moved back to the lower name
        // first, which frees the upper name for the scratch file.
        if (!m_ops.rename(m_scratch, m_lower)) {
            if (m_ops.exists(m_upper))
                m_ops.rename(m_upper, m_lower);
            if (m_ops.exists(m_scratch))
                m_ops.rename(m_scratch, m_upper);
            return 3;
        }
        return 0;
    }

    // Both files are this instance's from the moment the neighbour's was taken:
    // the marks go with the exchange. A mark that stays is an old lock, which
    // the user is offered to break when the category is next changed.
    void releaseLocks()
    {
        // Both marks go, including this instance's own on its category.
        m_ops.setReadOnly(m_a, false);
        m_ops.setReadOnly(m_b, false);
    }

    void touchBoth()
    {
        // A rename keeps the file's time: without a new one another instance
        // showing either category would take the moved file for its own.
        m_ops.touch(m_a);
        m_ops.touch(m_b);
    }

    bool verifyExchange()
    {
        // After an exchange, m_a must hold what m_b held before and m_b what m_a held.
        const QString afterA = m_ops.checksum(m_a);
        const QString afterB = m_ops.checksum(m_b);
        if (afterA.isEmpty() || afterB.isEmpty()) {
            // A file that is unreadable after moving is step 4; the exchange is run once more to
            // put the names back.
            fail(4, bothFiles());
            putBack();
            return false;
        }
        // Example: before A=X and B=Y, the only success is after A=Y and B=X.
        if (afterA == m_beforeB && afterB == m_beforeA)
            return true;
        // Set when A still holds its old contents, meaning nothing moved. This suppresses the
        // second "report again" message.
        bool notExchanged = false;
        if (afterA != m_beforeB) {
            // Each of the three branches explains a different kind of mismatch for file 1.
            if (afterA == afterB) {
                showError(checksumMessage(1, QStringLiteral("Both checksums of the moved files are the same!")) +
                          bothFiles());
            } else if (afterA != m_beforeA) {
                showError(checksumMessage(1, QStringLiteral("checksum1 of the moved files is not correct!")) +
                          bothFiles());
            } else {
                notExchanged = true;
                showError(checksumMessage(1, QStringLiteral("Both checksums of the moved files are switched!")) +
                          bothFiles());
            }
            showError(reportAgainMessage());
        }
        // The same check for file 2. When B still holds its old contents, no message is shown for
        // it, because the file 1 message already covered it.
        if (afterB != m_beforeA) {
            if (afterA == afterB)
                showError(checksumMessage(2, QStringLiteral("Both checksums of the moved files are the same!")) +
                          bothFiles());
            else if (afterB != m_beforeB)
                showError(checksumMessage(2, QStringLiteral("checksum2 of the moved files is not correct!")) +
                          bothFiles());
            if (!notExchanged)
                showError(reportAgainMessage());
        }
        // Not exchanged at all: nothing to put back.
        if (!(afterA == m_beforeA && afterB == m_beforeB))
            putBack();
        return false;
    }

    // The names stay where they are, so the files go back to theirs too.
    void putBack()
    {
        // The same exchange as before; swapping the two files a second time brings each file's
        // contents back to its own name.
        const int failedStep = exchangeFiles();
        touchBoth();
        if (failedStep != 0)
            fail(failedStep, whereContentsAre());
        verifyUnchanged();
    }

    void verifyUnchanged()
    {
        const QString nowA = m_ops.checksum(m_a);
        const QString nowB = m_ops.checksum(m_b);
        // Each file that differs from its checksum before the move produces one fatal message and
        // one request to report it.
        for (const bool differs : {nowA != m_beforeA, nowB != m_beforeB}) {
            if (!differs)
                continue;
            showError(QStringLiteral("FATAL ERROR: While moving the categories a checksum error has occured that "
                                     "could not be solved! Please check the medium where you save the files and "
                                     "check your Folivo database for integry.") +
                      bothFiles() + whereContentsAre());
            showError(QStringLiteral("Please report this bug and all the circumstances to the Folivo team:\r\n") +
                      FolivoSettings::supportEmail());
        }
    }

    // Lines naming the file that now holds a category found away from its own name.
    QString whereContentsAre()
    {
        // Current checksums under both names and, if the renames used it, under the scratch name;
        // an empty scratch checksum never matches a recorded one.
        const QString nowA = m_ops.checksum(m_a);
        const QString nowB = m_ops.checksum(m_b);
        const QString nowScratch = m_scratchUsed && m_ops.exists(m_scratch) ? m_ops.checksum(m_scratch) : QString();
        QString text;
        // Nothing is written for a file whose own name still holds its old contents. Otherwise the
        // names are searched in the order A, B, scratch and the first match is named. Example:
        // after a failed step 2 the upper contents are reported as being in the scratch file.
        const auto locate = [&](const QString& own, const QString& digest, const QString& ownNow) {
            if (ownNow == digest)
                return;
            QString holder;
            if (nowA == digest)
                holder = m_a;
            else if (nowB == digest)
                holder = m_b;
            else if (nowScratch == digest)
                holder = m_scratch;
            if (holder.isEmpty())
                text += QStringLiteral("\r\nThe category of %1 was not found under any of the names.").arg(native(own));
            else
                text += QStringLiteral("\r\nThe category of %1 is now in %2.").arg(native(own), native(holder));
        };
        locate(m_a, m_beforeA, nowA);
        locate(m_b, m_beforeB, nowB);
        return text;
    }

    QString keptScratch()
    {
        // A non-empty result means a category's data still lives under the scratch name.
        return m_scratchUsed && m_ops.exists(m_scratch) ? m_scratch : QString();
    }

    QString bothFiles() const
    {
        return QStringLiteral("\r\n") + native(m_a) + QStringLiteral("\r\n") + native(m_b);
    }

    void fail(int step, const QString& details)
    {
        showError(couldNotMoveCategoryMessage(step) + details);
    }

    static void showError(const QString& text)
    {
        // All messages from the run go through the storage context's user dialogs.
        storageContext().talk().showError(text);
    }

    TCategoryFileOperations& m_ops;
    const QString m_a;
    const QString m_b;
    // References to m_a or m_b, chosen by which index is larger.
    const QString& m_upper;
    const QString& m_lower;
    const QString m_scratch;
    // Empty until run() reads them; an empty checksum means the file could not be read.
    QString m_beforeA;
    QString m_beforeB;
    bool m_scratchUsed = false;
};

int columnOfIndex(int index)
{
    // With 20 categories per column, as the borders 20/21 and 40/41 imply, index 21 gives 20/20+1
    // = 2 and index 20 gives 19/20+1 = 1.
    return (index - 1) / kCategoriesPerColumn + 1;
}

TCategory& entryOfIndex(std::array<TColumn*, kColumnCount>& columns, int index)
{
    // The 1-based row within the column. Index 21 gives 20%20+1 = 1, the first category of column
    // 2.
    return columns[size_t(columnOfIndex(index) - 1)]->category((index - 1) % kCategoriesPerColumn + 1);
}

}  // namespace

TSwitchResult switchCategory(const TSwitchRequest& request, std::array<TColumn*, kColumnCount> columns,
                             TCategoryFileOperations& operations)
{
    const int a = request.first;
    const int b = request.second;
    // Only neighbours change places; a pair across a column border is 20/21 or 40/41.
    if (a < 1 || a > kCategoryCount || b < 1 || b > kCategoryCount || qAbs(a - b) != 1) {
        const int column = qBound(1, columnOfIndex(a), kColumnCount);
        storageContext().talk().showError(QStringLiteral("Error: Switch Category Problem %1!").arg(column));
        // An empty result: nothing was exchanged and no scratch file was kept.
        return {};
    }
    try {
        TSwitchResult result = TExchangeRun(request, operations).run();
        if (result.exchanged)
            std::swap(entryOfIndex(columns, a), entryOfIndex(columns, b));
        return result;
    } catch (...) {
        // Any exception is reported as step 5 and the column entries are left as they were.
        storageContext().talk().showError(couldNotMoveCategoryMessage(5));
        return {};
    }
}

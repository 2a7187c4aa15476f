// Kills a process at random instants while it saves a data file with the
// program's own writer, many times for every writer. After each kill the
// start-up recovery runs on the folder (now and then the whole program starts
// on it and ends by SIGTERM), and then:
//   - the data file holds, byte for byte, the last version the saver finished
//     or the one it was writing, never anything else, nothing empty or cut;
//   - no temporary or backup file of a save is left, except those the recovery
//     kept and named to the user;
//   - fvtool verify finds the folder healthy.
// The same for a restore of the whole database from a backup: afterwards every
// file is that of the last backup recovered, or every file that of the one
// being recovered, and a restore the kill cut off has been told about. And for
// an exchange of two categories by three renames (the way where the file
// system cannot exchange two names in one step): both categories whole, in
// their places or exchanged, and an exchange the kill cut off told about.
//
// FV_CRASH_KILLS (kills per writer, 18 by default) and FV_CRASH_PROGRAM_EVERY
// (the whole program starts after every n-th kill, 6 by default) make the long
// form: make crashtest.

#include "BackupRestore.h"
#include "CrashWriters.h"
#include "FileOperations.h"
#include "LoadSaveColumn.h"
#include "SaveRecovery.h"
#include "StagedReplacement.h"
#include "StorageContext.h"
#include "TestFiles.h"
#include "TestSeed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

constexpr int kTimeoutMs = 60000;

int setting(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The saver ran as far as its last "saved" line.
int lastSaved(const QByteArray& output)
{
    int last = -1;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("saved "))
            last = line.mid(6).toInt();
    }
    return last;
}

struct TFigures
{
    int kills = 0;
    int killedBeforeFirstSave = 0;
    int newContent = 0;  // kills after which the version being written was in place
    int keptLeftovers = 0;
    int programStarts = 0;
    int verified = 0;
    qint64 milliseconds = 0;
};

}  // namespace

class CrashTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_log;
    QRandomGenerator m_random;
    QMap<QString, TFigures> m_figures;

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FV_SCRIPTED_TALK", m_log);
        env.insert("HOME", m_root.path());
        env.insert("TMPDIR", m_root.path());
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    // Starts fv on the folder, waits until it is up and ends it as a logout does.
    void runProgram()
    {
        QFile::remove(m_log);
        QProcess fv;
        fv.setProcessEnvironment(programEnvironment());
        fv.start(m_folder + "/fv", {});
        QVERIFY(fv.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readAll(m_log).contains("event: started"), kTimeoutMs);
        ::kill(pid_t(fv.processId()), SIGTERM);
        QVERIFY(fv.waitForFinished(kTimeoutMs));
        QCOMPARE(fv.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fv.exitCode(), 0);
    }

    void verifyFolder()
    {
        QProcess tool;
        tool.start(m_folder + "/fvtool", {"verify", m_folder});
        QVERIFY(tool.waitForFinished(kTimeoutMs));
        const QByteArray output = tool.readAllStandardOutput();
        if (tool.exitCode() != 0)
            qWarning("%s", output.constData());
        QCOMPARE(tool.exitCode(), 0);
    }

    // Leftovers of saves under their own names, and the kept ones.
    QStringList leftovers(const QString& kind) const
    {
        static const QRegularExpression pattern(QStringLiteral("_(ds|nw|kept)_\\{[0-9A-F-]{36}\\}\\.tmp$"));
        QStringList found;
        for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (match.hasMatch() && (kind.isEmpty() || match.captured(1) == kind))
                found << name;
        }
        return found;
    }

    // The time one save takes, so the kills spread over whole saves.
    qint64 saveMicroseconds(const QString& writer, int count = 20)
    {
        QProcess saver;
        QElapsedTimer clock;
        clock.start();
        saver.start(QStringLiteral(FV_CRASH_SAVER), {writer, m_folder, "1", QString::number(count)});
        if (!saver.waitForFinished(kTimeoutMs) || saver.exitCode() != 0)
            return -1;
        return clock.nsecsElapsed() / 1000 / count;
    }

    // Starts the saver on the folder and kills it somewhere in its first few
    // rounds; the last version it finished, -1 when none.
    int runAndKill(const QString& writer, int version, qint64 roundMicroseconds)
    {
        QProcess saver;
        saver.start(QStringLiteral(FV_CRASH_SAVER), {writer, m_folder, QString::number(version)});
        if (!saver.waitForReadyRead(kTimeoutMs))
            return -2;
        QThread::usleep(ulong(m_random.bounded(qint64(0), 4 * roundMicroseconds + 200)));
        ::kill(pid_t(saver.processId()), SIGKILL);
        if (!saver.waitForFinished(kTimeoutMs))
            return -2;
        return lastSaved(saver.readAllStandardOutput());
    }

    QMap<QString, QByteArray> restoredFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : CrashWriters::restoredNames())
            files.insert(name, readAll(m_folder + '/' + name));
        return files;
    }

    QMap<QString, QByteArray> restoredVersion(int version) const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : CrashWriters::restoredNames())
            files.insert(name, CrashWriters::restoredContent(m_folder, name, version));
        return files;
    }

    QStringList restoreStages() const
    {
        return QDir(m_folder).entryList({QLatin1String(kRestoreStagePrefix) + QStringLiteral("*")},
                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QMap<QString, QByteArray> categoryFiles() const
    {
        QMap<QString, QByteArray> files;
        for (int index = 1; index <= kCategoryCount; ++index) {
            const QString name = getCategoryFilenameFromIndex1to60(index);
            files.insert(name, readAll(m_folder + '/' + name));
        }
        return files;
    }

    static void swapCategories(QMap<QString, QByteArray>& files)
    {
        const QString lower = getCategoryFilenameFromIndex1to60(CrashWriters::kExchangedFirst);
        const QString upper = getCategoryFilenameFromIndex1to60(CrashWriters::kExchangedSecond);
        std::swap(files[lower], files[upper]);
    }

    // Scratch files of exchanges, also the kind older versions named.
    QStringList exchangeLeftovers() const
    {
        static const QRegularExpression pattern(QStringLiteral("^(.+_)?Rename(_\\{[0-9A-F-]{36}\\})?\\.tmp$"));
        QStringList found;
        for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
            if (pattern.match(name).hasMatch())
                found << name;
        }
        return found;
    }

    static QStringList differing(const QMap<QString, QByteArray>& found, const QMap<QString, QByteArray>& expected)
    {
        QStringList names;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (found.value(it.key()) != it.value())
                names << it.key();
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The kill instants are random; timing still varies, but the same
        // seed replays the same sequence of instants.
        m_random.seed(testSeed());
        QVERIFY(m_root.isValid());
        m_folder = m_root.filePath("prog");
        m_log = m_root.filePath("talk.log");
        QVERIFY(QDir().mkpath(m_folder + "/System"));
        QVERIFY(copyFile(FV_DIST_DIR "/fv", m_folder + "/fv"));
        QVERIFY(copyFile(FV_DIST_DIR "/fvtool", m_folder + "/fvtool"));
        QVERIFY(copyFile(FV_DIST_DIR "/System/libfv.so", m_folder + "/System/libfv.so"));
        // The first start makes every file; later starts only recover and read.
        runProgram();
        verifyFolder();
    }

    void killDuringSaves_data()
    {
        QTest::addColumn<QString>("writer");
        for (const QString& writer : CrashWriters::names())
            QTest::newRow(qPrintable(writer)) << writer;
    }

    void killDuringSaves()
    {
        QFETCH(QString, writer);
        const int kills = setting("FV_CRASH_KILLS", 18);
        const int programEvery = setting("FV_CRASH_PROGRAM_EVERY", 6);
        const QString file = m_folder + '/' + CrashWriters::dataFile(writer);
        const qint64 saveTime = saveMicroseconds(writer);
        QVERIFY2(saveTime > 0, "the saver does not run");
        TFigures& figures = m_figures[writer];
        QElapsedTimer clock;
        clock.start();

        QByteArray before = readAll(file);
        int version = 1000;
        for (int kill = 0; kill < kills; ++kill) {
            QProcess saver;
            saver.start(QStringLiteral(FV_CRASH_SAVER), {writer, m_folder, QString::number(version)});
            QVERIFY(saver.waitForReadyRead(kTimeoutMs));
            // Anywhere in the first few saves, start-up of the saver included.
            QThread::usleep(ulong(m_random.bounded(qint64(0), 4 * saveTime + 200)));
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(kTimeoutMs));
            const int last = lastSaved(saver.readAllStandardOutput());
            ++figures.kills;

            const bool program = (kill + 1) % programEvery == 0;
            QStringList told;
            if (program) {
                runProgram();
                ++figures.programStarts;
                // The program told the user about every leftover it kept.
                const QByteArray talk = readAll(m_log);
                for (const QString& kept : leftovers("kept"))
                    if (talk.contains(kept.toUtf8()))
                        told << kept;
            } else {
                TStorageContext quiet;
                TStorageContext* previous = setStorageContext(&quiet);
                const TRecoveryReport report = recoverInterruptedSaves(m_folder);
                setStorageContext(previous);
                for (const QString& kept : report.kept)
                    told << QFileInfo(kept).fileName();
            }

            const QByteArray after = readAll(file);
            const QByteArray older = last < 0 ? before : CrashWriters::content(writer, last);
            const QByteArray newer = CrashWriters::content(writer, last < 0 ? version : last + 1);
            if (after != older && after != newer) {
                QFile::copy(file, m_root.filePath("failed-" + writer));
                QFAIL(qPrintable(QStringLiteral("%1 after a kill behind version %2: %3 bytes, neither the old (%4) "
                                                "nor the new (%5)")
                                     .arg(writer)
                                     .arg(last)
                                     .arg(after.size())
                                     .arg(older.size())
                                     .arg(newer.size())));
            }
            if (last < 0)
                ++figures.killedBeforeFirstSave;
            if (after == newer)
                ++figures.newContent;
            QCOMPARE(leftovers("ds"), QStringList());
            QCOMPARE(leftovers("nw"), QStringList());
            const QStringList kept = leftovers("kept");
            for (const QString& name : kept)
                QVERIFY2(told.contains(name), qPrintable(name + " was kept without a word to the user"));
            figures.keptLeftovers += int(kept.size());
            // The user has read them and cleared them away.
            for (const QString& name : kept)
                QVERIFY(QFile::remove(m_folder + '/' + name));
            verifyFolder();
            ++figures.verified;

            before = after;
            version = (last < 0 ? version : last) + 2;
        }
        figures.milliseconds = clock.elapsed();
        qInfo("%s: %d kills (%d before the first save ended, %d with the new version in place), %d kept "
              "leftovers told, %d program starts, %d folder checks, one save about %lld us, %lld ms",
              qPrintable(writer), figures.kills, figures.killedBeforeFirstSave, figures.newContent,
              figures.keptLeftovers, figures.programStarts, figures.verified, saveTime, figures.milliseconds);
    }

    void killDuringRestores()
    {
        const int kills = setting("FV_CRASH_KILLS", 18);
        const int programEvery = setting("FV_CRASH_PROGRAM_EVERY", 6);
        QVERIFY(CrashWriters::prepareRestore(m_folder));
        const qint64 restoreTime = saveMicroseconds("restore", 3);
        QVERIFY2(restoreTime > 0, "the restore does not run");
        TFigures& figures = m_figures["restore"];
        int interrupted = 0;
        QElapsedTimer clock;
        clock.start();

        QMap<QString, QByteArray> before = restoredFiles();
        int version = 1000;
        for (int kill = 0; kill < kills; ++kill) {
            const int last = runAndKill("restore", version, restoreTime);
            QVERIFY(last > -2);
            ++figures.kills;
            const bool cutOff = !restoreStages().isEmpty();

            bool told = false;
            if ((kill + 1) % programEvery == 0) {
                runProgram();
                ++figures.programStarts;
                told = readAll(m_log).contains("The recovery of your data from a backup did not end");
            } else {
                TStorageContext quiet;
                TStorageContext* previous = setStorageContext(&quiet);
                told = !recoverInterruptedRestores(m_folder).empty();
                recoverInterruptedSaves(m_folder);
                setStorageContext(previous);
            }

            const QMap<QString, QByteArray> after = restoredFiles();
            const QMap<QString, QByteArray> older = last < 0 ? before : restoredVersion(last);
            const QMap<QString, QByteArray> newer = restoredVersion(last < 0 ? version : last + 1);
            if (after != older && after != newer)
                QFAIL(qPrintable(QStringLiteral("restore killed behind version %1: neither old nor new. Not "
                                                "old: %2. Not new: %3")
                                     .arg(last)
                                     .arg(differing(after, older).join(' '), differing(after, newer).join(' '))));
            QVERIFY2(!cutOff || told, "a restore cut off was not told to the user");
            QCOMPARE(restoreStages(), QStringList());
            if (last < 0)
                ++figures.killedBeforeFirstSave;
            if (after == newer)
                ++figures.newContent;
            if (cutOff)
                ++interrupted;
            verifyFolder();
            ++figures.verified;

            before = after;
            version = (last < 0 ? version : last) + 2;
        }
        figures.milliseconds = clock.elapsed();
        qInfo("restore: %d kills (%d before the first restore ended, %d cut off a restore and were told, %d with "
              "the new backup in place), %d program starts, %d folder checks, one restore about %lld us, %lld ms",
              figures.kills, figures.killedBeforeFirstSave, interrupted, figures.newContent, figures.programStarts,
              figures.verified, restoreTime, figures.milliseconds);
    }

    // The three renames of an exchange where the file system cannot exchange
    // two names in one step, killed anywhere: afterwards the two categories
    // are where they were or exchanged, each whole, every other category
    // untouched, and an exchange the kill cut off has been told about.
    void killDuringExchanges()
    {
        const int kills = setting("FV_CRASH_KILLS", 18);
        const int programEvery = setting("FV_CRASH_PROGRAM_EVERY", 6);
        const QString lower = m_folder + '/' + getCategoryFilenameFromIndex1to60(CrashWriters::kExchangedFirst);
        const QString upper = m_folder + '/' + getCategoryFilenameFromIndex1to60(CrashWriters::kExchangedSecond);
        // Two categories that differ, so an exchange shows.
        QVERIFY(writeFileDurably(lower, CrashWriters::content("category", 1)));
        QVERIFY(writeFileDurably(upper, CrashWriters::content("category", 2)));
        const qint64 exchangeTime = saveMicroseconds("exchange");
        QVERIFY2(exchangeTime > 0, "the exchange does not run");
        TFigures& figures = m_figures["exchange"];
        int cutOff = 0;
        QElapsedTimer clock;
        clock.start();

        QMap<QString, QByteArray> before = categoryFiles();
        int version = 1000;
        for (int kill = 0; kill < kills; ++kill) {
            // A killed exchange keeps its locks, as any program killed while it
            // changes a category does; the user breaks them when asked.
            setFileReadOnly(lower, false);
            setFileReadOnly(upper, false);
            const int last = runAndKill("exchange", version, exchangeTime);
            QVERIFY(last > -2);
            ++figures.kills;
            const QStringList scratch = exchangeLeftovers();

            QStringList told;
            if ((kill + 1) % programEvery == 0) {
                runProgram();
                ++figures.programStarts;
                const QByteArray talk = readAll(m_log);
                for (const QString& name : scratch + leftovers("kept"))
                    if (talk.contains(name.toUtf8()))
                        told << name;
            } else {
                TStorageContext quiet;
                TStorageContext* previous = setStorageContext(&quiet);
                const TRecoveryReport report = recoverInterruptedSaves(m_folder);
                setStorageContext(previous);
                for (const TRecoveryReport::TExchangeUndone& undone : report.exchangesUndone)
                    told << QFileInfo(undone.leftover).fileName();
                for (const QString& kept : report.kept)
                    told << QFileInfo(kept).fileName();
                for (const QString& removed : report.removed)
                    told << QFileInfo(removed).fileName();
            }

            const QMap<QString, QByteArray> after = categoryFiles();
            const int finished = last < 0 ? 0 : last - version + 1;
            QMap<QString, QByteArray> older = before;
            if (finished % 2 == 1)
                swapCategories(older);
            QMap<QString, QByteArray> newer = older;
            swapCategories(newer);
            if (after != older && after != newer)
                QFAIL(qPrintable(QStringLiteral("exchange killed after %1 exchanges: neither before nor after "
                                                "one. Not as before: %2. Not exchanged: %3")
                                     .arg(finished)
                                     .arg(differing(after, older).join(' '), differing(after, newer).join(' '))));
            for (const QString& name : scratch)
                QVERIFY2(told.contains(name), qPrintable(name + " was settled without a word to the user"));
            QCOMPARE(exchangeLeftovers(), QStringList());
            const QStringList kept = leftovers("kept");
            for (const QString& name : kept)
                QVERIFY2(told.contains(name), qPrintable(name + " was kept without a word to the user"));
            figures.keptLeftovers += int(kept.size());
            for (const QString& name : kept)
                QVERIFY(QFile::remove(m_folder + '/' + name));
            if (!scratch.isEmpty())
                ++cutOff;
            if (after == newer)
                ++figures.newContent;
            if (last < 0)
                ++figures.killedBeforeFirstSave;
            verifyFolder();
            ++figures.verified;

            before = after;
            version = (last < 0 ? version : last) + 2;
        }
        figures.milliseconds = clock.elapsed();
        qInfo("exchange: %d kills (%d before the first exchange ended, %d cut off between the renames and told, %d "
              "with the two exchanged once more), %d kept leftovers told, %d program starts, %d folder checks, one "
              "exchange about %lld us, %lld ms",
              figures.kills, figures.killedBeforeFirstSave, cutOff, figures.newContent, figures.keptLeftovers,
              figures.programStarts, figures.verified, exchangeTime, figures.milliseconds);
    }

    void cleanupTestCase()
    {
        int kills = 0;
        for (const TFigures& figures : std::as_const(m_figures))
            kills += figures.kills;
        qInfo("%d kills over %d writers", kills, int(m_figures.size()));
    }
};

QTEST_GUILESS_MAIN(CrashTest)

#include "CrashTest.moc"

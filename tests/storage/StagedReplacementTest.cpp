// The journaled replacement of a database by a staged copy: cut off at every
// step, the next start finishes it or puts the old files back, never leaving
// some files old and some new.

#include "BackupRestore.h"
#include "FileCopy.h"
#include "RunningInstances.h"
#include "StagedReplacement.h"
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using TOutcome = TInterruptedRestore::TOutcome;
Q_DECLARE_METATYPE(TOutcome)

namespace {

struct TCrash
{
};

// The system's calls until the crashAt-th link or rename, which never returns:
// the process ends there as far as the files know. Those in failAt fail instead.
class TCrashingOperations : public TFileCopyOperations
{
public:
    int crashAt = 0;
    QList<int> failAt;
    int calls = 0;

    int renameFile(const QByteArray& from, const QByteArray& to) override
    {
        if (const int result = step())
            return result;
        return TFileCopyOperations::renameFile(from, to);
    }
    int linkFile(const QByteArray& existing, const QByteArray& newName) override
    {
        if (const int result = step())
            return result;
        return TFileCopyOperations::linkFile(existing, newName);
    }

private:
    int step()
    {
        ++calls;
        if (calls == crashAt)
            throw TCrash();
        return failAt.contains(calls) ? -1 : 0;
    }
};

// In replacement order; "fresh.xml" is new to the folder.
const QStringList kNames{"01-01-Category.nbw", "Column1.xml", "fresh.xml", "User.xml"};

QByteArray oldContent(const QString& name)
{
    return "old " + name.toLatin1() + "\r\n";
}

QByteArray newContent(const QString& name)
{
    return "new content of " + name.toLatin1() + "\r\n";
}

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class StagedReplacementTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TTestContext> m_context;
    QString m_folder;
    QString m_stage;

    // What stands under the names: "old", "new" or "mixed: ...".
    QString folderState()
    {
        QStringList old;
        QStringList fresh;
        for (const QString& name : kNames) {
            const QByteArray bytes = readFile(m_folder + name);
            if (bytes == newContent(name))
                fresh << name;
            else if (bytes == oldContent(name) || (name == "fresh.xml" && !QFile::exists(m_folder + name)))
                old << name;
        }
        if (old.size() == kNames.size())
            return "old";
        if (fresh.size() == kNames.size())
            return "new";
        return "mixed: old " + old.join(',') + ", new " + fresh.join(',');
    }

    QStringList stages() const
    {
        return QDir(m_folder).entryList({QLatin1String(kRestoreStagePrefix) + QStringLiteral("*")},
                                        QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_context = std::make_unique<TTestContext>();
        m_folder = m_dir->path() + "/";
        m_stage = m_folder + kRestoreStagePrefix + "{00000000-0000-0000-0000-000000000001}.tmp/";
        QVERIFY(QDir().mkdir(m_stage));
        for (const QString& name : kNames) {
            if (name != "fresh.xml")
                QVERIFY(writeFile(m_folder + name, oldContent(name)));
            QVERIFY(writeFile(m_stage + name, newContent(name)));
        }
    }

    void cleanup()
    {
        m_context.reset();
        m_dir.reset();
    }

    // Four files take seven links and renames; the eighth row is a kill after
    // the last rename, before the stage was removed.
    void cutOffReplacementIsFinishedOrUndone_data()
    {
        QTest::addColumn<int>("crashAt");
        QTest::addColumn<QList<int>>("failAt");  // a rename that fails first, so the undo is what is cut off
        QTest::addColumn<bool>("damaged");  // a staged file not yet in place is damaged by the crash
        QTest::addColumn<TOutcome>("outcome");
        for (int crashAt = 1; crashAt <= 8; ++crashAt) {
            QTest::addRow("cut at step %d", crashAt) << crashAt << QList<int>{} << false << TOutcome::Completed;
            // After the last rename no staged file is left to damage.
            QTest::addRow("cut at step %d, a staged file damaged", crashAt)
                << crashAt << QList<int>{} << true << (crashAt == 8 ? TOutcome::Completed : TOutcome::RolledBack);
        }
        QTest::newRow("last file failed, undo cut off") << 8 << QList<int>{7} << false << TOutcome::RolledBack;
        QTest::newRow("second file failed, undo cut off") << 5 << QList<int>{4} << false << TOutcome::RolledBack;
    }
    void cutOffReplacementIsFinishedOrUndone()
    {
        QFETCH(int, crashAt);
        QFETCH(QList<int>, failAt);
        QFETCH(bool, damaged);
        QFETCH(TOutcome, outcome);
        TCrashingOperations operations;
        operations.crashAt = crashAt;
        operations.failAt = failAt;
        bool crashed = false;
        try {
            replaceFromStage(m_stage, m_folder, kNames, operations, TStageJournal::Written);
        } catch (const TCrash&) {
            crashed = true;
        }
        QCOMPARE(crashed, crashAt <= 7 || !failAt.isEmpty());
        if (damaged) {
            for (const QString& name : kNames) {
                if (QFile::exists(m_stage + name)) {
                    QVERIFY(writeFile(m_stage + name, "new cont"));
                    break;
                }
            }
        }

        const std::vector<TInterruptedRestore> found = recoverInterruptedRestores(m_folder);

        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found.front().stage, m_stage);
        QCOMPARE(found.front().outcome, outcome);
        QCOMPARE(folderState(), outcome == TOutcome::Completed ? QString("new") : QString("old"));
        QCOMPARE(stages(), QStringList());
        QVERIFY(recoverInterruptedRestores(m_folder).empty());
    }

    void stageWithoutJournal_data()
    {
        QTest::addColumn<QByteArray>("journal");  // "" none
        QTest::addColumn<bool>("oldFileAside");
        QTest::addColumn<TOutcome>("outcome");
        QTest::newRow("cut off while copying") << QByteArray() << false << TOutcome::NothingReplaced;
        QTest::newRow("journal cut off while written")
            << QByteArray("FolivoReplaceJournal 1\n0123") << false << TOutcome::NothingReplaced;
        // Old files set aside that no journal tells about: nothing is moved, the user is told.
        QTest::newRow("old files aside, no journal") << QByteArray() << true << TOutcome::Kept;
    }
    void stageWithoutJournal()
    {
        QFETCH(QByteArray, journal);
        QFETCH(bool, oldFileAside);
        QFETCH(TOutcome, outcome);
        if (!journal.isEmpty())
            QVERIFY(writeFile(m_stage + kStageJournalName, journal));
        if (oldFileAside) {
            QVERIFY(QDir().mkdir(m_stage + kStageAsideFolder));
            QVERIFY(QFile::rename(m_folder + "User.xml", m_stage + kStageAsideFolder + "/User.xml"));
        }
        const std::vector<TInterruptedRestore> found = recoverInterruptedRestores(m_folder);
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found.front().outcome, outcome);
        QCOMPARE(stages().isEmpty(), outcome != TOutcome::Kept);
        if (oldFileAside)
            QCOMPARE(readFile(m_stage + kStageAsideFolder + "/User.xml"), oldContent("User.xml"));
        else
            QCOMPARE(folderState(), QString("old"));
    }

    // An old file that cannot go back stays in the stage, with the journal,
    // and the next start tries again.
    void rollBackThatCannotPutBackKeepsTheStage()
    {
        TCrashingOperations operations;
        operations.crashAt = 4;  // after the first file went in place and the second was set aside
        QVERIFY_THROWS_EXCEPTION(TCrash, replaceFromStage(m_stage, m_folder, kNames, operations,
                                                          TStageJournal::Written));
        QVERIFY(writeFile(m_stage + "User.xml", "damaged"));
        m_context->failRename = [](int, const QString&, const QString&) { return true; };
        QCOMPARE(recoverInterruptedRestores(m_folder).front().outcome, TOutcome::Kept);
        QCOMPARE(readFile(m_stage + kStageAsideFolder + "/01-01-Category.nbw"), oldContent("01-01-Category.nbw"));
        m_context->failRename = nullptr;
        QCOMPARE(recoverInterruptedRestores(m_folder).front().outcome, TOutcome::RolledBack);
        QCOMPARE(folderState(), QString("old"));
    }

    // A failed replacement that could put everything back leaves nothing to recover.
    void failedReplacementPutsBackAtOnce()
    {
        TCrashingOperations operations;
        operations.failAt = {6, 7};  // the last file can neither get a second name nor be moved aside
        const TStageReplacement result =
            replaceFromStage(m_stage, m_folder, kNames, operations, TStageJournal::Written);
        QCOMPARE(result.failedName, QString("User.xml"));
        QVERIFY(!result.stageKept);
        QCOMPARE(folderState(), QString("old"));
        discardStage(m_stage);
        QCOMPARE(stages(), QStringList());
    }

    // A restore may be running in the program that marks the folder.
    void leftAloneWhileAnotherProgramWorksThere()
    {
        QVERIFY(writeFile(m_stage + kStageJournalName, QByteArray("FolivoReplaceJournal 1\nend\n")));
        int ready[2];
        int release[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(release), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            TInstanceMark mark(m_folder);
            char byte = mark.held() ? 'y' : 'n';
            [[maybe_unused]] ssize_t done = ::write(ready[1], &byte, 1);
            done = ::read(release[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        QCOMPARE(byte, 'y');
        const bool untouched = recoverInterruptedRestores(m_folder).empty() && !stages().isEmpty();
        QCOMPARE(::write(release[1], &byte, 1), ssize_t(1));
        int status = 0;
        ::waitpid(child, &status, 0);
        for (const int fd : {ready[0], ready[1], release[0], release[1]})
            ::close(fd);
        QVERIFY(untouched);
        QCOMPARE(recoverInterruptedRestores(m_folder).size(), size_t(1));
    }

    void journalText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entries");  // -1: not a whole journal
        const QByteArray sum = "0123456789ABCDEF0123456789ABCDEF";
        const QByteArray head = "FolivoReplaceJournal 1\n";
        QTest::newRow("two files") << head + sum + " 1 User.xml\n" + sum + " 0 Plugins.xml\nend\n" << 2;
        QTest::newRow("no files") << head + "end\n" << 0;
        QTest::newRow("cut off in a line") << head + sum + " 1 User" << -1;
        QTest::newRow("cut off before the end line") << head + sum + " 1 User.xml\n" << -1;
        QTest::newRow("other header") << QByteArray("FolivoReplaceJournal 2\nend\n") << -1;
        QTest::newRow("lower-case digest") << head + sum.toLower() + " 1 User.xml\nend\n" << -1;
        QTest::newRow("name in another folder") << head + sum + " 1 ../User.xml\nend\n" << -1;
        QTest::newRow("the stage's own folder") << head + sum + " 1 replaced\nend\n" << -1;
    }
    void journalText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        std::vector<TStageJournalEntry> parsed;
        QCOMPARE(parseStageJournal(bytes, parsed), entries >= 0);
        if (entries < 0)
            return;
        QCOMPARE(int(parsed.size()), entries);
        QCOMPARE(stageJournalBytes(parsed), bytes);
    }
};

QTEST_GUILESS_MAIN(StagedReplacementTest)
#include "StagedReplacementTest.moc"

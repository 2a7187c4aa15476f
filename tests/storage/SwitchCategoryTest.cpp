/*
 * Tests switchCategory, which swaps two neighbouring category files on disk together with their
 * entries in the three columns. It is checked both as a one-step exchange and as three renames
 * through a scratch file. TScriptedOperations sits between switchCategory and the real file
 * operations. It counts each kind of call, makes chosen calls fail, and runs a hook after a call
 * that succeeded, so a test can inspect or change files partway through. Each test writes the
 * files into a fresh temporary folder and calls switchCategory. It then checks the result flags,
 * the error texts collected by the test context, every file's bytes and the column entries.
 */
#include "FileOperations.h"
#include "SafeSave.h"
#include "SwitchCategory.h"
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// File operations that fail on request, lie about an exchange, or let a test
// change a file at a chosen moment. Calls are counted per kind from 1.
class TScriptedOperations : public TCategoryFileOperations
{
public:
    // Returned before any call is counted, so the three-rename path runs and the exchange counter
    // stays at zero.
    bool exchangeUnsupported = false;
    // Claims success without moving anything. The call is still counted, but the after hook does
    // not run for it.
    bool exchangeDoesNothing = false;
    QString failKind;          // "attribute" (setting or clearing), "exchange", "rename", "checksum", "touch"
    QList<int> failCalls;      // the calls of that kind that fail
    // The call number passed in is the one fails() already assigned, so it matches the numbers
    // used in failCalls.
    std::function<void(const QString& kind, int call)> after;  // runs after a call that succeeded
    // Records every attempted rename, failed ones included, as the first six characters of each
    // name. Tests compare it with an empty list to prove no rename was even tried.
    QStringList renames;

    // Setting and clearing the flag share one "attribute" counter, so call 1 is whichever comes
    // first.
    bool setReadOnly(const QString& fileName, bool readOnly) override
    {
        if (fails("attribute"))
            return false;
        return done("attribute", TCategoryFileOperations::setReadOnly(fileName, readOnly));
    }
    TExchange exchange(const QString& first, const QString& second) override
    {
        if (exchangeUnsupported)
            return TExchange::Unsupported;
        if (fails("exchange"))
            return TExchange::Failed;
        if (exchangeDoesNothing)
            return TExchange::Exchanged;
        const TExchange result = TCategoryFileOperations::exchange(first, second);
        // The hook runs only when the real exchange reports Exchanged.
        done("exchange", result == TExchange::Exchanged);
        return result;
    }
    bool rename(const QString& from, const QString& to) override
    {
        renames << QFileInfo(from).fileName().left(6) + u'>' + QFileInfo(to).fileName().left(6);
        if (fails("rename"))
            return false;
        return done("rename", TCategoryFileOperations::rename(from, to));
    }
    QString checksum(const QString& fileName) override
    {
        // An empty digest stands for a failed checksum.
        if (fails("checksum"))
            return QString();
        const QString digest = TCategoryFileOperations::checksum(fileName);
        done("checksum", true);
        return digest;
    }
    bool touch(const QString& fileName) override
    {
        if (fails("touch"))
            return false;
        return done("touch", TCategoryFileOperations::touch(fileName));
    }

private:
    // Increments before testing, so the failing call counts too. For example, failCalls {2, 3} on
    // "rename" lets rename 1 succeed and makes renames 2 and 3 fail.
    bool fails(const QString& kind)
    {
        const int call = ++m_calls[kind];
        return kind == failKind && failCalls.contains(call);
    }
    bool done(const QString& kind, bool ok)
    {
        if (ok && after)
            after(kind, m_calls[kind]);
        return ok;
    }
    QHash<QString, int> m_calls;
};

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    // The marker never equals any content() bytes, so a missing file always compares unequal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A failing QVERIFY here returns only from this helper; the test records the failure but keeps
    // running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Name and colour in one string, so a single comparison checks the whole entry.
QString columnEntry(const TColumn& column, int number)
{
    const TCategory& category = column.category(number);
    return category.categoryName + u'/' + QString::number(category.categoryColor);
}

}  // namespace

class SwitchCategoryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TTestContext> m_context;
    std::array<TColumn, kColumnCount> m_columns;

    // Index 1 to 60 picks the category file name inside the temporary folder.
    QString file(int index) { return m_dir->filePath(getCategoryFilenameFromIndex1to60(index)); }
    QString runScratch() { return m_dir->filePath(QStringLiteral("Rename_{TEST}.tmp")); }
    // Beside the upper of the two files, carrying its name.
    QString scratch(int a, int b) { return file(qMax(a, b)) + QStringLiteral("_Rename_{TEST}.tmp"); }
    // The columns are handed over by pointer, so switchCategory changes m_columns in place and
    // entry() sees the result.
    std::array<TColumn*, kColumnCount> columns() { return {&m_columns[0], &m_columns[1], &m_columns[2]}; }
    // The fields are the folder, the run's scratch path and the two indices, in that order.
    TSwitchRequest request(int a, int b) { return {m_dir->path(), runScratch(), a, b}; }
    QString entry(int index)
    {
        // Maps index to column and position: 21 gives column 1, position 1, and 40 gives column 1,
        // position 20.
        return columnEntry(m_columns[size_t((index - 1) / 20)], (index - 1) % 20 + 1);
    }
    // Distinct bytes per index, so any swap or loss shows in a comparison.
    QByteArray content(int index) { return "category " + QByteArray::number(index) + " {\\rtf1 text}\r\n"; }
    QStringList errors() { return m_context->scripted.texts(TScriptedTalk::TKind::Error); }

private Q_SLOTS:
    // A fresh folder and context for every test. Entry names are "Name 1" to "Name 60", and
    // colours are index % 9, so entries 9 and 18 share colour 0 but differ by name.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_context = std::make_unique<TTestContext>();
        for (int index = 1; index <= kCategoryCount; ++index) {
            TCategory& category = m_columns[size_t((index - 1) / 20)].category((index - 1) % 20 + 1);
            category.categoryName = QStringLiteral("Name %1").arg(index);
            category.categoryColor = uint8_t(index % 9);
        }
    }

    void cleanup()
    {
        // The context is dropped before the folder it may refer to.
        m_context.reset();
        m_dir.reset();
    }

    void exchangesFilesEntriesAndTimes_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("oneStep");
        for (const bool oneStep : {true, false}) {
            const char* way = oneStep ? "exchange" : "three renames";
            QTest::addRow("within a column, %s", way) << 3 << 4 << oneStep;
            // 20 and 21, like 41 and 40, sit on a column border, so the entry swap must cross
            // columns.
            QTest::addRow("20 down into column 2, %s", way) << 20 << 21 << oneStep;
            QTest::addRow("41 up into column 2, %s", way) << 41 << 40 << oneStep;
        }
    }

    void exchangesFilesEntriesAndTimes()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, oneStep);
        write(file(a), content(a));
        write(file(b), content(b));
        // Both saved in the same moment, long ago: only a new time tells others.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        for (const int index : {a, b}) {
            QFile f(file(index));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // A is read-only before the call; afterwards neither file may be read-only.
        QVERIFY(setFileReadOnly(file(a), true));  // the mover's own lock
        const QString entryA = entry(a);
        const QString entryB = entry(b);
        TScriptedOperations operations;
        operations.exchangeUnsupported = !oneStep;
        // The neighbour is locked before its content is taken for the check,
        // and the file on its way is held while it has the scratch name.
        bool neighbourLocked = false;
        // Starts true in one-step mode, because no scratch name ever exists there to observe.
        bool scratchHeld = oneStep;
        operations.after = [&](const QString& kind, int call) {
            if (kind == "checksum" && call == 1)
                neighbourLocked = isFileReadOnly(file(b));
            if (kind == "rename" && call == 1)
                scratchHeld = isHeldBySave(scratch(a, b));
        };

        const TSwitchResult result = switchCategory(request(a, b), columns(), operations);

        QVERIFY(result.exchanged);
        QVERIFY(!result.secondLocked);
        QVERIFY(result.keptScratch.isEmpty());
        QCOMPARE(errors(), QStringList());
        QCOMPARE(readAll(file(a)), content(b));
        QCOMPARE(readAll(file(b)), content(a));
        QCOMPARE(entry(a), entryB);
        QCOMPARE(entry(b), entryA);
        QVERIFY(neighbourLocked);
        QVERIFY(scratchHeld);
        QVERIFY(!QFile::exists(scratch(a, b)));
        QVERIFY(!isFileReadOnly(file(a)) && !isFileReadOnly(file(b)));
        for (const int index : {a, b})
            QVERIFY(QFileInfo(file(index)).lastModified() > old.addSecs(60));
        // Renames happen exactly when the one-step exchange is unsupported.
        QCOMPARE(operations.renames.isEmpty(), oneStep);
    }

    // Another instance locked the neighbour after the check before the move:
    // the exchange finds the lock and leaves everything, the lock included.
    void lockedNeighbourStopsTheExchange_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("down") << 8 << 9;
        QTest::newRow("up across the border") << 21 << 20;
    }
    // Both files start read-only, and the rename path is forced.
    void lockedNeighbourStopsTheExchange()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        write(file(a), content(a));
        write(file(b), content(b));
        QVERIFY(setFileReadOnly(file(a), true));
        QVERIFY(setFileReadOnly(file(b), true));
        const QString entryA = entry(a);
        TScriptedOperations operations;
        operations.exchangeUnsupported = true;

        const TSwitchResult result = switchCategory(request(a, b), columns(), operations);

        QVERIFY(result.secondLocked);
        QVERIFY(!result.exchanged);
        QCOMPARE(errors(), QStringList());
        // Not even the first rename is attempted.
        QCOMPARE(operations.renames, QStringList());
        QCOMPARE(readAll(file(a)), content(a));
        QCOMPARE(readAll(file(b)), content(b));
        QCOMPARE(entry(a), entryA);
        QVERIFY(isFileReadOnly(file(a)) && isFileReadOnly(file(b)));
    }

    void identicalEmptyFilesPassTheCheck()
    {
        write(file(7), QByteArray());
        write(file(8), QByteArray());
        const QString entry7 = entry(7);
        // Uses the overload without scripted operations.
        const TSwitchResult result = switchCategory(request(7, 8), columns());
        QVERIFY(result.exchanged);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(entry(8), entry7);
    }

    void onlyNeighboursChangePlaces_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        // The number expected in the "Switch Category Problem" message. Per these rows, 1 covers
        // non-neighbours and index 0, 2 covers the same index twice, and 3 covers index 61.
        QTest::addColumn<int>("problem");
        QTest::newRow("two apart") << 3 << 5 << 1;
        QTest::newRow("across two columns") << 20 << 41 << 1;
        QTest::newRow("same index") << 30 << 30 << 2;
        QTest::newRow("beyond the last") << 60 << 61 << 3;
        QTest::newRow("before the first") << 1 << 0 << 1;
    }

    void onlyNeighboursChangePlaces()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, problem);
        for (int index = 1; index <= kCategoryCount; ++index)
            write(file(index), content(index));
        // A copy of all entries, to prove nothing moved.
        const auto before = m_columns;
        TScriptedOperations operations;
        QVERIFY(!switchCategory(request(a, b), columns(), operations).exchanged);
        QCOMPARE(errors(), QStringList{QStringLiteral("Error: Switch Category Problem %1!").arg(problem)});
        QCOMPARE(operations.renames, QStringList());
        for (int index = 1; index <= kCategoryCount; ++index) {
            QCOMPARE(readAll(file(index)), content(index));
            const TCategory& was = before[size_t((index - 1) / 20)].category((index - 1) % 20 + 1);
            QCOMPARE(entry(index), was.categoryName + u'/' + QString::number(was.categoryColor));
        }
    }

    // Every step of the exchange fails in turn: the entries stay, each category
    // is under its own name or under the name the message gives, unchanged.
    void failedStepKeepsEveryCategoryWhole_data()
    {
        QTest::addColumn<bool>("oneStep");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("calls");
        // The step number whose couldNotMoveCategoryMessage prefix must start the first error.
        QTest::addColumn<int>("step");
        // True only in rows where the undo rename after the failed step also fails, which leaves
        // the scratch file in place and reports it in keptScratch.
        QTest::addColumn<bool>("scratchKept");
        QTest::newRow("first checksum") << true << "checksum" << QList<int>{1} << 4 << false;
        QTest::newRow("second checksum") << true << "checksum" << QList<int>{2} << 4 << false;
        // In one-step mode the first attribute call is the one that locks the neighbour.
        QTest::newRow("the neighbour's lock") << true << "attribute" << QList<int>{1} << 1 << false;
        QTest::newRow("one-step exchange") << true << "exchange" << QList<int>{1} << 2 << false;
        QTest::newRow("checksum after the exchange") << true << "checksum" << QList<int>{3} << 4 << false;
        // In three-rename mode, renames 1 to 3 are B to scratch, A to B and scratch to A. Higher
        // numbers are the undo renames named in each row.
        QTest::newRow("B to scratch") << false << "rename" << QList<int>{1} << 2 << false;
        QTest::newRow("A to B") << false << "rename" << QList<int>{2} << 2 << false;
        QTest::newRow("A to B, then scratch back to B") << false << "rename" << QList<int>{2, 3} << 2 << true;
        QTest::newRow("scratch to A") << false << "rename" << QList<int>{3} << 3 << false;
        QTest::newRow("scratch to A, then B back to A") << false << "rename" << QList<int>{3, 4} << 3 << true;
        QTest::newRow("scratch to A, then scratch back to B") << false << "rename" << QList<int>{3, 5} << 3 << true;
        QTest::newRow("checksum after three renames") << false << "checksum" << QList<int>{4} << 4 << false;
    }

    void failedStepKeepsEveryCategoryWhole()
    {
        QFETCH(bool, oneStep);
        QFETCH(QString, kind);
        QFETCH(QList<int>, calls);
        QFETCH(int, step);
        QFETCH(bool, scratchKept);
        // 20 and 21 lie in different columns.
        const int a = 20;
        const int b = 21;
        write(file(a), content(a));
        write(file(b), content(b));
        const QString entryA = entry(a);
        const QString entryB = entry(b);
        TScriptedOperations operations;
        operations.exchangeUnsupported = !oneStep;
        operations.failKind = kind;
        operations.failCalls = calls;

        const TSwitchResult result = switchCategory(request(a, b), columns(), operations);

        QVERIFY(!result.exchanged);
        QCOMPARE(entry(a), entryA);
        QCOMPARE(entry(b), entryB);
        const QStringList shown = errors();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.first().startsWith(couldNotMoveCategoryMessage(step)), qPrintable(shown.first()));
        QCOMPARE(result.keptScratch, scratchKept ? scratch(a, b) : QString());
        QCOMPARE(QFile::exists(scratch(a, b)), scratchKept);
        const QString allText = shown.join(u'\n');
        // Each content whole, at home or named in a message.
        for (const int index : {a, b}) {
            // Searches all three places. If a content matches several, the last match wins.
            QString holder;
            for (const QString& name : {file(a), file(b), scratch(a, b)}) {
                if (readAll(name) == content(index))
                    holder = name;
            }
            QVERIFY2(!holder.isEmpty(), qPrintable(QStringLiteral("content of %1 lost").arg(index)));
            // Content that is not back under its own name must be named by its native path in the
            // messages.
            if (holder != file(index))
                QVERIFY2(allText.contains(QDir::toNativeSeparators(holder)), qPrintable(allText));
        }
    }

    // A rename that claims success without moving anything: the entries stay.
    void exchangeThatDidNothingIsNoExchange()
    {
        write(file(5), content(5));
        write(file(6), content(6));
        const QString entry5 = entry(5);
        TScriptedOperations operations;
        // The after-exchange checksums then find nothing swapped, and the swap must be refused.
        operations.exchangeDoesNothing = true;
        QVERIFY(!switchCategory(request(5, 6), columns(), operations).exchanged);
        QCOMPARE(entry(5), entry5);
        QCOMPARE(readAll(file(5)), content(5));
        QVERIFY2(errors().join(u'\n').contains(QLatin1String("Both checksums of the moved files are switched!")),
                 qPrintable(errors().join(u'\n')));
    }

    // Another writer changes a file while the exchange runs: the files go back
    // to their names, the change stays with its category, the entries stay.
    void fileChangedDuringTheExchangeGoesBack_data()
    {
        QTest::addColumn<bool>("oneStep");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("call");
        // Whichever content gets changed, it must end up under its own name.
        QTest::addColumn<int>("changed");   // 0: A's content, 1: B's content
        QTest::newRow("A changed before the exchange") << true << "checksum" << 2 << 0;
        QTest::newRow("moved A changed after the exchange") << true << "exchange" << 1 << 0;
        QTest::newRow("B changed in the scratch file") << false << "rename" << 1 << 1;
        QTest::newRow("moved A changed before the last rename") << false << "rename" << 2 << 0;
    }

    void fileChangedDuringTheExchangeGoesBack()
    {
        QFETCH(bool, oneStep);
        QFETCH(QString, kind);
        QFETCH(int, call);
        QFETCH(int, changed);
        const int a = 11;
        const int b = 12;
        write(file(a), content(a));
        write(file(b), content(b));
        const QString entryA = entry(a);
        TScriptedOperations operations;
        operations.exchangeUnsupported = !oneStep;
        // Where the changed content is at that moment.
        const QString changedNow = kind == "checksum"   ? file(a)
                                   : kind == "exchange" ? file(b)
                                   : call == 1          ? scratch(a, b)
                                                        : file(b);
        // The original content plus one line, so it differs from every content().
        const QByteArray changedBytes = content(changed == 0 ? a : b) + "changed elsewhere\r\n";
        operations.after = [&](const QString& k, int c) {
            if (k == kind && c == call)
                write(changedNow, changedBytes);
        };

        QVERIFY(!switchCategory(request(a, b), columns(), operations).exchanged);

        QCOMPARE(entry(a), entryA);
        QCOMPARE(readAll(file(a)), changed == 0 ? changedBytes : content(a));
        QCOMPARE(readAll(file(b)), changed == 1 ? changedBytes : content(b));
        QVERIFY(!QFile::exists(scratch(a, b)));
        // The error must mention a checksum mismatch.
        QVERIFY(errors().join(u'\n').contains(QLatin1String("checksum")));
    }
};

// Runs the tests without a GUI application. The moc include supplies the Q_OBJECT code for a class
// defined in a .cpp file.
QTEST_GUILESS_MAIN(SwitchCategoryTest)
#include "SwitchCategoryTest.moc"

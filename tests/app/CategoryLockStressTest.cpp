// Two processes edit one category at the same time, each through the whole
// main window: take the category, add a mark of its own, save at once. At the
// end every mark a process saved without being told otherwise must be in the
// file; marks of saves that were refused must be in a kept file beside it.
//
// Run as a test it starts two copies of itself (--edit) on one folder.

#include "CategoryFile.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "TestSeed.h"
#include "pages/PageElements.h"
#include "workspace/CategoryLock.h"
#include "workspace/Navigation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

namespace {

// Both editor processes open and edit this category in column 1, so they contend for a single
// file.
constexpr int kCategory = 5;

QString mark(const QString& name, int edit)
{
    // The leading space and the closing semicolon keep a mark such as " A1;" from being found
    // inside " A12;" when the output is searched.
    return QStringLiteral(" %1%2;").arg(name).arg(edit);
}

// One editing process: prints "saved <mark>", "warned <mark>" and counts.
int runEditor(const QString& folder, const QString& name, int edits, quint32 seed)
{
    TRun run;
    run.start(folder);
    run.runStartUpStages();
    TMainWindow& form = *run.form;
    form.navigation().btnCategoryClick(kCategory);
    // Each process draws from its own sequence, both fixed by the test's seed.
    QRandomGenerator random(seed + name.at(0).unicode());
    QTextStream out(stdout);
    int refused = 0;
    int conflicts = 0;
    for (int edit = 0; edit < edits; ++edit) {
        // The user repeats the change until the category may be changed.
        int attempts = 0;
        // Each refusal is counted and retried after a random pause; after 5000 refusals for one
        // edit the process gives up with exit code 2.
        while (!form.lockActualCategory()) {
            ++refused;
            if (++attempts > 5000) {
                out << "stuck " << mark(name, edit) << '\n';
                return 2;
            }
            QThread::usleep(random.bounded(200, 2000));
        }
        // Edits the first text field of the page behind the first tab; without such a field the
        // process exits with code 3.
        QTextEdit* field = form.pageElements().textField(form.pageElements().pageOfTab(0) + 1, 1);
        if (!field) {
            out << "nofield\n";
            return 3;
        }
        QTextCursor cursor(field->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(mark(name, edit));
        QThread::usleep(random.bounded(0, 1500));
        // The number of error boxes before the save is compared with the number after it: a rise
        // means this save was refused in favour of another one.
        const qsizetype boxes = run.context.scripted.texts(TScriptedTalk::TKind::Error).size();
        form.cbtSaveButtonClick();
        const bool warned = run.context.scripted.texts(TScriptedTalk::TKind::Error).size() > boxes;
        if (warned)
            ++conflicts;
        // Any reply other than saved or warned, such as unsaved when the category is still dirty,
        // is rejected by the parent test.
        out << (warned ? "warned" : form.runState().dirty.category ? "unsaved" : "saved") << mark(name, edit)
            << '\n';
        QThread::usleep(random.bounded(0, 1500));
    }
    out << "refused " << refused << "\nconflicts " << conflicts << '\n';
    // Leaves without saving, so that no later write can add marks beyond those already reported.
    form.ExitNoSaveClick();
    return 0;
}

QByteArray allText(const QString& file)
{
    QFile f(file);
    // An unreadable file yields an empty array, so every saved mark would then count as lost.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class CategoryLockStressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoProcessesLoseNoSave()
    {
        // FV_STRESS_EDITS overrides the count of 200 edits per process when it holds a positive
        // number.
        const int edits = qEnvironmentVariableIntValue("FV_STRESS_EDITS") > 0
                              ? qEnvironmentVariableIntValue("FV_STRESS_EDITS")
                              : 200;
        QTemporaryDir folder;
        startedFolder(folder);
        const QString file = folder.filePath(categoryFileName(1, kCategory));

        QElapsedTimer clock;
        clock.start();
        QProcess a;
        QProcess b;
        const QString self = QCoreApplication::applicationFilePath();
        const QString seed = QString::number(testSeed());
        // Both children get the same seed and differ only by name; each must finish within 240
        // seconds.
        a.start(self, {"--edit", folder.path(), "A", QString::number(edits), seed});
        b.start(self, {"--edit", folder.path(), "B", QString::number(edits), seed});
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        const QByteArray saved = allText(file);
        QByteArray kept;
        // Refused saves leave their text in files matching this pattern, and all of them are
        // searched together.
        const QStringList keptFiles = QDir(folder.path()).entryList({"*-kept-*.nbw"}, QDir::Files);
        for (const QString& name : keptFiles)
            kept += allText(folder.filePath(name));

        int savedMarks = 0;
        int lost = 0;
        int warnedMarks = 0;
        int warnedNotKept = 0;
        QStringList summary;
        for (QProcess* process : {&a, &b}) {
            const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines) {
                const int space = line.indexOf(' ');
                const QByteArray word = line.left(space);
                // The mark text keeps its leading space, so it is searched exactly as it was
                // written, e.g. " B7;" from "warned B7;".
                const QByteArray markText = line.mid(space);
                if (word == "saved") {
                    ++savedMarks;
                    if (!saved.contains(markText)) {
                        ++lost;
                        qWarning("lost without a word: %s", markText.constData());
                    }
                } else if (word == "warned") {
                    ++warnedMarks;
                    if (!saved.contains(markText) && !kept.contains(markText))
                        ++warnedNotKept;
                } else if (word == "refused" || word == "conflicts") {
                    summary << QString::fromLatin1(line);
                } else if (!line.isEmpty()) {
                    // Any other non-empty line, such as stuck or unsaved, fails the test with that
                    // line as the message.
                    QFAIL(line.constData());
                }
            }
        }
        qInfo("%d edits per process in %lld ms: %d saved, %d lost without a warning, %d refused by a save that "
              "overtook them (%d of those in no file), %d kept files; %s",
              edits, elapsed, savedMarks, lost, warnedMarks, warnedNotKept, int(keptFiles.size()),
              qPrintable(summary.join(", ")));
        // Every edit of both processes must be reported either as saved or as warned.
        QCOMPARE(savedMarks + warnedMarks, 2 * edits);
        QCOMPARE(lost, 0);
        QCOMPARE(warnedNotKept, 0);
        // After both processes have exited, the category file must not still be marked read-only.
        QVERIFY(!isFileReadOnly(file));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Started with --edit and its four values, the program acts as one editor; otherwise it runs
    // the test, which starts two such editors.
    if (arguments.size() == 6 && arguments.at(1) == QLatin1String("--edit"))
        return runEditor(arguments.at(2), arguments.at(3), arguments.at(4).toInt(), arguments.at(5).toUInt());
    CategoryLockStressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CategoryLockStressTest.moc"

// Two processes edit one data folder at the same time through the whole main
// window, each change taken, made and saved at once, the other instance's
// changes arriving in between:
//   - renames of a category of its own in the column file (each process owns
//     one category name; the other one saves the same file),
//   - marks added to a text field of one category both of them edit.
// A lost update is a change a process saved without being told otherwise that
// is gone afterwards: a rename overwritten by the other process's older copy of
// the column (seen when the process takes the column again), or a mark missing
// from the category file at the end.
//
// Run as a test it starts two copies of itself (--edit) on one folder;
// FV_TWO_INSTANCE_EDITS sets the edits per process (200).

#include "CategoryFile.h"
#include "FileOperations.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "TestFiles.h"
#include "TestSeed.h"
#include "pages/PageElements.h"
#include "workspace/ColumnLocks.h"
#include "workspace/Navigation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

namespace {

constexpr int kCategory = 5;  // the category both edit, in column 1

QString mark(const QString& name, int edit)
{
    return QStringLiteral(" %1%2;").arg(name).arg(edit);
}

int ownCategory(const QString& name)
{
    return name == QLatin1String("A") ? 2 : 3;
}

// Retries a take until the other process has let go, as a user would.
template <typename TTake>
bool takeWithRetries(TTake take, QRandomGenerator& random, int& refused)
{
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (take())
            return true;
        ++refused;
        QThread::usleep(random.bounded(200, 2000));
    }
    return false;
}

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
    QString savedName;  // the own category's name as this process last saved it
    for (int edit = 0; edit < edits; ++edit) {
        const qsizetype errors = run.context.scripted.texts(TScriptedTalk::TKind::Error).size();
        if (random.bounded(2) == 0) {
            TColumnLocks& locks = form.columnLocks();
            if (!takeWithRetries([&locks]() { return locks.lockColumn(); }, random, refused)) {
                out << "stuck" << mark(name, edit) << '\n';
                return 2;
            }
            TCategory& own = form.columns().column(1).category(ownCategory(name));
            if (!savedName.isEmpty() && own.categoryName != savedName)
                out << "lost rename " << savedName << " (found " << own.categoryName << ")\n";
            own.categoryName = QStringLiteral("%1-%2").arg(name).arg(edit);
            QThread::usleep(random.bounded(0, 1500));
            locks.UNlockColumnAndSave();
            const bool warned = run.context.scripted.texts(TScriptedTalk::TKind::Error).size() > errors;
            const bool saved = !form.runState().dirty.column1;
            if (saved && !warned)
                savedName = own.categoryName;
            else if (warned)
                savedName.clear();  // the user was told; what holds now is open
            out << (warned ? "warned-rename " : saved ? "renamed " : "unsaved-rename ") << own.categoryName << '\n';
        } else {
            if (!takeWithRetries([&form]() { return form.lockActualCategory(); }, random, refused)) {
                out << "stuck" << mark(name, edit) << '\n';
                return 2;
            }
            QTextEdit* field = form.pageElements().textField(form.pageElements().pageOfTab(0) + 1, 1);
            if (!field) {
                out << "nofield\n";
                return 3;
            }
            QTextCursor cursor(field->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(mark(name, edit));
            QThread::usleep(random.bounded(0, 1500));
            form.cbtSaveButtonClick();
            const bool warned = run.context.scripted.texts(TScriptedTalk::TKind::Error).size() > errors;
            out << (warned ? "warned" : form.runState().dirty.category ? "unsaved" : "saved") << mark(name, edit)
                << '\n';
        }
        QThread::usleep(random.bounded(0, 1500));
    }
    // The last rename must have survived the other process too.
    form.columnLocks().testColumnsTimestampAndReloadIfChanged();
    out << "final " << savedName << ' ' << form.columns().column(1).category(ownCategory(name)).categoryName << '\n';
    out << "refused " << refused << '\n';
    for (const QString& text : run.context.scripted.texts(TScriptedTalk::TKind::Error))
        out << "box " << QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")) << '\n';
    form.ExitNoSaveClick();
    return 0;
}

}  // namespace

class TwoInstanceEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoProcessesLoseNoUpdate()
    {
        const int edits = qEnvironmentVariableIntValue("FV_TWO_INSTANCE_EDITS") > 0
                              ? qEnvironmentVariableIntValue("FV_TWO_INSTANCE_EDITS")
                              : 200;
        QTemporaryDir folder;
        startedFolder(folder);
        QElapsedTimer clock;
        clock.start();
        QProcess a;
        QProcess b;
        const QString self = QCoreApplication::applicationFilePath();
        const QString seed = QString::number(testSeed());
        a.start(self, {"--edit", folder.path(), "A", QString::number(edits), seed});
        b.start(self, {"--edit", folder.path(), "B", QString::number(edits), seed});
        QVERIFY(a.waitForFinished(280000));
        QVERIFY(b.waitForFinished(280000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        const QByteArray categoryText = readAll(folder.filePath(categoryFileName(1, kCategory)));
        QByteArray kept;
        for (const QString& keptFile : QDir(folder.path()).entryList({"*-kept-*"}, QDir::Files))
            kept += readAll(folder.filePath(keptFile));
        const TColumn column = readColumnFile(folder.filePath("Column1.xml"));

        int renames = 0;
        int marks = 0;
        int warned = 0;
        QStringList lost;
        QStringList boxes;
        for (QProcess* process : {&a, &b}) {
            for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
                const QByteArray word = line.left(line.indexOf(' '));
                const QByteArray rest = line.mid(line.indexOf(' ') + 1);
                if (word == "renamed") {
                    ++renames;
                } else if (word == "saved") {
                    ++marks;
                    if (!categoryText.contains(' ' + rest))
                        lost << "mark" + rest;
                } else if (word == "warned" || word == "warned-rename") {
                    ++warned;
                    if (word == "warned" && !categoryText.contains(' ' + rest) && !kept.contains(' ' + rest))
                        lost << "told but kept nowhere:" + rest;
                } else if (word == "lost") {
                    lost << rest;
                } else if (word == "final") {
                    const QList<QByteArray> names = rest.split(' ');
                    if (names.value(0) != names.value(1))
                        lost << "last rename " + names.value(0);
                } else if (word == "unsaved-rename" || word == "unsaved") {
                    lost << "not saved without a word: " + rest;
                } else if (word == "box") {
                    boxes << QString::fromUtf8(rest);
                } else if (word == "refused" || line.isEmpty()) {
                } else {
                    QFAIL(line.constData());
                }
            }
        }
        qInfo("%d edits per process in %lld ms: %d renames and %d marks saved, %d told to the user, %d lost "
              "without a word%s%s",
              edits, clock.elapsed(), renames, marks, warned, int(lost.size()), lost.isEmpty() ? "" : ": ",
              qPrintable(lost.mid(0, 10).join("; ")));
        boxes.removeDuplicates();
        for (const QString& box : std::as_const(boxes))
            qInfo("told: %s", qPrintable(box.left(160)));
        QCOMPARE(renames + marks + warned, 2 * edits);
        QCOMPARE(lost, QStringList());
        QCOMPARE(column.columnInternalLoadSaveState, RESULT_LOADSAVEOKAY);
        QVERIFY(!isFileReadOnly(folder.filePath("Column1.xml")));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments.at(1) == QLatin1String("--edit"))
        return runEditor(arguments.at(2), arguments.at(3), arguments.at(4).toInt(), arguments.at(5).toUInt());
    TwoInstanceEditsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TwoInstanceEditsTest.moc"

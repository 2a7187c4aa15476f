// fvtool verify on a folder that still holds the earlier product's database:
// the old files are checked with their own readers.

#include "OldDatabaseFixture.h"
#include "OldDatabaseFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace OldDatabaseFixture;

// Runs fvtool verify twice on one folder. First it checks that good old-format files pass with
// exit code 0, then that a broken file and a clashing file name give exit code 1.
class OldDatabaseToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verifyChecksOldFiles();
};

void OldDatabaseToolTest::verifyChecksOldFiles()
{
    QTemporaryDir dir;
    // The trailing slash lets the file names be appended directly.
    const QString folder = dir.path() + u'/';
    QVERIFY(writeFile(folder + QStringLiteral("Config.zq8"), writeOldConfigFile({})));
    QVERIFY(writeFile(folder + QStringLiteral("01 Site.ZQ8"), writeOldCategoryFile(labelledCategory("A"))));
    // The two category files differ in case, "Site" and "site", which alone must not cause a
    // complaint.
    QVERIFY(writeFile(folder + QStringLiteral("02 site.zq8"), writeOldCategoryFile(labelledCategory("B"))));

    QProcess tool;
    tool.start(QStringLiteral(FV_DIST_DIR "/fvtool"), {QStringLiteral("verify"), folder});
    QVERIFY(tool.waitForFinished());
    QByteArray out = tool.readAllStandardOutput();
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY2(out.contains("RESULT_LOADSAVEOKAY 01 Site.ZQ8\n") && out.contains("RESULT_LOADSAVEOKAY 02 site.zq8\n") &&
                 out.contains("RESULT_LOADSAVEOKAY Config.zq8\n"),
             out.constData());

    TOldCategoryContent cut = labelledCategory("C");
    // Writes category C without its seventh marker, which verify must report by name.
    cut.leaveOutMarker = 7;
    QVERIFY(writeFile(folder + QStringLiteral("03 Site.ZQ8"), writeOldCategoryFile(cut)));
    // "01 SITE.ZQ8" differs from "01 Site.ZQ8" only in letter case, so verify flags it as another
    // spelling.
    QVERIFY(writeFile(folder + QStringLiteral("01 SITE.ZQ8"), "other"));
    tool.start(QStringLiteral(FV_DIST_DIR "/fvtool"), {QStringLiteral("verify"), folder});
    QVERIFY(tool.waitForFinished());
    out = tool.readAllStandardOutput();
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(out.contains("RESULT_ERRORINDEX 03 Site.ZQ8\n    the marker \"____7\" is missing\n"), out.constData());
    QVERIFY2(out.contains("01 SITE.ZQ8: another spelling"), out.constData());
}

QTEST_GUILESS_MAIN(OldDatabaseToolTest)
#include "OldDatabaseToolTest.moc"

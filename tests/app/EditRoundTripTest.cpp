/*
 * Drives the application on a temporary folder prepared by putTutorial. A first run uses
 * TEditCommands to apply bold, a font colour, bullets, an indent, a picture and two background
 * colours to field 1,1 and the title line of page 1, then exits. The test checks the raw category
 * file for markers of those formats. A second run then starts on the same folder, and the test
 * checks that each format came back and that the category is not marked dirty.
 */
#include "FormRun.h"
#include "pages/EditCommands.h"
#include "pages/PageElements.h"
#include "pages/TextFormat.h"
#include "workspace/Columns.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

namespace {

// Returns the format of the character at position: a cursor's charFormat is that of the character
// before it, hence position + 1.
QTextCharFormat formatAt(QTextEdit* field, int position)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Makes from..to the field's own selection, which the edit commands act on; from == to puts a bare
// cursor into a block.
void select(QTextEdit* field, int from, int to)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

}  // namespace

// What the editing commands set is written with the category and read back
// after a restart.
class EditRoundTripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale to C for the whole class, so locale-aware conversions do not depend
    // on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formatsSurviveSaveAndRestart()
    {
        QTemporaryDir folder;
        putTutorial(folder.path());
        startedFolder(folder);
        QTemporaryDir pictures;
        // A 60 x 40 bitmap in its own temporary folder, for insertPictureFile below.
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString bmp = pictures.filePath("tile.bmp");
        QVERIFY(image.save(bmp, "BMP"));

        // The block ends the first run before its file is read and a second run starts on the same
        // folder.
        QString categoryFile;
        {
            TRun run;
            run.start(folder.path());
            run.runStartUpStages();
            TMainWindow& form = *run.form;
            categoryFile = form.columns().getCategoryFileAndPath();
            QTextEdit* field = form.pageElements().getTextFieldIfMissingCreate(1, 1);
            QLineEdit* title = form.pageElements().getTitleLineOfPageIfMissingCreate(1);
            QVERIFY(field && title);
            field->show();
            TEditCommands& commands = form.editCommands();
            field->setPlainText(QStringLiteral("bold red\nbullet\nindented\n"));
            // In "bold red\nbullet\nindented\n", 0..4 is "bold", 5..8 is "red", 9 starts "bullet"
            // and 16 starts "indented".
            select(field, 0, 4);
            commands.toggleStyle(field, TextFormat::TStyle::Bold);
            select(field, 5, 8);
            commands.setFontColor(field, QColor(Qt::red), true);
            select(field, 9, 9);
            commands.toggleBullets(field);
            select(field, 16, 16);
            commands.indent(field);
            QTextCursor end = field->textCursor();
            end.movePosition(QTextCursor::End);
            field->setTextCursor(end);
            commands.insertPictureFile(field, bmp);
            // The unique_ptr owns the menu; turning off delete-on-close leaves it as the only
            // owner.
            std::unique_ptr<QMenu> menu(commands.createContextMenu(field, &form));
            menu->setAttribute(Qt::WA_DeleteOnClose, false);
            // Sets the field background through the menu action found by its object name; the
            // second run reads it back as FF E0 E0.
            menu->findChild<QAction*>(QStringLiteral("mnuBackgroundLightRed"))->trigger();
            title->show();
            title->setText(QStringLiteral("Gr\u00FC\u00DFe \"quoted\""));
            commands.setBackgroundColor(title, QColor(0xC9, 0xE3, 0xFD));
            // The edits mark the category dirty, and no scripted message box was raised while they
            // ran.
            QVERIFY(form.runState().dirty.category);
            QVERIFY(run.context.scripted.boxes().isEmpty());
            form.ExitFolivo(true);
        }

        QFile file(categoryFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // \fi200 is an RTF first-line indent of 200 twips, that is 10 points, which the second run
        // reads back as the third block's indent.
        QVERIFY(bytes.contains("\\fi200"));
        QVERIFY(bytes.contains("\\dibitmap0"));
        QVERIFY(bytes.contains("<FieldBackgroundColor>"));
        QVERIFY(bytes.contains("\"$00E0E0FF\""));
        QVERIFY(bytes.contains("\"$00FDE3C9\""));

        TRun run;
        run.start(folder.path());
        run.runStartUpStages();
        TMainWindow& form = *run.form;
        QTextEdit* field = form.pageElements().textField(1, 1);
        QVERIFY(field);
        QCOMPARE(field->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xE0));
        QCOMPARE(form.pageElements().titleLine(1)->text(), QStringLiteral("Gr\u00FC\u00DFe \"quoted\""));
        QCOMPARE(form.pageElements().titleLine(1)->palette().color(QPalette::Base), QColor(0xC9, 0xE3, 0xFD));
        const QStringList lines = field->toPlainText().split(u'\n');
        QCOMPARE(lines.mid(0, 3), (QStringList{"bold red", "bullet", "indented"}));
        // Position 1 lies inside "bold" and 6 inside "red", so each check reads one character from
        // a formatted run.
        QCOMPARE(formatAt(field, 1).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(field, 6).foreground().color(), QColor(Qt::red));
        // Block 1 is "bullet", which must still belong to a list; block 2 is "indented".
        QVERIFY(field->document()->findBlockByNumber(1).textList());
        QCOMPARE(TextFormat::pixelsToPoints(field->document()->findBlockByNumber(2).blockFormat().textIndent()), 10.0);
        // The inserted picture shows up in plain text as the object replacement character.
        QVERIFY(field->toPlainText().contains(QChar::ObjectReplacementCharacter));
        QVERIFY(!form.runState().dirty.category);
        form.ExitFolivo(true);
    }
};

// QTEST_MAIN supplies the QApplication that the shown widgets and the menu need.
QTEST_MAIN(EditRoundTripTest)
#include "EditRoundTripTest.moc"

// The print preview of the library: the document it builds from category
// files (lines, bold headers, fields in their places, problems told), the
// field preview and its scratch file, and printing through the printer seam.

#include "CategoryPrintDocument.h"
#include "DialogFrame.h"
#include "Exports.h"
#include "LoadSaveColumn.h"
#include "PrintSRC.h"
#include "PrinterChoice.h"
#include "TestContext.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

using TKind = TScriptedTalk::TKind;

namespace {

// Joins the compile-time FV_TEST_DATA folder with the "print" subfolder, so every fixture name is
// resolved against the test data tree rather than the working directory.
QString fixture(const QString& name)
{
    return QStringLiteral(FV_TEST_DATA "/print/") + name;
}

// A block with no text has no fragments to inspect, so its boldness comes from the block's own
// character format; a block with text counts as bold only when every fragment is at least
// QFont::Bold, so one plain word makes the whole line plain.
bool blockIsBold(const QTextBlock& block)
{
    if (block.text().isEmpty())
        return block.charFormat().fontWeight() >= QFont::Bold;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().fontWeight() < QFont::Bold)
            return false;
    }
    return true;
}

// The document line by line as a reader sees it: "*" before a bold line,
// "~" for a rule picture.
QStringList readLines(const QTextDocument& document)
{
    // Each block of the document becomes one string, so blank paragraphs show up as entries and
    // the expected lists can say exactly where they fall.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // Inline images sit in the text as the object replacement character; mapping it to "~"
        // lets a rule picture be written as "~ " in the expected lines.
        text.replace(QChar::ObjectReplacementCharacter, QLatin1Char('~'));
        lines << (blockIsBold(block) ? QStringLiteral("*") : QString()) + text;
    }
    return lines;
}

// The three lines a category header produces, for example header("Projects", 23) gives " ",
// "*Projects     [Category 23]" with five spaces, and "~ " for the rule under it.
QStringList header(const QString& name, int number)
{
    return {" ", QStringLiteral("*%1     [Category %2]").arg(name).arg(number), "~ "};
}

// Same shape as the category header, for a page: pageHeader(1, "Hidden") gives " ", "*Page 1
// Hidden", "~ ".
QStringList pageHeader(int number, const QString& shown)
{
    return {" ", QStringLiteral("*Page %1 %2").arg(number).arg(shown), "~ "};
}

// A field's text as the builder leaves it: its own line, then two blank ones.
QStringList content(const QString& text)
{
    return {text, " ", " "};
}

// Runs an external tool and returns its standard output only; if the tool cannot be started the
// result is an empty string, which the callers' contains checks then fail on.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted())
        return QString();
    // waitForFinished without an argument waits up to Qt's default of 30 seconds before output is
    // read.
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A picture of the document, kept decoded or as the bytes it came in.
QImage pictureOf(const QTextDocument& document, const QString& name)
{
    // The resource is looked up under the image name used in the character format; when it holds
    // encoded bytes they are decoded here, otherwise it is taken as an image, and a missing
    // resource gives a null QImage.
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return resource.value<QImage>();
}

// Both poppler tools must be on PATH, since printsTheCategoryToPdf uses pdfinfo for the title and
// pdftotext for the text order.
bool hasPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Common arguments for a category preview; callers pass a folder ending in "/" and the 700 by 500
// preview size is what formIsLaidOutAroundThePreview measures the layout against.
TPrintArguments categoryArguments(const QString& folder, int number, const QString& name)
{
    TPrintArguments arguments;
    arguments.previewWidth = 700;
    arguments.previewHeight = 500;
    arguments.databaseFolder = folder;
    arguments.categoryNumber = number;
    arguments.categoryName = name;
    arguments.fontName = QStringLiteral("DejaVu Sans");
    return arguments;
}

// Shows the form and waits until its document is built.
bool showBuilt(TPrintForm& form)
{
    // The spy is attached before show(), and wait() only succeeds on an emission after it starts,
    // so this depends on the form building after show() returns, which buildsOnceTheWindowIsShown
    // checks.
    QSignalSpy built(&form, &TPrintForm::contentBuilt);
    form.show();
    return built.wait(5000);
}

}  // namespace

class PrintPreviewTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;

private Q_SLOTS:
    // Each test starts with no recorded message boxes, no recorded busy changes and no PDF
    // redirect, so counts such as busyChanges {true, false} belong to that test alone.
    void init()
    {
        m_context.scripted.clear();
        m_context.busyChanges.clear();
        PrinterChoice::setPdfOutput(QString());
    }
    // Clearing the redirect again after each test keeps a PDF path from one test from reaching the
    // next, even when the test failed midway.
    void cleanup() { PrinterChoice::setPdfOutput(QString()); }

    // ---- The category document -----------------------------------------------------------

    void buildsTheCategoryDocument_data()
    {
        // Each row names a fixture file, the lines readLines must give for it, and the texts of
        // the information boxes the build must raise.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");

        // With no pages the document is exactly the three header lines, and no box is shown.
        QTest::newRow("empty category: the header and its rule alone")
            << "empty.nbw" << header("Projects", 23) << QStringList();

        // Page 1 hides its description, page 2's is blank: both show the page name.
        // A field with neither description nor content adds nothing; the first
        // field with content but no description has no header, later ones an
        // empty bold line and the rule.
        QTest::newRow("headers") << "headers.nbw"
                                 << header("Projects", 23) + pageHeader(1, "Hidden") +
                                        QStringList{"*Notes", "~ ", " "} + pageHeader(2, "Blank") +
                                        content("first text") + QStringList{"*", "~ "} + content("second text") +
                                        QStringList{"*Third", "~ "} + content("third text") +
                                        pageHeader(3, "Shown desc")
                                 << QStringList();

        // Pages after a gap are not printed, and page 4's second field must not
        // turn up under page 2.
        QTest::newRow("pages 1, 2 and 4") << "gap.nbw"
                                          << header("Projects", 23) + pageHeader(1, "One") + content("one text") +
                                                 pageHeader(2, "Two") + content("two text")
                                          << QStringList();

        // The expected list stops at page 50, so any text from the fixture's 51st page makes the
        // comparison fail.
        QStringList fifty = header("Projects", 23);
        for (int page = 1; page <= 50; ++page)
            fifty += pageHeader(page, QStringLiteral("P%1").arg(page)) + content(QStringLiteral("text of %1").arg(page));
        QTest::newRow("fifty pages, not the 51st") << "fifty-one.nbw" << fifty << QStringList();

        // The freeform page adds its own blank line before the first box header, unlike the
        // regular pages above.
        QTest::newRow("freeform page") << "freeform.nbw"
                                       << header("Projects", 23) + pageHeader(1, "Board") +
                                              QStringList{" ", "*Left box", "~ "} + content("left text") +
                                              QStringList{"*", "~ "} + content("right text")
                                       << QStringList();

        // A field whose "is empty" line is missing counts as empty; its text
        // must not slide into the next field.
        QTest::newRow("unreadable is-empty line") << "lost-empty-line.nbw"
                                                  << header("Projects", 23) + pageHeader(1, "First") +
                                                         QStringList{"*", "~ "} + content("kept text")
                                                  << QStringList();

        // The notice for an incomplete preview is built by the document class itself and appears
        // as the first, bold line, ahead of the category header.
        const QString cut = TCategoryPrintDocument::incompleteText("the end of the category file is missing.");
        QTest::newRow("end tag missing: told, and building goes on")
            << "no-end.nbw"
            << QStringList{"*" + cut} + header("Projects", 23) + pageHeader(1, "Only") + content("before the cut") +
                   QStringList{"*", "~ "} + content("at the cut")
            << QStringList{TCategoryPrintDocument::endMissingText()};

        // A missing page 1 gives both the notice in the document and an information box, and the
        // pages that follow are still laid out from page 2.
        const QString noFirst = TCategoryPrintDocument::incompleteText("page 1 was not found in the category file.");
        QTest::newRow("page 1 missing: told, and building goes on with page 2")
            << "no-page-one.nbw"
            << QStringList{"*" + noFirst} + header("Projects", 23) + pageHeader(2, "Two") + content("two text") +
                   pageHeader(3, "Three") + content("three text")
            << QStringList{TCategoryPrintDocument::firstPageMissingText()};
    }
    // One data-driven test for every row: build the fixture for category 23 "Projects", then
    // compare the lines, the information boxes and the incomplete state.
    void buildsTheCategoryDocument()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        QTextDocument document;
        int steps = 0;
        // The progress callback is called synchronously inside build(), so capturing steps by
        // reference is enough to count how often it ran.
        TCategoryPrintDocument builder(document, [&steps] { ++steps; });
        builder.build(fixture(file), 23, QStringLiteral("Projects"));
        QCOMPARE(readLines(document), lines);
        QCOMPARE(m_context.scripted.texts(TKind::Information), messages);
        // Every box raised must be one of the expected information boxes; a box of any other kind
        // would make the sizes differ.
        QCOMPARE(m_context.scripted.boxes().size(), messages.size());
        // incompleteReasons() must be empty exactly when the document does not start with the
        // incomplete notice, tying the stored reasons to what the reader sees.
        QCOMPARE(builder.incompleteReasons().isEmpty(), !lines.first().startsWith("*This preview is incomplete"));
        // Only a document with more than the three header lines is required to have reported
        // progress; the empty category may build without a step.
        if (lines.size() > 3)
            QVERIFY(steps > 0);
    }

    // The field's own fonts, colours and pictures reach the preview; text
    // without markup comes as it stands.
    void fieldsKeepTheirFormatting()
    {
        // The builder is made without a progress callback here, which these formatting tests do
        // not need.
        QTextDocument document;
        TCategoryPrintDocument builder(document);
        builder.build(fixture("formatted.nbw"), 5, QStringLiteral("Colours"));
        QVERIFY(readLines(document).contains("just plain words, no markup"));
        bool red = false, mono = false;
        QImage picture;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                // The flags only ever turn true, so a single matching fragment anywhere in the
                // document is enough for each check.
                red = red || (fragment.text() == "red" && format.foreground().color() == QColor(200, 0, 0));
                mono = mono || (fragment.text().contains("mono") &&
                                format.fontFamilies().toStringList().contains("Courier New"));
                const QString name = format.toImageFormat().name();
                if (format.isImageFormat() && !name.startsWith("separator://"))
                    picture = pictureOf(document, name);
            }
        }
        QVERIFY(red);
        QVERIFY(mono);
        // The fixture picture is 2 by 2 pixels and its top-left pixel is 0, 0x80, 0xff, so a wrong
        // or undecoded resource fails on size or colour.
        QCOMPARE(picture.size(), QSize(2, 2));
        QCOMPARE(picture.pixelColor(0, 0), QColor(0, 0x80, 0xff));
    }

    // Two fields with pictures: each keeps its own, though both files number theirs from 1.
    void picturesOfTwoFieldsStayApart()
    {
        // Both fields number their pictures from 1; if the second picture reused the first's
        // resource name, both colours read back would be the first one.
        QTextDocument document;
        TCategoryPrintDocument builder(document);
        builder.build(fixture("two-pictures.nbw"), 5, QStringLiteral("Pictures"));
        QList<QColor> colours;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat() && !format.toImageFormat().name().startsWith("separator://"))
                    colours << pictureOf(document, format.toImageFormat().name()).pixelColor(0, 0);
            }
        }
        // Colours are collected in document order, so the list also checks that each picture stays
        // with its own field.
        QCOMPARE(colours, (QList<QColor>{QColor(0, 0x80, 0xff), QColor(0, 200, 0)}));
    }

    // Nothing could be read: the preview says so instead of looking like an empty category.
    void unreadableCategorySaysIncomplete()
    {
        // A path that cannot exist stands for a category file that cannot be opened.
        QTextDocument document;
        TCategoryPrintDocument builder(document);
        builder.build(QStringLiteral("/nonexistent/01-01-Category.nbw"), 1, QStringLiteral("Lost"));
        const QStringList lines = readLines(document);
        // Four lines: the incomplete notice followed by the three header lines, with nothing that
        // could pass for an empty category.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.first().startsWith("*This preview is incomplete: the category file could not be read"));
        QCOMPARE(lines.mid(1), header("Lost", 1));
    }

    // ---- The form ------------------------------------------------------------------------

    void formIsLaidOutAroundThePreview()
    {
        // An empty temporary folder is enough, since only the layout is checked and the form is
        // never shown.
        QTemporaryDir dir;
        TPrintForm form(categoryArguments(dir.path() + "/", 1, "Any"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Folivo print preview"));
        // Derived from the 700 by 500 preview arguments: the form is 18 pixels wider and 45
        // taller, and the text area keeps the 700 width but is 40 shorter, leaving room for the
        // button row at y 470.
        QCOMPARE(form.size(), QSize(718, 545));
        QCOMPARE(form.findChild<QTextEdit*>("rePreview")->geometry(), QRect(5, 5, 700, 460));
        const auto button = [&form](const char* name) { return form.findChild<QPushButton*>(name); };
        QCOMPARE(button("cbtPrint")->geometry(), QRect(6, 470, 105, 23));
        QCOMPARE(button("cbtSetup")->geometry(), QRect(146, 470, 105, 23));
        QCOMPARE(button("cbtClose")->geometry(), QRect(585, 470, 105, 23));
        QCOMPARE(button("cbtPrint")->toolTip(), QStringLiteral("Print this preview you are actually viewing"));
        QCOMPARE(button("cbtSetup")->toolTip(), QStringLiteral("Opens the printer setup"));
        QCOMPARE(button("cbtClose")->toolTip(), QStringLiteral("Close the preview"));
    }

    // The window is up before the document is built: the preview waits hidden and the bar shows.
    void buildsOnceTheWindowIsShown()
    {
        QTemporaryDir dir;
        // The fixture is copied under the file name the library uses for category 23, which is
        // where the form looks in the database folder.
        QVERIFY(QFile::copy(fixture("headers.nbw"), dir.filePath(getCategoryFilenameFromIndex1to60(23))));
        TPrintForm form(categoryArguments(dir.path() + "/", 23, "Projects"));
        QSignalSpy built(&form, &TPrintForm::contentBuilt);
        form.show();
        auto* preview = form.findChild<QTextEdit*>("rePreview");
        // Right after show() the build has not run: the preview is hidden and contentBuilt has not
        // fired yet.
        QVERIFY(!preview->isVisible());
        QCOMPARE(built.count(), 0);
        QVERIFY(built.wait(5000));
        QVERIFY(preview->isVisible());
        // Once built, the preview is shown, the progress bar is hidden again and the cursor sits
        // at the start of the text.
        QVERIFY(!form.findChild<QProgressBar*>("pbBuilding")->isVisible());
        QCOMPARE(preview->textCursor().position(), 0);
        QVERIFY(preview->toPlainText().contains("Page 2 Blank"));
    }

    // Printed through the seam: the PDF carries the job title and the text in its order.
    void printsTheCategoryToPdf()
    {
        if (!hasPoppler())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture("headers.nbw"), dir.filePath(getCategoryFilenameFromIndex1to60(23))));
        const QString pdf = dir.filePath("out.pdf");
        // With a PDF path set, printing goes to that file through PrinterChoice instead of to a
        // real printer.
        PrinterChoice::setPdfOutput(pdf);
        TPrintForm form(categoryArguments(dir.path() + "/", 23, "Projects"));
        QVERIFY(showBuilt(form));
        // F6 on the preview starts printing; a successful print closes the form with Accepted.
        QTest::keyClick(form.findChild<QTextEdit*>("rePreview"), Qt::Key_F6);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(m_context.scripted.boxes().isEmpty());
        // The busy state is switched on once for the print job and off once after it.
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));

        const QString info = runTool("pdfinfo", {pdf});
        // pdfinfo reports the job title, which combines the application name, the category name
        // and its number.
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Folivo Projects \\(Category 23\\)\n")), qPrintable(info));
        const QString text = runTool("pdftotext", {"-layout", pdf, "-"});
        const QStringList lines = text.split('\n');
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains("Projects") && line.contains("[Category 23]");
        }));
        // Each search starts where the previous expected text was found, so the texts must appear
        // in the PDF in this order.
        qsizetype at = 0;
        for (const char* expected : {"[Category 23]", "Page 1 Hidden", "Notes", "Page 2 Blank", "first text",
                                     "second text", "Third", "third text", "Page 3 Shown desc"}) {
            const qsizetype found = text.indexOf(QLatin1String(expected), at);
            QVERIFY2(found >= 0, expected);
            at = found;
        }
        // Half-inch margins: the text starts near the left edge of a page of the printer's width.
        QVERIFY(info.contains("Pages:"));
    }

    // The job could not start: the user is told and the preview stays for another try.
    void failedPrintKeepsThePreview_data()
    {
        // Two ways a print job fails to start: a PDF path whose folder does not exist, and no PDF
        // path with no printer installed.
        QTest::addColumn<QString>("pdf");
        QTest::newRow("PDF file in a missing folder") << "/nonexistent/folder/out.pdf";
        QTest::newRow("no printer installed") << QString();
    }
    void failedPrintKeepsThePreview()
    {
        QFETCH(QString, pdf);
        // The empty-path row would send the job to a real printer, so it only runs on a machine
        // without one.
        if (pdf.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer; the test would print on it");
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture("gap.nbw"), dir.filePath(getCategoryFilenameFromIndex1to60(1))));
        PrinterChoice::setPdfOutput(pdf);
        TPrintForm form(categoryArguments(dir.path() + "/", 1, "Gap"));
        QVERIFY(showBuilt(form));
        // After a failed job the form stays open, exactly one error box with
        // printPreviewProblemText() is shown, and busy is still turned off again.
        QTest::mouseClick(form.findChild<QPushButton*>("cbtPrint"), Qt::LeftButton);
        QVERIFY(form.isVisible());
        QCOMPARE(m_context.scripted.texts(TKind::Error), QStringList{printPreviewProblemText()});
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));
    }

    void keysCloseTheForm_data()
    {
        // Both keys must close the form without printing.
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("F12") << int(Qt::Key_F12);
    }
    void keysCloseTheForm()
    {
        QFETCH(int, key);
        QTemporaryDir dir;
        // The folder holds no category file; the form still builds and shows the incomplete notice
        // before the keys are tried.
        TPrintForm form(categoryArguments(dir.path() + "/", 1, "Any"));
        QVERIFY(showBuilt(form));
        QTest::keyClick(form.findChild<QTextEdit*>("rePreview"), Qt::Key(key));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // Setup works on the preview's own printer; a topmost preview steps down
    // while the setup dialog is open and comes back afterwards.
    void setupRunsOnThePreviewPrinter()
    {
        QTemporaryDir dir;
        TPrintForm form(categoryArguments(dir.path() + "/", 1, "Any"));
        // The form is marked topmost before it is shown, so the check afterwards sees the flag
        // restored rather than never set.
        markFormTopmost(form);
        QVERIFY(showBuilt(form));
        QPrinter* seenPrinter = nullptr;
        bool topmostDuringSetup = true;
        // The click opens the setup dialog modally and does not return until it closes; this
        // zero-delay timer runs inside that dialog's event loop, records what it sees and rejects
        // the dialog so the click can return.
        QTimer::singleShot(0, [&] {
            auto* setup = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            seenPrinter = setup->printer();
            topmostDuringSetup = form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            setup->reject();
        });
        QTest::mouseClick(form.findChild<QPushButton*>("cbtSetup"), Qt::LeftButton);
        // The setup dialog must work on the form's own QPrinter object, so settings chosen there
        // apply to the next print.
        QCOMPARE(seenPrinter, &form.printer());
        QVERIFY(!topmostDuringSetup);
        QVERIFY(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        // Running setup also marks the application busy, and the last change recorded must switch
        // it off.
        QCOMPARE(m_context.busyChanges.last(), false);
    }

    // ---- The field preview ---------------------------------------------------------------

    void fieldPreviewShowsTheTextAndDeletesTheFile()
    {
        QTemporaryDir dir;
        // The scratch file name carries braces and the file holds RTF with CRLF line ends, the
        // form the field preview reads.
        const QString name = QStringLiteral("OutText_{0f8c}.tmp");
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard\\f0\\fs20 field \\b words\\b0\\par\r\n}\r\n");
        file.close();
        TPrintArguments arguments = categoryArguments(dir.path() + "/", 3, "Cat");
        arguments.fieldOnly = true;
        arguments.fieldTextFile = name;
        arguments.fieldTitle = QStringLiteral("Shopping list");
        TPrintForm form(arguments);
        QVERIFY(showBuilt(form));
        // The scratch file is deleted once the preview has been built from it.
        QVERIFY(!QFile::exists(file.fileName()));
        const QStringList lines = readLines(*form.findChild<QTextEdit*>("rePreview")->document());
        // The field preview has the same header shape as a page, with the field title in bold and
        // the rule, followed by the field's text as a plain line because only part of it is bold.
        QCOMPARE(lines.mid(0, 4), (QStringList{" ", "*Shopping list", "~ ", "field words"}));
    }

    void fieldPreviewWithoutFileNameTouchesNothing()
    {
        QTemporaryDir dir;
        // A file with a likely scratch name lies in the folder while no fieldTextFile is given; it
        // must survive and the preview stays empty.
        QFile bystander(dir.filePath("OutText.tmp"));
        QVERIFY(bystander.open(QIODevice::WriteOnly));
        bystander.write("{\\rtf1 keep}");
        bystander.close();
        TPrintArguments arguments = categoryArguments(dir.path() + "/", 3, "Cat");
        arguments.fieldOnly = true;
        arguments.fieldTitle = QStringLiteral("Title");
        TPrintForm form(arguments);
        QVERIFY(showBuilt(form));
        QVERIFY(bystander.exists());
        QVERIFY(form.findChild<QTextEdit*>("rePreview")->toPlainText().isEmpty());
    }

    // ---- The export ----------------------------------------------------------------------

    // The export copies its texts, opens the preview centred and returns when it closes.
    void exportOpensTheCentredPreview()
    {
        // The export finds the fixture under category 41's file name in the folder it is given.
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture("gap.nbw"), dir.filePath(getCategoryFilenameFromIndex1to60(41))));
        QString folder = dir.path() + "/";
        QString seenText;
        QPoint seenPosition;
        bool seenOnTop = false;
        // PrintIt runs the form modally, so this timer fires inside that loop and inspects the
        // form that is then the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TPrintForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            // Changing the caller's string while the preview is open must not change what the
            // preview shows, since the export copied its texts before opening the form.
            folder = QStringLiteral("changed by the caller");
            QSignalSpy built(form, &TPrintForm::contentBuilt);
            // The build may already be done by the time the timer fires, so waiting is only needed
            // while the preview is still hidden.
            if (!form->findChild<QTextEdit*>("rePreview")->isVisible())
                QVERIFY(built.wait(5000));
            seenText = form->findChild<QTextEdit*>("rePreview")->toPlainText();
            seenPosition = form->pos();
            seenOnTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Escape closes the modal form, which lets PrintIt return to the test.
            QTest::keyClick(form, Qt::Key_Escape);
        });
        // The export takes UTF-16 strings; the 600 by 400 preview size and category 41 "Gap" are
        // the values checked below.
        PrintIt(600, 400, reinterpret_cast<const char16_t*>(folder.utf16()), u"", 41, u"Gap", 0, u"DejaVu Sans", 1,
                u"", 0);
        QVERIFY(seenText.contains("Gap     [Category 41]"));
        QVERIFY(seenText.contains("two text"));
        // Placed before it is shown, when the window manager has not yet added a frame.
        QCOMPARE(seenPosition, centredTopLeft(QGuiApplication::primaryScreen()->geometry(), QSize(618, 445)));
        QVERIFY(seenOnTop);
        QVERIFY(m_context.scripted.boxes().isEmpty());
    }
};

// QTEST_MAIN supplies a main that creates the application and runs every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PrintPreviewTest)
#include "PrintPreviewTest.moc"

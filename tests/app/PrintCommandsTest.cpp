// Printing from the main window: the page picture fitted on the paper and in
// greys, the page print with its question, clipboard and panels, and the two
// previews handed to the dialog library.

#include "PrinterChoice.h"
#include "Rtf.h"
#include "RunState.h"
#include "TestContext.h"
#include "pages/PageElements.h"
#include "reminder/ReminderPrint.h"
#include "shell/DialogCalls.h"
#include "shell/PagePrintRules.h"
#include "shell/PrintCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

using TKind = TScriptedTalk::TKind;

namespace {

// What the library was asked, and what lay in the data folder at that moment.
class TRecordingLibrary : public TDialogLibrary
{
public:
    // Keeps a reference to the main window so that each call can read the window's stay-on-top
    // flag at that moment.
    explicit TRecordingLibrary(QWidget& window) : m_window(window) {}

    void PrintIt(int width, int height, const QString& folder, const QString& fieldFile, int category,
                 const QString& name, bool fieldOnly, const QString& font, bool stayOnTop, const QString& title,
                 QWidget* window) override
    {
        // Each call becomes one line with the parameters in order, and the two booleans print as 0
        // or 1. Tests can then compare whole strings such as "800x400 [] 23 Projects 0 DejaVu Sans
        // 1 []".
        calls << QStringLiteral("%1x%2 [%3] %4 %5 %6 %7 %8 [%9]")
                     .arg(width)
                     .arg(height)
                     .arg(fieldFile)
                     .arg(category)
                     .arg(name)
                     .arg(fieldOnly)
                     .arg(font)
                     .arg(stayOnTop)
                     .arg(title);
        // The folder and file name are joined as they are, so the folder must end in a slash.
        // TWindow passes dir.path() + "/". If the name is empty or the file does not open,
        // fieldText is left empty.
        QFile file(folder + fieldFile);
        fieldText = !fieldFile.isEmpty() && file.open(QIODevice::ReadOnly) ? Rtf::rtfToPlainText(file.readAll())
                                                                            : QString();
        // The flag is sampled during the call. The preview tests expect it to be cleared here and
        // set again afterwards.
        windowOnTop = m_window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        sameWindow = window == &m_window;
    }

    QStringList calls;
    QString fieldText;
    // These defaults are the opposite of what a completed call records. An assertion of
    // !windowOnTop or sameWindow therefore also proves that the call took place.
    bool windowOnTop = true;
    bool sameWindow = false;

private:
    QWidget& m_window;
};

// Returns the tool's standard output, or an empty string when the process cannot start. It waits
// up to QProcess's default timeout for the tool to finish.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted())
        return QString();
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// True when every pixel has equal red, green and blue. An image with no pixels also counts as
// grey.
bool allGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!qIsGray(image.pixel(x, y)))
                return false;
        }
    }
    return true;
}

// The main window's parts that printing reaches: a page area with a coloured
// page, a calendar lying over it, a hidden reminder panel, and a text field.
struct TWindow
{
    // Members are built in declaration order. dir therefore exists before dialogs and print take
    // its path, and tabs and notebook exist before elements uses them.
    QTemporaryDir dir;
    QWidget window;
    QTabBar* tabs = new QTabBar(&window);
    QStackedWidget* notebook = new QStackedWidget(&window);
    QWidget* calendar = nullptr;
    QWidget* reminder = new QWidget(&window);
    TPageElements elements{notebook, tabs};
    TRunState state;
    TRecordingLibrary library{window};
    // The hooks capture this and read onTop only when they are called, so a test can change onTop
    // later.
    TDialogCalls dialogs{library, window, state, dir.path() + "/", dialogHooks()};
    // The braces in the name are expected to reach the library call unchanged.
    QString scratchName = QStringLiteral("OutText_{1234}.tmp");
    bool onTop = true;
    std::unique_ptr<TPrintCommands> print;

    TDialogCallHooks dialogHooks()
    {
        TDialogCallHooks hooks;
        hooks.stayOnTop = [this] { return onTop; };
        hooks.fontName = [] { return QStringLiteral("DejaVu Sans"); };
        return hooks;
    }

    TWindow()
    {
        window.resize(900, 700);
        tabs->setGeometry(0, 0, 900, 24);
        tabs->addTab(QStringLiteral("Page"));
        notebook->setGeometry(0, 24, 800, 400);
        // Creates page 1 in the notebook, the page behind the single tab added above.
        elements.createPage(1);
        notebook->setCurrentIndex(0);
        // Both the notebook and page 1 are filled green. A grab of the page area is then green
        // wherever the calendar is not drawn.
        notebook->setAutoFillBackground(true);
        QPalette green = notebook->palette();
        green.setColor(QPalette::Window, QColor(0, 160, 0));
        notebook->setPalette(green);
        elements.page(1)->setAutoFillBackground(true);
        elements.page(1)->setPalette(green);
        // The red calendar covers 10..110 of page 1, and the picture test samples pixel 50,50
        // inside it. Seeing green there proves the calendar was hidden during the grab.
        calendar = new QWidget(elements.page(1));
        calendar->setAutoFillBackground(true);
        QPalette red = calendar->palette();
        red.setColor(QPalette::Window, Qt::red);
        calendar->setPalette(red);
        calendar->setGeometry(10, 10, 100, 100);
        // The reminder panel is hidden from the start, so the tests can check that printing does
        // not show it afterwards.
        reminder->hide();
        TPrintCommands::THooks hooks;
        hooks.categoryNumber = [] { return 23; };
        hooks.categoryName = [] { return QStringLiteral("Projects"); };
        hooks.outTextFileName = [this] { return scratchName; };
        hooks.stayOnTop = [this] { return onTop; };
        hooks.fontName = [] { return QStringLiteral("DejaVu Sans"); };
        // Both panels are handed to the print commands. Afterwards the tests expect only the
        // calendar, the one that was visible before, to be shown again.
        hooks.panelsToHide = [this] { return QList<QWidget*>{calendar, reminder}; };
        print = std::make_unique<TPrintCommands>(library, dialogs, elements, window, *notebook, dir.path() + "/",
                                                 hooks);
        // The window starts on top so the previews can show the flag being cleared during the call
        // and set again afterwards.
        window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        window.show();
    }
};

}  // namespace

class PrintCommandsTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;

private Q_SLOTS:
    // Runs before each test function. The clipboard is set to "before" so that a declined print
    // can be seen to leave it untouched.
    void init()
    {
        m_context.scripted.clear();
        m_context.busyChanges.clear();
        PrinterChoice::setPdfOutput(QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Clears the PDF target after each test, so no later print writes into a temporary folder that
    // has already been removed.
    void cleanup() { PrinterChoice::setPdfOutput(QString()); }

    // ---- The rules ---------------------------------------------------------------------

    void fitsThePictureOnThePage_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("printed");
        // 1200x600 is wider in shape than the paper: the width fills 3300, and the height is 600 ×
        // 3300 / 1200 = 1650.
        QTest::newRow("wide page area, full width") << QSize(1200, 600) << QSize(3300, 2550) << QSize(3300, 1650);
        // The height fills 2550, and the width is 600 × 2550 / 1200 = 1275.
        QTest::newRow("tall page area, full height") << QSize(600, 1200) << QSize(3300, 2550) << QSize(1275, 2550);
        QTest::newRow("same shape: full height") << QSize(2, 1) << QSize(4, 2) << QSize(4, 2);
        // Width-limited: 2 × 1 / 4 = 0.5, and the expected height is 1.
        QTest::newRow("height 0.5 rounds up") << QSize(4, 1) << QSize(2, 1) << QSize(2, 1);
        QTest::newRow("height 2.5 rounds up") << QSize(4, 5) << QSize(2, 10) << QSize(2, 3);
        // 5 × 2 / 3 = 3.33, and the expected height is 3.
        QTest::newRow("height 3.33 rounds down") << QSize(3, 2) << QSize(5, 4) << QSize(5, 3);
        QTest::newRow("width 0.5 rounds up") << QSize(1, 2) << QSize(3, 1) << QSize(1, 1);
        QTest::newRow("width 2.5 rounds up") << QSize(5, 4) << QSize(10, 2) << QSize(3, 2);
        // Products beyond 32 bits.
        QTest::newRow("large") << QSize(100000, 99999) << QSize(70000, 90000) << QSize(70000, 69999);
        // A picture with a zero side gives an invalid QSize rather than a scaled one.
        QTest::newRow("empty picture") << QSize(0, 10) << QSize(3300, 2550) << QSize();
    }
    void fitsThePictureOnThePage()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, page);
        QFETCH(QSize, printed);
        QCOMPARE(PagePrintRules::fitPictureOnPage(picture, page), printed);
    }

    void findsTheNearestGrey_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("grey");  // red = green = blue of the chosen entry
        QTest::newRow("white") << QColor(255, 255, 255) << 255;
        QTest::newRow("black") << QColor(0, 0, 0) << 0;
        // 85 is the mean of 255, 0 and 0.
        QTest::newRow("red") << QColor(255, 0, 0) << 85;
        QTest::newRow("green") << QColor(0, 255, 0) << 85;
        QTest::newRow("blue") << QColor(0, 0, 255) << 85;
        // The expected greys are multiples of 17: 119 is 7 × 17 and 136 is 8 × 17. 128 lies 9 from
        // 119 and 8 from 136.
        QTest::newRow("mid grey, nearer 136 than 119") << QColor(128, 128, 128) << 136;
        QTest::newRow("nearer 102 than 119") << QColor(110, 110, 110) << 102;
        QTest::newRow("nearer 119 than 102") << QColor(111, 111, 111) << 119;
        // The distance counts each channel: the mean 110 of the three is what decides.
        QTest::newRow("mixed") << QColor(200, 100, 30) << 102;
    }
    void findsTheNearestGrey()
    {
        QFETCH(QColor, colour);
        QFETCH(int, grey);
        const int index = PagePrintRules::nearestGreyIndex(colour.red(), colour.green(), colour.blue());
        // The returned index selects an entry in the palette, and the entry's red, green and blue
        // are compared with the expected grey.
        const uint32_t entry = PagePrintRules::greyPalette()[size_t(index)];
        QCOMPARE(QColor::fromRgb(QRgb(entry)), QColor(grey, grey, grey));
    }

    // The greyscale picture is indexed with a 16-entry palette. White stays 255, and pure red
    // becomes 85.
    void greyPictureUsesTheSixteenGreys()
    {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixelColor(0, 0, Qt::white);
        picture.setPixelColor(1, 0, Qt::red);
        const QImage grey = greyscalePicture(picture);
        QCOMPARE(grey.format(), QImage::Format_Indexed8);
        QCOMPARE(grey.colorCount(), 16);
        QVERIFY(allGrey(grey));
        QCOMPARE(grey.pixelColor(0, 0), QColor(255, 255, 255));
        QCOMPARE(grey.pixelColor(1, 0), QColor(85, 85, 85));
    }

    // ---- Page printing -------------------------------------------------------------------

    void answeringNoPrintsNothing()
    {
        TWindow w;
        const QString pdf = w.dir.filePath("page.pdf");
        PrinterChoice::setPdfOutput(pdf);
        m_context.scripted.queueAnswer(TAnswer::No);
        // Answering No makes printPage return false.
        QVERIFY(!w.print->printPage(false));
        // The question is asked exactly once and with the exact published text.
        QCOMPARE(m_context.scripted.texts(TKind::Question), QStringList{TPrintCommands::pagePrintQuestion()});
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // A declined print never switches the busy cursor.
        QVERIFY(m_context.busyChanges.isEmpty());
    }

    void printsThePageAsAPicture_data()
    {
        QTest::addColumn<bool>("greyscale");
        QTest::addColumn<QString>("colourSpace");
        QTest::newRow("colour") << false << "rgb";
        QTest::newRow("greys") << true << "gray";
    }
    void printsThePageAsAPicture()
    {
        QFETCH(bool, greyscale);
        QFETCH(QString, colourSpace);
        TWindow w;
        const QString pdf = w.dir.filePath("page.pdf");
        PrinterChoice::setPdfOutput(pdf);
        m_context.scripted.queueAnswer(TAnswer::Yes);
        QVERIFY(w.print->printPage(greyscale));
        QVERIFY(m_context.scripted.texts(TKind::Error).isEmpty());

        // The clipboard holds the page picture, without the calendar that lay over it.
        const QImage copied = QGuiApplication::clipboard()->image();
        // The copied picture has the size of the page area's grab, the 800x400 notebook.
        QCOMPARE(copied.size(), w.notebook->grab().size());
        // Green 0, 160, 0 is nearest to the grey 51 (mean 53).
        const QColor page = greyscale ? QColor(51, 51, 51) : QColor(0, 160, 0);
        QCOMPARE(copied.pixelColor(50, 50), page);
        QCOMPARE(allGrey(copied), greyscale);
        // Shown again as it was; the panel that was hidden stays hidden.
        QVERIFY(w.calendar->isVisible());
        QVERIFY(!w.reminder->isVisible());
        // Busy changes come in on/off pairs and end with not busy.
        QVERIFY(!m_context.busyChanges.isEmpty());
        QCOMPARE(m_context.busyChanges.last(), false);
        QCOMPARE(m_context.busyChanges.count(true), m_context.busyChanges.count(false));

        // The PDF checks need the poppler tools. The clipboard and panel checks above still run
        // without them.
        if (QStandardPaths::findExecutable("pdfimages").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("poppler-utils (pdfimages, pdfinfo) are not installed");
        // "pdfimages -list" prints two header lines, and mid(2) leaves one line per image. Exactly
        // one image is expected.
        const QStringList images = runTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(images.size(), 1);
        // After simplified(), field 5 of the line is the image's colour space, rgb or gray.
        QCOMPARE(images.first().simplified().split(' ').value(5), colourSpace);
        const QString info = runTool("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Folivo\n")), qPrintable(info));
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
        QVERIFY(size.hasMatch());
        // The page is landscape: its width is greater than its height.
        QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());  // landscape
    }

    // The job cannot start: the user is told, and the panels and the cursor are back.
    void failedPrintRestoresEverything_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::newRow("PDF file in a missing folder") << "/nonexistent/folder/page.pdf";
        QTest::newRow("no printer installed") << QString();
    }
    void failedPrintRestoresEverything()
    {
        QFETCH(QString, pdf);
        // An empty PDF path sends the job to a real printer, so the row is skipped on machines
        // that have one.
        if (pdf.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer; the test would print on it");
        TWindow w;
        PrinterChoice::setPdfOutput(pdf);
        m_context.scripted.queueAnswer(TAnswer::Yes);
        QVERIFY(!w.print->printPage(true));
        // Exactly one error is shown, the print problem text.
        QCOMPARE(m_context.scripted.texts(TKind::Error), QStringList{printProblemText()});
        QVERIFY(w.calendar->isVisible());
        QVERIFY(!w.reminder->isVisible());
        QCOMPARE(m_context.busyChanges.last(), false);
        QCOMPARE(m_context.busyChanges.count(true), m_context.busyChanges.count(false));
    }

    // ---- The previews ------------------------------------------------------------------

    void categoryPreviewGetsThePageAreaAndCategory()
    {
        TWindow w;
        // With no field there is no field file, fieldOnly is 0 and the title is empty. The size
        // 800x400 is the notebook's.
        w.print->previewCategory(nullptr);
        QCOMPARE(w.library.calls, QStringList{"800x400 [] 23 Projects 0 DejaVu Sans 1 []"});
        QVERIFY(w.library.sameWindow);
        // During the library call the window was not on top.
        QVERIFY(!w.library.windowOnTop);
    }

    void fieldPreviewHandsOverTheFieldText_data()
    {
        QTest::addColumn<bool>("descriptionShown");
        QTest::addColumn<QString>("title");
        QTest::newRow("description shown") << true << "Groceries";
        QTest::newRow("description hidden: the page title") << false << "Weekend";
    }
    void fieldPreviewHandsOverTheFieldText()
    {
        QFETCH(bool, descriptionShown);
        QFETCH(QString, title);
        TWindow w;
        QTextEdit* field = w.elements.getTextFieldIfMissingCreate(1, 1);
        // The RTF makes "milk" bold. The plain text read back from the field file is "eggs milk".
        Rtf::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 eggs \\b milk\\b0\\par}", *field->document());
        QLineEdit* description = w.elements.getDescriptionLineIfMissingCreate(1, 1);
        description->setText(QStringLiteral("Groceries"));
        // A visible description line gives the preview title. When the line is hidden, the page
        // title is used instead.
        description->setVisible(descriptionShown);
        w.elements.getTitleLineOfPageIfMissingCreate(1)->setText(QStringLiteral("Weekend"));
        // An older file of that name is replaced.
        QFile old(w.dir.filePath(w.scratchName));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();

        w.print->previewField(field);
        QCOMPARE(w.library.calls,
                 QStringList{QStringLiteral("800x400 [OutText_{1234}.tmp] 23 Projects 1 DejaVu Sans 1 [%1]").arg(title)});
        QCOMPARE(w.library.fieldText.trimmed(), QStringLiteral("eggs milk"));
        QVERIFY(!w.library.windowOnTop);
        // After the call the window is on top again.
        QVERIFY(w.window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // The busy cursor is switched on once and off once.
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));
    }

    // A file that cannot be written: told, and no empty preview.
    void unwritableFieldFileIsTold()
    {
        TWindow w;
        // The scratch file lies in a folder that does not exist, so it cannot be written.
        w.scratchName = QStringLiteral("no-such-folder/OutText.tmp");
        QTextEdit* field = w.elements.getTextFieldIfMissingCreate(1, 1);
        field->setPlainText(QStringLiteral("text"));
        w.print->previewField(field);
        // The library is never called with an unwritten file.
        QVERIFY(w.library.calls.isEmpty());
        // The error names the full path, the data folder joined with the scratch name.
        QCOMPARE(m_context.scripted.texts(TKind::Error),
                 QStringList{TPrintCommands::fieldFileProblemText(w.dir.filePath(w.scratchName))});
    }
};

QTEST_MAIN(PrintCommandsTest)
#include "PrintCommandsTest.moc"

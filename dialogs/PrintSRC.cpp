/*
 * Builds and prints the print preview. When the dialog is first shown, buildContent fills the
 * preview's text document through TCategoryPrintDocument, either from a category file or from a
 * field's scratch text file. While that build runs, the progress bar is repainted by hand.
 * Printing clones the shown document and lays the clone out afresh on the printer, page by page,
 * through printPreviewDocument. The Setup button opens the printer dialog on the same QPrinter the
 * form owns, so its settings carry into the next print.
 */
#include "PrintSRC.h"

#include "CategoryPrintDocument.h"
#include "DialogFrame.h"
#include "LoadSaveColumn.h"
#include "PrinterChoice.h"
#include "StorageContext.h"
#include "SystemOpen.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 23;
// The progress bar repaints at this pace while the document is built without the event loop.
constexpr int kProgressRepaintMs = 40;

// The busy cursor for as long as the object lives.
class TBusy
{
public:
    // Sets the busy cursor on construction and clears it on destruction, so every way out of a
    // scope restores the cursor. Copying is deleted, so one object clears it exactly once.
    TBusy() { storageContext().setBusyCursor(true); }
    ~TBusy() { storageContext().setBusyCursor(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
};

}  // namespace

QString printPreviewProblemText()
{
    return QStringLiteral("Problem while trying to print.\r\nPlease make sure that your printer is ready and try again.");
}

QString printJobTitle(const QString& categoryName, int categoryNumber)
{
    // Category 3 named "Notes", for example, gives "Folivo Notes (Category 3)".
    return QStringLiteral("Folivo ") + categoryName + QStringLiteral(" (") + QStringLiteral("Category") +
           QStringLiteral(" ") + QString::number(categoryNumber) + QStringLiteral(")");
}

bool printPreviewDocument(QPrinter& printer, const QTextDocument& document, const QString& title)
{
    // An invalid printer fails before any setting is made or any job is started.
    if (!printer.isValid())
        return false;
    printer.setDocName(title);
    printer.setFullPage(false);
    // Half an inch on every side. With setFullPage(false), the page rectangle taken below is the
    // area inside these margins.
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    // Our own painter rather than QTextDocument::print, which says nothing when
    // the job cannot start.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Laid out on the printer in pages of the area inside the margins.
    const std::unique_ptr<QTextDocument> pages(document.clone());
    // The clone leaves the preview's own layout untouched, and its layout is moved to the printer
    // so text is measured in printer device pixels.
    pages->documentLayout()->setPaintDevice(&printer);
    // With no document margin, the text starts at the edge of the page rectangle and the printer
    // margins alone frame it.
    pages->setDocumentMargin(0);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    // Setting the page size splits the clone into pages of exactly that rectangle, which pageCount
    // then counts.
    pages->setPageSize(page);
    QAbstractTextDocumentLayout::PaintContext context;
    // Text that has no colour of its own prints black, whatever the screen palette is.
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int i = 0; i < pages->pageCount(); ++i) {
        // The first page is already open after begin. Each further page needs newPage, and a
        // failure there ends the job with false.
        if (i > 0 && !printer.newPage())
            return false;
        // Page i is the band of the laid-out document that starts i page heights down. The
        // translation moves that band to the top of the sheet, and the clip keeps neighbouring
        // pages off it.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        pages->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

TPrintForm::TPrintForm(TPrintArguments arguments, QWidget* parent)
    : QDialog(parent), m_arguments(std::move(arguments)), m_printer(PrinterChoice::createPrinter())
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Folivo print preview"));
    const int width = m_arguments.previewWidth;
    const int height = m_arguments.previewHeight;
    // The form is 18 pixels wider and 45 pixels taller than the requested preview size.
    setFixedSize(width + 18, height + 45);

    m_preview = new QTextEdit(this);
    m_preview->setObjectName(QStringLiteral("rePreview"));
    // Hidden until the content is built; the progress bar shows in its place meanwhile.
    m_preview->setGeometry(5, 5, width, height - 40);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_preview->hide();

    // The buttons sit 30 pixels above the requested height, below the preview, which ends 35
    // pixels above it.
    const int buttonTop = height - 30;
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("cbtPrint"));
    m_print->setToolTip(QStringLiteral("Print this preview you are actually viewing"));
    m_print->setGeometry(m_preview->x() + 1, buttonTop, kButtonWidth, kButtonHeight);
    m_setup = new QPushButton(QStringLiteral("Setup"), this);
    m_setup->setObjectName(QStringLiteral("cbtSetup"));
    m_setup->setToolTip(QStringLiteral("Opens the printer setup"));
    m_setup->setGeometry(m_print->x() + 140, buttonTop, kButtonWidth, kButtonHeight);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("cbtClose"));
    m_close->setToolTip(QStringLiteral("Close the preview"));
    // Close sits near the preview's right edge: with a width of 600 it starts at 5 + 600 − 120 =
    // 485.
    m_close->setGeometry(m_preview->x() + width - 120, buttonTop, kButtonWidth, kButtonHeight);
    // Not auto-default, so Return is not taken by whichever button has the focus.
    for (QPushButton* button : {m_print, m_setup, m_close})
        button->setAutoDefault(false);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbBuilding"));
    m_progress->setRange(0, 100);
    m_progress->hide();

    connect(m_print, &QPushButton::clicked, this, &TPrintForm::cbtPrintClick);
    connect(m_setup, &QPushButton::clicked, this, &TPrintForm::cbtSetupClick);
    // Close rejects the dialog, as Escape and F12 do.
    connect(m_close, &QPushButton::clicked, this, &TPrintForm::reject);
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the form again after it was hidden does not rebuild the content.
    if (m_buildStarted)
        return;
    m_buildStarted = true;
    // Built once the window is on the screen, so the user sees it work.
    m_preview->hide();
    // The timer lets the show event finish and the window paint before the long build begins.
    QTimer::singleShot(1, this, [this] { buildContent(); });
}

void TPrintForm::buildContent()
{
    // A third of the form's width and 24 pixels high, centred in the form.
    const int barWidth = qRound(width() / 3.0);
    m_progress->setGeometry((width() - barWidth) / 2, (height() - 24) / 2, barWidth, 24);
    m_progress->setValue(0);
    m_progress->show();
    // repaint paints at once. The build below never returns to the event loop, so a queued update
    // would not show until it ends.
    m_progress->repaint();
    m_sinceRepaint.start();

    // The builder writes straight into the preview's document and calls advanceProgressBar as it
    // goes.
    TCategoryPrintDocument builder(*m_preview->document(), [this] { advanceProgressBar(); });
    if (!m_arguments.fieldOnly) {
        builder.build(m_arguments.databaseFolder + getCategoryFilenameFromIndex1to60(m_arguments.categoryNumber),
                      m_arguments.categoryNumber, m_arguments.categoryName);
    } else if (!m_arguments.fieldTextFile.isEmpty()) {
        // Reached only for a field-only preview that has a text file; a field-only preview without
        // one leaves the document as it is.
        const QString file = m_arguments.databaseFolder + m_arguments.fieldTextFile;
        // The bar is set to 50 before the field build and to 75 after it.
        m_progress->setValue(50);
        builder.buildFieldPreview(file, m_arguments.fieldTitle);
        m_progress->setValue(75);
        QFile::remove(file);  // a scratch file: a failure to delete it changes nothing here
    }
    m_progress->hide();
    m_preview->show();
    m_preview->moveCursor(QTextCursor::Start);
    m_preview->setFocus();
    // Emitted once the preview is visible with the cursor at its start.
    Q_EMIT contentBuilt();
}

void TPrintForm::advanceProgressBar()
{
    // Counts up by one per callback and wraps from 100 back to 0, so the bar shows activity rather
    // than a share of the work done.
    m_progress->setValue(m_progress->value() >= m_progress->maximum() ? 0 : m_progress->value() + 1);
    // Repaints at most once every 40 ms, so frequent callbacks do not slow the build with
    // painting.
    if (m_sinceRepaint.elapsed() >= kProgressRepaintMs) {
        m_progress->repaint();
        m_sinceRepaint.restart();
    }
}

void TPrintForm::cbtPrintClick()
{
    bool printed = false;
    {
        // Limited to this inner block, so the busy cursor is gone before any error message
        // appears.
        TBusy busy;
        printed = printPreviewDocument(*m_printer, *m_preview->document(),
                                       printJobTitle(m_arguments.categoryName, m_arguments.categoryNumber));
    }
    if (!printed) {
        // The preview stays, so the user can try again once the printer is ready.
        showErrorMessage(printPreviewProblemText());
        return;
    }
    // The preview closes only after a successful print.
    accept();
}

void TPrintForm::cbtSetupClick()
{
    TBusy busy;
    // The setup dialog must not open behind a topmost preview.
    QWindow* own = windowHandle();
    // Without a window handle there is no flag to drop.
    const bool topmost = own && own->flags().testFlag(Qt::WindowStaysOnTopHint);
    if (topmost)
        own->setFlag(Qt::WindowStaysOnTopHint, false);
    QPrintDialog setup(m_printer.get(), this);
    setup.setObjectName(QStringLiteral("PrinterSetup"));
    runDialogModal(setup);
    if (topmost) {
        // The flag comes back after the setup dialog closes, and the preview is raised and
        // activated so it is in front again.
        own->setFlag(Qt::WindowStaysOnTopHint, true);
        raise();
        activateWindow();
    }
}

void TPrintForm::cbtPrintHelpOnClick()
{
    // Opens the manual's Print topic from the database folder.
    openManual(m_arguments.databaseFolder, QStringLiteral("Print"));
}

void TPrintForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // F1 opens help, F6 prints as the Print button does, and F12 closes like Escape.
    case Qt::Key_F1:
        cbtPrintHelpOnClick();
        return;
    case Qt::Key_F6:
        cbtPrintClick();
        return;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

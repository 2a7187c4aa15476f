/*
 * Prints from the main window by two routes. Previews go through the dialog library: a category by
 * its number, name and the page area's size, and a text field by its rich text, written first into
 * a scratch file in the data folder. The direct page print grabs the page area as a picture with
 * the side panels hidden. It can map that picture to the grey palette, copies it to the clipboard
 * and draws it on one printer page. Scope objects hold the busy cursor and the hidden widgets, so
 * every return and exception restores them.
 */
#include "shell/PrintCommands.h"

#include "AppMessages.h"
#include "DialogLibrary.h"
#include "PrinterChoice.h"
#include "Rtf.h"
#include "StorageContext.h"
#include "pages/PageElements.h"
#include "reminder/ReminderPrint.h"
#include "shell/DialogCalls.h"
#include "shell/PagePrintRules.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The busy cursor for as long as the object lives, whichever way the work ends.
class TBusyCursor
{
public:
    TBusyCursor() { storageContext().setBusyCursor(true); }
    ~TBusyCursor() { storageContext().setBusyCursor(false); }
    // Not copyable, so exactly one object turns the cursor off for each one that turned it on.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Hides the visible ones of the widgets and shows them again when it goes,
// also when the picture could not be taken.
class THiddenForPicture
{
public:
    // Only widgets visible now are recorded, so a panel that was already hidden stays hidden
    // afterwards.
    explicit THiddenForPicture(const QList<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            if (widget && widget->isVisible()) {
                m_hidden.emplace_back(widget);
                widget->hide();
            }
        }
    }
    ~THiddenForPicture()
    {
        for (const QPointer<QWidget>& widget : m_hidden) {
            if (widget)
                widget->show();
        }
    }
    THiddenForPicture(const THiddenForPicture&) = delete;
    THiddenForPicture& operator=(const THiddenForPicture&) = delete;

private:
    // Guarded pointers: a widget deleted while hidden becomes null and is skipped instead of
    // shown.
    std::vector<QPointer<QWidget>> m_hidden;
};

bool isGreyPalette(const QImage& picture)
{
    // Only an indexed picture can pass. An RGB picture made only of greys returns false, and an
    // indexed one with an empty colour table returns true.
    if (picture.format() != QImage::Format_Indexed8)
        return false;
    const QList<QRgb> table = picture.colorTable();
    return std::all_of(table.begin(), table.end(), [](QRgb entry) { return qIsGray(entry); });
}

}  // namespace

QImage greyscalePicture(const QImage& picture)
{
    // Converted to 32-bit pixels so that each scan line can be read as QRgb values below.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage grey(source.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    // The palette's entries become the colour table, and each output byte is an index into it,
    // chosen by nearestGreyIndex from the pixel's red, green and blue.
    for (const uint32_t entry : PagePrintRules::greyPalette())
        table.append(QRgb(entry));
    grey.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = uchar(PagePrintRules::nearestGreyIndex(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
    }
    return grey;
}

void DrawImage(QPainter& canvas, const QRect& target, const QImage& picture)
{
    // Any exception from drawing is reported and swallowed, so PrintBitmap still goes on to end
    // the painter.
    try {
        canvas.drawImage(target, picture, picture.rect());
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("DrawImage"));
    }
}

bool PrintBitmap(QPrinter& printer, const QImage& picture)
{
    TBusyCursor busy;
    // Orientation and colour mode are set before the painter begins, while the printer still takes
    // them.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Folivo"));
    // A picture of greys goes to the printer as greys, not as three equal colours.
    printer.setColorMode(isGreyPalette(picture) ? QPrinter::GrayScale : QPrinter::Color);
    if (!printer.isValid())
        return false;
    QPainter canvas;
    if (!canvas.begin(&printer))
        return false;
    // The picture's size is fitted into the printer's page size in device pixels, and the picture
    // is drawn from the top left corner.
    const QSize size = PagePrintRules::fitPictureOnPage(picture.size(), QSize(printer.width(), printer.height()));
    DrawImage(canvas, QRect(QPoint(0, 0), size), picture);
    // The result is that of ending the painter, which finishes the job.
    return canvas.end();
}

TPrintCommands::TPrintCommands(TDialogLibrary& library, TDialogCalls& dialogs, TPageElements& elements,
                               QWidget& mainWindow, QWidget& pageArea, QString dataFolder, THooks hooks)
    : m_library(library), m_dialogs(dialogs), m_elements(elements), m_window(mainWindow), m_pageArea(pageArea),
      m_dataFolder(std::move(dataFolder)), m_hooks(std::move(hooks))
{
}

QString TPrintCommands::pagePrintQuestion()
{
    return QStringLiteral("Do you want to print this Folivo Page now?\r\nIt is no print preview possible!");
}

QString TPrintCommands::fieldFileProblemText(const QString& fileName)
{
    return QStringLiteral("The text of this field could not be written to\r\n") + fileName +
           QStringLiteral("\r\nso there is nothing to preview. Please make sure the folder can be written to.");
}

void TPrintCommands::previewCategory(QAbstractButton* startedBy)
{
    m_dialogs.PrintCategory(m_pageArea.width(), m_pageArea.height(), m_hooks.categoryNumber(),
                            m_hooks.categoryName(), startedBy);
}

QString TPrintCommands::fieldPreviewTitle(QTextEdit* field)
{
    // Both lookups create the element when it is missing; the description is used only while its
    // line is not hidden.
    if (QLineEdit* description = m_elements.getDescriptionByTextFieldIfMissingCreate(field);
        description && !description->isHidden())
        return description->text();
    QLineEdit* title = m_elements.getTitleOfFolivoElementIfMissingCreate(field);
    return title ? title->text() : QString();
}

void TPrintCommands::previewField(QTextEdit* field)
{
    if (!field)
        return;
    const QString name = m_hooks.outTextFileName();
    const QString fileName = m_dataFolder + name;
    const QByteArray rtf = Rtf::writeRtf(*field->document());
    QFile file(fileName);
    // The file counts as written only when it opened, every byte of the RTF went out and the flush
    // succeeded. The error check after close also catches a failure there.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(rtf) == rtf.size() &&
                         file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        AppMessages::showError(fieldFileProblemText(fileName));
        return;
    }
    const QString title = fieldPreviewTitle(field);
    const bool onTop = m_hooks.stayOnTop && m_hooks.stayOnTop();
    TBusyCursor busy;
    // Stay on top is lifted while the library's window is open. TRaiseAgain puts it back when the
    // function ends, also by exception, and it is destroyed before the busy cursor.
    turnStayOnTopIfActive_Off(m_window, onTop);
    struct TRaiseAgain
    {
        QWidget& window;
        bool onTop;
        ~TRaiseAgain() { turnStayOnTopIfActive_On(window, onTop); }
    } raiseAgain{m_window, onTop};
    // The library gets the folder and the bare scratch name separately, not the joined path.
    m_library.PrintIt(m_pageArea.width(), m_pageArea.height(), m_dataFolder, name, m_hooks.categoryNumber(),
                      m_hooks.categoryName(), true, m_hooks.fontName ? m_hooks.fontName() : QString(), onTop, title,
                      &m_window);
}

QImage TPrintCommands::grabPageArea()
{
    // The panels come back only when hidden is destroyed, which happens after the picture has been
    // taken on return.
    THiddenForPicture hidden(m_hooks.panelsToHide ? m_hooks.panelsToHide() : QList<QWidget*>());
    // No caret of a field on the paper.
    if (QTabBar* tabs = m_elements.tabs())
        tabs->setFocus();
    // Repainting now lets the hidden panels and the moved focus take effect before the grab.
    m_window.repaint();
    // The page area's own drawing: windows lying over the program never reach the paper.
    return m_pageArea.grab().toImage();
}

bool TPrintCommands::printPage(bool greyscale)
{
    // Answering no returns false without any message.
    if (!AppMessages::askYesNo(pagePrintQuestion()))
        return false;
    try {
        // The busy cursor lives inside the try, so it is gone before any error box below.
        TBusyCursor busy;
        QImage picture = grabPageArea();
        if (greyscale)
            picture = greyscalePicture(picture);
        // The picture goes to the clipboard before printing, so it stays there even when the
        // printer fails.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(picture);
        const std::unique_ptr<QPrinter> printer = PrinterChoice::createPrinter();
        if (PrintBitmap(*printer, picture))
            return true;
    } catch (...) {
        // Told below like a printer that is not ready.
    }
    AppMessages::showError(printProblemText());
    return false;
}

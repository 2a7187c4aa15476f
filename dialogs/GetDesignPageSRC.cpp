/*
 * Draws page designs in miniature and builds the design pickers around them. The page picker's
 * tables map a 4 × 6 grid of cells, named A1 to D6, to page designs and to places in the dialog.
 * Each TPageDesignCell paints its design's pages through paintPageDesignPicture and reports clicks
 * through its callbacks. TDesignPickerForm, shared by both pickers, wires those callbacks, keeps
 * the selection and the result, and moves a highlight frame over the selected cell. A derived form
 * must add every cell before calling addButtons, because selecting a cell needs the OK button.
 */
#include "GetDesignPageSRC.h"

#include "pages/PageDesigns.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace {

// Left edges of the six columns and top edges of the four rows; every cell has
// kPagePickerCellSize, 84 × 77.
constexpr int kColumnLefts[kPagePickerColumns] = {15, 107, 201, 294, 387, 477};
constexpr int kRowTops[kPagePickerRows] = {43, 132, 223, 311};

// Designs by cell, row A first; the order of the table groups designs by field count.
constexpr int kCellDesigns[kPagePickerRows][kPagePickerColumns] = {
    {2, 4, 3, 5, 6, 7},
    {8, 9, 10, 11, 12, 13},
    {14, 15, 21, 20, 16, 17},
    {18, 19, 22, 23, 24, 25},
};

// The miniature is laid out at ten times its drawn size: at cell size the grid
// steps are below a pixel and the rounding would distort the proportions.
constexpr int kMiniatureScale = 10;
constexpr int kCellMargin = 3;
// Between the miniatures of a cell with several pages.
constexpr int kPageGap = 4;

QString cellName(int row, int column)
{
    // Row 2, column 3 gives "C4".
    return QString(QChar(u'A' + row)) + QString::number(column + 1);
}

// Frame laid over the selected cell; lets clicks through to the cell below.
class THighlight : public QWidget
{
public:
    explicit THighlight(QWidget* parent) : QWidget(parent)
    {
        // Clicks pass through to the cell under the frame, so a selected cell can still be clicked
        // or double-clicked.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor veil = PagePictureColours::kHighlight;
        // A faint tint of the highlight colour, so the miniature stays visible beneath it.
        veil.setAlpha(40);
        painter.fillRect(rect(), veil);
        painter.setPen(QPen(PagePictureColours::kHighlight, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel, so the whole 2 px pen lies inside the widget instead of half of it
        // being clipped at the edge.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

int pageDesignAtPickerCell(int row, int column)
{
    if (row < 0 || row >= kPagePickerRows || column < 0 || column >= kPagePickerColumns)
        return 0;
    return kCellDesigns[row][column];
}

// Linear search over the table. Design 21, for example, sits at row 2, column 2 and gives "C3"; a
// design found in no cell gives an empty string.
QString pickerCellNameOfPageDesign(int design)
{
    for (int row = 0; row < kPagePickerRows; ++row) {
        for (int column = 0; column < kPagePickerColumns; ++column) {
            if (kCellDesigns[row][column] == design)
                return cellName(row, column);
        }
    }
    return QString();
}

QRect pagePickerCellRect(int row, int column)
{
    if (row < 0 || row >= kPagePickerRows || column < 0 || column >= kPagePickerColumns)
        return QRect();
    return QRect(QPoint(kColumnLefts[column], kRowTops[row]), kPagePickerCellSize);
}

void paintPageDesignPicture(QPainter& painter, const QRect& target, int design, QSize pageSize, TCellLook look)
{
    // Nothing is drawn for an empty target or page, which also keeps the scale divisions below
    // away from zero.
    if (target.isEmpty() || pageSize.isEmpty())
        return;
    const TPageDesignLayout layout = layoutPageDesign(pageSize, design);
    // A cell's 78 × 71 drawing area with a page ten times that size gives 0.1 for both scales.
    const double scaleX = double(target.width()) / pageSize.width();
    const double scaleY = double(target.height()) / pageSize.height();
    // Edges are mapped one by one, so neighbouring fields keep the same gap in the picture.
    const auto mapped = [&](const QRect& r) {
        return QRectF(QPointF(target.left() + r.left() * scaleX, target.top() + r.top() * scaleY),
                      QPointF(target.left() + (r.left() + r.width()) * scaleX,
                              target.top() + (r.top() + r.height()) * scaleY));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pressed takes precedence over hover, and hover over the normal paper.
    const QColor paper = look == TCellLook::Hover     ? PagePictureColours::kPaperHover
                         : look == TCellLook::Pressed ? PagePictureColours::kPaperPressed
                                                      : PagePictureColours::kPaper;
    painter.fillRect(target, paper);
    painter.fillRect(mapped(layout.title), PagePictureColours::kTitle);
    for (const TFieldPlacement& field : layout.fields) {
        // A description area is filled only for fields whose layout shows one.
        if (field.descriptionShown)
            painter.fillRect(mapped(field.description), PagePictureColours::kDescription);
        painter.fillRect(mapped(field.field), PagePictureColours::kField);
    }
    // Undoes the save above, so the caller's painter gets its own antialiasing setting back.
    painter.restore();
}

// A one-page cell delegates with its design as its only page.
TPageDesignCell::TPageDesignCell(int design, QWidget* parent) : TPageDesignCell(design, {design}, parent) {}

TPageDesignCell::TPageDesignCell(int design, QList<int> pageDesigns, QWidget* parent)
    : QWidget(parent), m_design(design), m_pageDesigns(std::move(pageDesigns))
{
}

void TPageDesignCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Same precedence as the picture: pressed first, then hover.
    const TCellLook look = m_pressed ? TCellLook::Pressed : m_hovered ? TCellLook::Hover : TCellLook::Normal;
    QRect area = rect().adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
    // While pressed, the pictures shift one pixel down and right, so the cell looks pushed in.
    if (m_pressed)
        area.translate(1, 1);
    const int count = int(m_pageDesigns.size());
    // A cell with no pages paints nothing.
    if (count == 0)
        return;
    // The pages share the width left after the gaps. A 106-pixel category cell keeps 100 pixels
    // after its margins, so two pages are each (100 − 4) / 2 = 48 wide.
    const int width = (area.width() - (count - 1) * kPageGap) / count;
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const QRect page(area.left() + i * (width + kPageGap), area.top(), width, area.height());
        // Each page is laid out at ten times its drawn size and then scaled down into its place.
        paintPageDesignPicture(painter, page, m_pageDesigns[i], page.size() * kMiniatureScale, look);
        painter.setPen(m_hovered ? PagePictureColours::kHighlight : PagePictureColours::kTitle);
        // The outline sits one pixel up and left of the page, in the highlight colour while the
        // mouse is over the cell.
        painter.drawRect(page.adjusted(-1, -1, 0, 0));
    }
}

void TPageDesignCell::mousePressEvent(QMouseEvent* event)
{
    // Only the left button arms the cell; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void TPageDesignCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A click needs the press to have started on this cell and the release to land inside it.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (clicked && onClicked)
        onClicked(m_design);
}

void TPageDesignCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // A double click goes straight to the callback, without waiting for the release that follows.
    if (onDoubleClicked)
        onDoubleClicked(m_design);
}

void TPageDesignCell::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TPageDesignCell::leaveEvent(QEvent*)
{
    m_hovered = false;
    // Clearing the press here cancels a press that is dragged out of the cell.
    m_pressed = false;
    update();
}

TDesignPickerForm::TDesignPickerForm(int currentDesign, QWidget* parent)
    : QDialog(parent), m_result(currentDesign), m_restoreOnCancel(currentDesign)
{
    // Created before any cell, so the cells stack above it; selectCell raises it each time.
    m_highlight = new THighlight(this);
    m_highlight->setObjectName(QStringLiteral("imgHighlight"));
    // Hidden until the first selection.
    m_highlight->hide();
}

void TDesignPickerForm::addCell(TPageDesignCell* cell, const QString& name, const QRect& place)
{
    cell->setObjectName(QStringLiteral("imgDesign") + name);
    cell->setGeometry(place);
    // The design the cell passes is ignored: selection works on the cell itself, which carries its
    // design.
    cell->onClicked = [this, cell](int) { selectCell(cell); };
    cell->onDoubleClicked = [this](int design) { chooseAndClose(design); };
    // The current cell is only remembered here, because selecting needs m_ok, which addButtons
    // creates. If several cells show the current design, the last one added is kept.
    if (cell->design() == m_restoreOnCancel)
        m_current = cell;
}

void TDesignPickerForm::addButtons(int okLeft, int cancelLeft)
{
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(okLeft, 415, 140, 25);
    // Stays disabled until selectCell runs for the first time.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(cancelLeft, 415, 140, 25);
    // Return and Escape are the dialog's own keys, whichever button has the focus.
    for (QPushButton* button : {m_ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // OK accepts with whatever m_result holds: the selected cell's design, or the current design
    // when nothing was selected.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so the result is reset.
    connect(cancel, &QPushButton::clicked, this, &TDesignPickerForm::reject);
    // Preselecting also enables OK, so a picker opened on a design that has a cell starts with OK
    // usable.
    if (m_current)
        selectCell(m_current);
}

void TDesignPickerForm::paintEvent(QPaintEvent*)
{
    // A quiet sheet of paper colour that fades to white, so the cells stand out.
    QPainter painter(this);
    // A vertical gradient over the full height of the form.
    QLinearGradient sheet(0, 0, 0, height());
    sheet.setColorAt(0, PagePictureColours::kPaperHover);
    sheet.setColorAt(1, Qt::white);
    painter.fillRect(rect(), sheet);
}

TGetDesignPageForm::TGetDesignPageForm(int currentDesign, QWidget* parent) : TDesignPickerForm(currentDesign, parent)
{
    setObjectName(QStringLiteral("frmGetDesignPage"));
    setWindowTitle(QStringLiteral("Please choose a new Design for the Page:"));
    setFixedSize(kPagePickerClientSize);
    for (int row = 0; row < kPagePickerRows; ++row) {
        for (int column = 0; column < kPagePickerColumns; ++column)
            addCell(new TPageDesignCell(pageDesignAtPickerCell(row, column), this), cellName(row, column),
                    pagePickerCellRect(row, column));
    }
    addButtons(425, 260);
}

void TDesignPickerForm::selectCell(TPageDesignCell* cell)
{
    // OK is enabled on the first selection only; later selections just move the highlight.
    if (!m_selected)
        m_ok->setEnabled(true);
    m_selected = cell;
    m_highlight->setGeometry(cell->geometry());
    // Raised above the cells, which were created after the highlight and would otherwise cover it.
    m_highlight->raise();
    m_highlight->show();
    // A single click already sets the result, so OK or Return then accept that design.
    m_result = cell->design();
}

void TDesignPickerForm::chooseAndClose(int design)
{
    // The double-clicked design becomes the result even when another cell was selected.
    m_result = design;
    accept();
}

void TDesignPickerForm::reject()
{
    // Every way out that is not an accept ends here, including the window's close button, so a
    // selection made before cancelling is discarded.
    m_result = m_restoreOnCancel;
    QDialog::reject();
}

void TDesignPickerForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();  // also before any cell was chosen: that keeps the page's design
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TDesignPickerForm::mousePressEvent(QMouseEvent* event)
{
    // The drag helper gets the press first; the dialog's own handling runs only when the helper
    // does not take it.
    if (!m_drag.press(*this, event))
        QDialog::mousePressEvent(event);
}

void TDesignPickerForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(*this, event))
        QDialog::mouseMoveEvent(event);
}

void TDesignPickerForm::mouseReleaseEvent(QMouseEvent* event)
{
    // Every release reaches both the drag helper and QDialog.
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}

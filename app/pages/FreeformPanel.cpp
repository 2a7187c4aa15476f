/*
 * Builds the bar shown over a page in freeform mode: four tool buttons whose pictures are painted
 * at run time, a word-wrapped explanation label, and Ok and Cancel push buttons, all placed by
 * absolute geometry. setActive derives each tool button's picture, tooltip and "active" property
 * from its TButton and state, and does nothing when the state is unchanged. A click on a tool
 * button becomes buttonClicked only while isActive says so, and the state is read at click time.
 * Ok and Cancel forward straight to okayClicked and cancelClicked. placeOverPage sets the label's
 * and push buttons' geometry, so it can run only after the constructor has created them.
 */
#include "pages/FreeformPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

// Every picture is painted on a canvas of this size, and each tool button takes its icon size and
// geometry from it, so the coordinates in drawPicture assume 101 by 47 pixels.
constexpr QSize kPictureSize(101, 47);

// One small page drawn in the picture: a field with its caption strip.
void drawField(QPainter& p, const QRect& r, const QColor& ink, bool caption = false)
{
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    if (caption) {
        // The caption strip is 7 pixels tall and drawn after the white body, so it covers the
        // body's top edge; the lighter shade keeps the ink frame visible around it.
        p.setBrush(ink.lighter(160));
        p.drawRect(QRect(r.x(), r.y(), r.width(), 7));
    }
}

QPixmap drawPicture(TFreeformPanel::TButton button, bool active)
{
    QPixmap pixmap(kPictureSize);
    // The transparent fill lets the auto-raised tool button's own background show around the drawn
    // shapes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An inactive picture swaps all three inks for greys. Red is used only for the Delete cross,
    // and green for the Insert plus, the Split divider and the Toggle link.
    const QColor ink = active ? QColor(30, 60, 140) : QColor(160, 160, 160);
    const QColor signal = active ? QColor(200, 30, 30) : QColor(175, 175, 175);
    const QColor go = active ? QColor(20, 140, 40) : QColor(175, 175, 175);
    // Insert is a field with a plus, Split is two fields with a dashed divider, Delete is a
    // crossed-out field, and Toggle is a captioned field linked to a plain one.
    switch (button) {
    case TFreeformPanel::TButton::Insert:
        drawField(p, QRect(8, 6, 40, 35), ink);
        p.setPen(QPen(go, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPoint(74, 11), QPoint(74, 37));
        p.drawLine(QPoint(61, 24), QPoint(87, 24));
        break;
    case TFreeformPanel::TButton::Split:
        drawField(p, QRect(8, 6, 38, 35), ink);
        drawField(p, QRect(55, 6, 38, 35), ink);
        p.setPen(QPen(go, 3, Qt::DashLine));
        p.drawLine(QPoint(50, 3), QPoint(50, 44));
        break;
    case TFreeformPanel::TButton::Delete:
        drawField(p, QRect(25, 6, 50, 35), ink);
        p.setPen(QPen(signal, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPoint(36, 13), QPoint(64, 35));
        p.drawLine(QPoint(64, 13), QPoint(36, 35));
        break;
    case TFreeformPanel::TButton::Toggle:
        drawField(p, QRect(10, 6, 36, 35), ink, true);
        drawField(p, QRect(56, 13, 36, 28), ink);
        p.setPen(QPen(go, 2));
        p.drawLine(QPoint(47, 24), QPoint(55, 24));
        break;
    }
    return pixmap;
}

// The object names are in TButton order, because the constructor indexes this array by the enum's
// integer value.
const char* const kButtonNames[] = {"imgFreeformInsertField", "imgFreeformSplitField", "imgFreeformDeleteField",
                                    "imgFreeformToggleDescription"};

}  // namespace

TFreeformPanel::TFreeformPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlFreeform"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // There is one button per TButton value. Left edges are 12 + 122·i, that is 12, 134, 256 and
    // 378, so the last button ends at x 479, before the label at x 489.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        b->setIconSize(kPictureSize);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(12 + 122 * i, 1, kPictureSize.width(), kPictureSize.height());
        // This relies on Insert..Toggle being 0..3, so the loop index is the enum value. The
        // lambda captures it by value, so each button tests its own state when clicked.
        const auto which = TButton(i);
        connect(b, &QToolButton::clicked, this, [this, which]() {
            if (isActive(which))
                Q_EMIT buttonClicked(which);
        });
        m_buttons[size_t(i)] = b;
        m_active[size_t(i)] = true;  // so that the first setActive draws
        setActive(which, false);
    }
    m_label = new QLabel(labelText(), this);
    m_label->setObjectName(QStringLiteral("sttFreeformLabel"));
    m_label->setWordWrap(true);
    m_okay = new QPushButton(QStringLiteral("Ok"), this);
    m_okay->setObjectName(QStringLiteral("xpbFreeformOkay"));
    m_okay->setFocusPolicy(Qt::NoFocus);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("xpbFreeformCancel"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_okay, &QPushButton::clicked, this, &TFreeformPanel::okayClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFreeformPanel::cancelClicked);
    placeOverPage(959);
}

QString TFreeformPanel::labelText()
{
    return QStringLiteral("You have activated the Freeform Mode. You can change the arrangement of the fields with "
                          "the mouse.");
}

QString TFreeformPanel::hint(TButton button, bool active)
{
    // The text is built once and shared by the three buttons that are inactive only while no field
    // is selected.
    static const QString selectFirst = QStringLiteral("Please select a field in the area below to use this button");
    switch (button) {
    case TButton::Insert:
        return active ? QStringLiteral("Insert new field at next free position (INSERT)")
                      : QStringLiteral("The maximum amount of fields is already in use on this page");
    case TButton::Split:
        return active ? QStringLiteral("The activated field will be split into two fields [END]") : selectFirst;
    case TButton::Delete:
        return active ? QStringLiteral("Delete selected field [DEL]") : selectFirst;
    case TButton::Toggle:
        return active ? QStringLiteral("Toggle Description Line of actual field on/off [HOME]") : selectFirst;
    }
    // This is reached only for a value outside the enum's four cases.
    return QString();
}

void TFreeformPanel::placeOverPage(int contentWidth)
{
    // The bar is 16 pixels wider than the content and 51 tall. With 959, the bar is 975 wide and
    // the label runs 378 pixels from x 489 to 867. Ok and Cancel both sit at x 877, at y 2 and y
    // 25. qMax keeps the label width at 0 once contentWidth is below 581.
    setGeometry(0, 0, contentWidth + 16, 51);
    m_label->setGeometry(489, 1, qMax(0, contentWidth - 581), 46);
    m_okay->setGeometry(contentWidth - 82, 2, 80, 21);
    m_cancel->setGeometry(contentWidth - 82, 25, 80, 21);
}

void TFreeformPanel::setActive(TButton which, bool active)
{
    const size_t i = size_t(which);
    // Returning early on an unchanged state avoids repainting the picture and resetting the
    // tooltip.
    if (m_active[i] == active)
        return;
    m_active[i] = active;
    m_buttons[i]->setIcon(QIcon(drawPicture(which, active)));
    m_buttons[i]->setToolTip(hint(which, active));
    // The state is also exposed as a dynamic property, which style sheet selectors or tests can
    // read.
    m_buttons[i]->setProperty("active", active);
}

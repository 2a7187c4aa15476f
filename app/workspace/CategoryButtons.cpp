/*
 * A column of kCategoriesPerColumn push buttons between an up and a down arrow button; each button
 * reports its 1-based index through categoryClicked. refreshColumns copies names and colours from
 * a column, and arrangeCategoryButtons lays out the buttons and marks the selected one.
 * resizeEvent reruns that layout with the last selection, and the other methods only switch the
 * visibility of buttons and arrows.
 */
#include "workspace/CategoryButtons.h"

#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int kArrowHeight = 18;
constexpr int kGap = 2;
constexpr int kIndent = 6;  // how far unselected buttons stand back from the edge
}  // namespace

TCategoryButtons::TCategoryButtons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlCategories"));
    m_arrowUp = new QToolButton(this);
    m_arrowUp->setObjectName(QStringLiteral("imgArrowUp"));
    m_arrowUp->setArrowType(Qt::UpArrow);
    m_arrowUp->setToolTip(QStringLiteral("Click to show previous row"));
    m_arrowUp->setFocusPolicy(Qt::NoFocus);
    m_arrowDown = new QToolButton(this);
    m_arrowDown->setObjectName(QStringLiteral("imgArrowDown"));
    m_arrowDown->setArrowType(Qt::DownArrow);
    m_arrowDown->setToolTip(QStringLiteral("Click to show next row"));
    m_arrowDown->setFocusPolicy(Qt::NoFocus);
    connect(m_arrowUp, &QToolButton::clicked, this, &TCategoryButtons::arrowUpClicked);
    connect(m_arrowDown, &QToolButton::clicked, this, &TCategoryButtons::arrowDownClicked);
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Site%1").arg(i));
        // The 1-based index lives in the lambda and in the tag property, while m_buttons is
        // indexed from 0.
        button->setProperty("tag", i);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoFillBackground(true);
        connect(button, &QPushButton::clicked, this, [this, i]() { Q_EMIT categoryClicked(i); });
        m_buttons[size_t(i - 1)] = button;
    }
    setMinimumWidth(90);
}

QColor TCategoryButtons::colorOfCategory(int color)
{
    switch (color) {
    case CATEGORYRED: return QColor(0xF2, 0x8B, 0x82);
    case CATEGORYGREEN: return QColor(0xA8, 0xD8, 0x8C);
    case CATEGORYBLUE: return QColor(0x8E, 0xB4, 0xE8);
    case CATEGORYYELLOW: return QColor(0xF5, 0xE0, 0x7A);
    case CATEGORYORANGE: return QColor(0xF6, 0xB2, 0x6B);
    case CATEGORYGRAY: return QColor(0xB8, 0xB8, 0xB8);
    case CATEGORYPURPLE: return QColor(0xC7, 0xA2, 0xE0);
    case CATEGORYAQUA: return QColor(0x8C, 0xDC, 0xDC);
    default: return QColor(0xE8, 0xE8, 0xE8);
    }
}

void TCategoryButtons::refreshColumns(const TColumn& column)
{
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        QPushButton* site = button(i);
        const TCategory& category = column.category(i);
        site->setText(category.categoryName);
        site->setProperty("categoryColor", int(category.categoryColor));
        QPalette palette = site->palette();
        palette.setColor(QPalette::Button, colorOfCategory(category.categoryColor));
        site->setPalette(palette);
    }
}

void TCategoryButtons::arrangeCategoryButtons(int selected)
{
    m_selected = selected;
    const int top = kArrowHeight + kGap;
    // The height left after both arrow strips is shared evenly, less a gap per button, and is at
    // least 16 px. Example: a widget 400 high gives (400 - 40) / kCategoriesPerColumn - 2 per
    // button.
    const int height = qMax(16, (this->height() - 2 * top) / kCategoriesPerColumn - kGap);
    const int width = qMax(40, this->width() - kIndent);
    m_arrowUp->setGeometry(0, 0, this->width(), kArrowHeight);
    // The down arrow sits just below the last button slot rather than at the widget's bottom edge.
    m_arrowDown->setGeometry(0, top + kCategoriesPerColumn * (height + kGap), this->width(), kArrowHeight);
    for (int i = 1; i <= kCategoriesPerColumn; ++i) {
        QPushButton* site = button(i);
        const bool isSelected = i == selected;
        // The selected button starts at x 0 and the others at kIndent, all equally wide, so the
        // selected one sticks out kIndent px to the left.
        site->setGeometry(isSelected ? 0 : kIndent, top + (i - 1) * (height + kGap), width, height);
        QFont font = site->font();
        font.setBold(isSelected);
        site->setFont(font);
        site->setDown(false);
        site->setProperty("selected", isSelected);
    }
    update();
}

void TCategoryButtons::makeOnlyNamedCategoriesVisual(bool autoHide, int selected)
{
    // With autoHide off, visibility is left as it is; makeAllCategoriesVisible shows every button
    // again.
    if (!autoHide)
        return;
    for (int i = 1; i <= kCategoriesPerColumn; ++i)
        button(i)->setVisible(!button(i)->text().isEmpty() || i == selected);
}

void TCategoryButtons::makeAllCategoriesVisible()
{
    for (QPushButton* site : m_buttons)
        site->show();
}

void TCategoryButtons::setArrowsForColumn(int column)
{
    // The up arrow is hidden on column 1 and the down arrow from column 3 on.
    m_arrowUp->setVisible(column > 1);
    m_arrowDown->setVisible(column < 3);
}

void TCategoryButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-layout with the remembered selection keeps the selected button's place and bold font
    // after a resize.
    arrangeCategoryButtons(m_selected);
}

#pragma once

#include "LoadSaveColumn.h"

#include <QWidget>

#include <array>

class QPushButton;
class QToolButton;

// The twenty category buttons "Site1" to "Site20" of the selected column at the
// right edge, with the arrows to the neighbouring columns.
class TCategoryButtons : public QWidget
{
    Q_OBJECT

public:
    explicit TCategoryButtons(QWidget* parent = nullptr);

    QPushButton* button(int number) const { return m_buttons[size_t(number - 1)]; }
    QToolButton* arrowUp() const { return m_arrowUp; }
    QToolButton* arrowDown() const { return m_arrowDown; }

    // Captions and colours of the twenty buttons from the column's record.
    void refreshColumns(const TColumn& column);
    // Places the buttons; the selected one stands out.
    void arrangeCategoryButtons(int selected);
    // With auto-hide on, only named buttons and the selected one are shown.
    void makeOnlyNamedCategoriesVisual(bool autoHide, int selected);
    void makeAllCategoriesVisible();
    // Column 1 shows only the down arrow, column 3 only the up arrow.
    void setArrowsForColumn(int column);

    static QColor colorOfCategory(int color);

Q_SIGNALS:
    void categoryClicked(int number);
    void arrowUpClicked();
    void arrowDownClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QPushButton*, kCategoriesPerColumn> m_buttons{};
    QToolButton* m_arrowUp = nullptr;
    QToolButton* m_arrowDown = nullptr;
    int m_selected = 1;
};

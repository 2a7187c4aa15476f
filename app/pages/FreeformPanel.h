#pragma once

#include <QFrame>

#include <array>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

// The bar over the page while the freeform mode is on: what the mode is, "Ok",
// "Cancel" and four picture buttons. A deactivated button keeps its place,
// shows a grey picture and a hint why it cannot be used, and does nothing.
class TFreeformPanel : public QFrame
{
    Q_OBJECT

public:
    enum class TButton { Insert = 0, Split = 1, Delete = 2, Toggle = 3 };

    explicit TFreeformPanel(QWidget* parent);

    // Over the top of the notebook, as wide as the page's field area.
    void placeOverPage(int contentWidth);
    void setActive(TButton button, bool active);
    bool isActive(TButton button) const { return m_active[size_t(button)]; }
    QToolButton* button(TButton button) const { return m_buttons[size_t(button)]; }

    QLabel* label() const { return m_label; }

    static QString labelText();
    static QString hint(TButton button, bool active);

Q_SIGNALS:
    void okayClicked();
    void cancelClicked();
    // Only for an active button.
    void buttonClicked(TFreeformPanel::TButton button);

private:
    std::array<QToolButton*, 4> m_buttons{};
    std::array<bool, 4> m_active{};
    QLabel* m_label = nullptr;
    QPushButton* m_okay = nullptr;
    QPushButton* m_cancel = nullptr;
};

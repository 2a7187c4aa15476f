#pragma once

#include <QColor>
#include <QToolBar>

class QMenu;
class QToolButton;
class TEditCommands;

// The small toolbar of the editing commands. Its buttons never take the focus,
// so the element being edited stays the target.
class TEditToolbar : public QToolBar
{
    Q_OBJECT

public:
    TEditToolbar(TEditCommands& commands, int languageIndex, QWidget* parent = nullptr);

    QColor currentFontColor() const { return m_fontColor; }
    // The colour of the "A" button; applied to the target at once.
    void chooseFontColor(const QColor& color);
    // The "&Other..." entry of the colour drop-down.
    void chooseOtherFontColor();
    QMenu* colorDropDown() const { return m_colorMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint);
    void buildColorControl();
    void showColorDropDown();
    void paintFontColorButton();

    TEditCommands& m_commands;
    QColor m_fontColor = QColor(0xFF, 0x00, 0x00);
    QToolButton* m_fontColorButton = nullptr;
    QToolButton* m_colorDropButton = nullptr;
    QToolButton* m_copyFormatButton = nullptr;
    QMenu* m_colorMenu = nullptr;
};

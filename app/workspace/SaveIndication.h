#pragma once

#include "RunState.h"

#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QRect>

#include <functional>

class QAbstractButton;
class QAction;
class QTimer;
class TFlatColorButton;

// The save button on the page area: shown with "Save" while the category holds
// changes, "Saving" for a moment after a save, then hidden. The tool button and
// the menu item "Exit (No Save)" follow it when they exist.
class TSaveIndication : public QObject
{
    Q_OBJECT

public:
    static constexpr int kToolPictureIdle = 8;
    static constexpr int kToolPictureSaving = 9;

    // timer is tmrHideSavingImage of the main window (700 ms).
    TSaveIndication(TRunState& state, TFlatColorButton* button, QTimer* timer, QObject* parent = nullptr);

    void setToolButton(QAbstractButton* button);
    void setExitNoSaveAction(QAction* action) { m_exitNoSave = action; }
    // Where the button stands in the window now.
    void setPlacement(std::function<QRect()> placement) { m_placement = std::move(placement); }
    void setPicture(const QPixmap& picture);

    void displaySaveButton();
    void hideSaveButton();
    // The category was taken for editing and then left unchanged: the button
    // goes without the "Saving" moment, and the category is unmarked.
    void withdrawSaveButton();
    void tmrHideSavingImageTimer();

    TFlatColorButton* button() const;
    QTimer* timer() const { return m_timer; }
    // The picture number the tool button shows (8 idle, 9 while saving).
    static int toolPicture(const QAbstractButton* button);

private:
    void setToolPicture(int picture);

    TRunState& m_state;
    QPointer<TFlatColorButton> m_button;
    QTimer* m_timer;
    QPointer<QAbstractButton> m_tool;
    QPointer<QAction> m_exitNoSave;
    std::function<QRect()> m_placement;
};

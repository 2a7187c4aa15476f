/*
 * Drives the save button, the tool button's picture and the Exit (No Save) action from one place,
 * keeping exitNoSaveEnabled and dirty.category of the run state in step. displaySaveButton marks
 * the category changed; hideSaveButton shows Saving and starts the timer, whose timeout hides the
 * button again.
 */
#include "workspace/SaveIndication.h"

#include "FlatColorButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimer>
#include <QVariant>

namespace {

// The tool button keeps its picture number in this dynamic property; toolPicture reads it back, -1
// without a button.
const char* const kPictureProperty = "imageIndex";

}  // namespace

TSaveIndication::TSaveIndication(TRunState& state, TFlatColorButton* button, QTimer* timer, QObject* parent)
    : QObject(parent), m_state(state), m_button(button), m_timer(timer)
{
    if (m_button) {
        m_button->setCaption(QStringLiteral("Save"));
        m_button->hide();
    }
    if (m_timer)
        connect(m_timer, &QTimer::timeout, this, &TSaveIndication::tmrHideSavingImageTimer);
}

TFlatColorButton* TSaveIndication::button() const
{
    return m_button;
}

void TSaveIndication::setToolButton(QAbstractButton* button)
{
    m_tool = button;
    setToolPicture(kToolPictureIdle);
}

void TSaveIndication::setPicture(const QPixmap& picture)
{
    if (m_button)
        m_button->setBackBitmap(picture);
}

int TSaveIndication::toolPicture(const QAbstractButton* button)
{
    return button ? button->property(kPictureProperty).toInt() : -1;
}

void TSaveIndication::setToolPicture(int picture)
{
    if (m_tool)
        m_tool->setProperty(kPictureProperty, picture);
}

void TSaveIndication::displaySaveButton()
{
    // A pending hide from an earlier save is cancelled so the button stays.
    if (m_timer)
        m_timer->stop();
    if (m_button) {
        // Placed anew each time from the placement callback, when one is set.
        if (m_placement)
            m_button->setGeometry(m_placement());
        m_button->setCaption(QStringLiteral("Save"));
        m_button->show();
        m_button->raise();
    }
    if (m_tool) {
        setToolPicture(kToolPictureIdle);
        m_tool->setEnabled(true);
    }
    m_state.exitNoSaveEnabled = true;
    if (m_exitNoSave)
        m_exitNoSave->setEnabled(true);
    m_state.dirty.category = true;
}

void TSaveIndication::hideSaveButton()
{
    if (m_button)
        m_button->setCaption(QStringLiteral("Saving"));
    if (m_tool) {
        setToolPicture(kToolPictureSaving);
        m_tool->setEnabled(false);
    }
    m_state.exitNoSaveEnabled = false;
    if (m_exitNoSave)
        m_exitNoSave->setEnabled(false);
    m_state.dirty.category = false;
    // After the timer's interval, tmrHideSavingImageTimer hides the button.
    if (m_timer)
        m_timer->start();
}

void TSaveIndication::withdrawSaveButton()
{
    m_state.exitNoSaveEnabled = false;
    if (m_exitNoSave)
        m_exitNoSave->setEnabled(false);
    if (m_tool)
        m_tool->setEnabled(false);
    m_state.dirty.category = false;
    // Hides at once, without the Saving caption.
    tmrHideSavingImageTimer();
}

void TSaveIndication::tmrHideSavingImageTimer()
{
    // Stops the timer so the hide happens once per save.
    if (m_timer)
        m_timer->stop();
    if (m_button) {
        m_button->hide();
        m_button->setCaption(QStringLiteral("Save"));
    }
    setToolPicture(kToolPictureIdle);
}

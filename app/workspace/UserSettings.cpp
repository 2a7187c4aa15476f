/*
 * Holds the user's settings of one data folder, loads them with defaults as fallback, converts
 * window sizes to and from zoom values in ten-thousandths of the screen, and writes them only when
 * marked changed.
 */
#include "workspace/UserSettings.h"

#include "GeneralHelperLibrary.h"
#include "workspace/SaveFailurePolicy.h"

#include <QtGlobal>

// The separator lets fileName append the file name directly.
TUserSettings::TUserSettings(const QString& dataFolder, TRunState& state)
    : m_dataFolder(withTrailingSeparator(dataFolder)), m_state(state)
{
}

QString TUserSettings::fileName() const
{
    return m_dataFolder + QStringLiteral("User.xml");
}

bool TUserSettings::loadCreateParams()
{
    loadUserFile(fileName(), m_dataFolder, m_user);
    // Any state other than success resets every setting to its default.
    if (m_user.userInternalLoadSaveState == RESULT_LOADSAVEOKAY)
        return true;
    setUserDefaults(m_dataFolder, m_user);
    return false;
}

TInternalLoadSaveState TUserSettings::load()
{
    loadUserFile(fileName(), m_dataFolder, m_user);
    return m_user.userInternalLoadSaveState;
}

void TUserSettings::resetToDefaults()
{
    setUserDefaults(m_dataFolder, m_user);
}

QSize TUserSettings::windowSizeOn(const QRect& screenArea) const
{
    // Example: a 1920-wide screen with zoom 5000 gives 960; the result is at least 200 by 150, and
    // qint64 keeps the product from overflowing int.
    return QSize(qMax(200, int(qint64(screenArea.width()) * m_user.userZoomWindowHorizontal / 10000)),
                 qMax(150, int(qint64(screenArea.height()) * m_user.userZoomWindowVertical / 10000)));
}

void TUserSettings::rememberWindowPlace(const TWindowPlace& place)
{
    m_user.userFormPositionLeft = qBound(-2000, place.position.x(), 10000);
    m_user.userFormPositionTop = qBound(-2000, place.position.y(), 10000);
    // A minimised window, or one without a screen, keeps the old zoom; 960 wide on 1920 gives
    // 5000.
    if (!place.minimized && place.screenArea.width() > 0 && place.screenArea.height() > 0) {
        m_user.userZoomWindowHorizontal = int(qint64(place.size.width()) * 10000 / place.screenArea.width());
        m_user.userZoomWindowVertical = int(qint64(place.size.height()) * 10000 / place.screenArea.height());
    }
}

void TUserSettings::rememberLastPage(int selectedCategory, int currentTab)
{
    // Only columns 1 to 3 are kept, and nothing without a current tab; the page is stored from 1
    // and clamped to 50, the category to 20.
    if (m_user.userSelectedColumn < 1 || m_user.userSelectedColumn > 3 || currentTab < 0)
        return;
    TColumnPosition& position = m_user.column(m_user.userSelectedColumn);
    position.columnLastSelectedCategory = uint8_t(qBound(1, selectedCategory, 20));
    position.columnLastSelectedPage = uint8_t(qBound(1, currentTab + 1, 50));
}

void TUserSettings::save()
{
    // Unchanged settings are not written.
    if (!m_state.dirty.user)
        return;
    const QString file = fileName();
    saveWithFailurePolicy(m_state, file, m_state.dirty.user,
                          [&](bool noWait) { return saveUserFile(m_user, file, noWait); });
}

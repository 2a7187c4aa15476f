#pragma once

#include "LoadSaveUser.h"
#include "RunState.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The user's settings of this data folder (User.xml): reading, writing through
// the save-failure policy, and the conversions between the window's place on
// its screen and the zoom values the file keeps.
class TUserSettings
{
public:
    // Where the window is when the settings are saved.
    struct TWindowPlace
    {
        QPoint position;
        QSize size;
        QRect screenArea;  // empty when the window has no screen
        bool minimized = false;
    };

    TUserSettings(const QString& dataFolder, TRunState& state);

    TUser& user() { return m_user; }
    const TUser& user() const { return m_user; }
    QString fileName() const;

    // The first reading while the window is created; defaults when it fails.
    // True when the file was read.
    bool loadCreateParams();
    // Reads the file again; the caller handles the states other than success.
    TInternalLoadSaveState load();
    void resetToDefaults();

    // Window size for the zoom values on a screen of that size.
    QSize windowSizeOn(const QRect& screenArea) const;
    void rememberWindowPlace(const TWindowPlace& place);
    // The column's last category and page, so the next start opens where this one ended.
    void rememberLastPage(int selectedCategory, int currentTab);

    void markChanged() { m_state.dirty.user = true; }

    // Writes the file when changed; the change stays marked when writing fails.
    void save();

private:
    QString m_dataFolder;
    TRunState& m_state;
    TUser m_user;
};

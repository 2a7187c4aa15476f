/*
 * Declares the user settings record with its defaults, the enums stored in it, and the load and
 * save functions of LoadSaveUser.cpp.
 */
#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The file stores these enums as words, not numbers. Only TClickedOnSymbol's values index a word
// table, so its order must stay EXIT, MINIMIZE, MENU.
enum TShowInstance : uint8_t { TASKBAR = 0, TRAYSYMBOL = 1 };
enum TClickedOnSymbol : uint8_t { SYMBOLEXIT = 0, SYMBOLMINIMIZE = 1, SYMBOLMENU = 2 };
enum TSearchWindowPosition : uint8_t { TOPRIGHT = 0, TOPLEFT = 1 };

struct TColumnPosition
{
    uint8_t columnLastSelectedCategory = 1;
    uint8_t columnLastSelectedPage = 1;
};

struct TUser
{
    bool userWordWrap = true;
    QString userSkinFolder;
    qint32 userFormPositionLeft = 20;
    qint32 userFormPositionTop = 20;
    // Read in the range 1000 to 100000, or as a percent times 100.
    qint32 userZoomWindowHorizontal = 9000;
    qint32 userZoomWindowVertical = 9000;
    bool userWindowStayOnTop = false;
    TShowInstance userShowInstance = TASKBAR;
    bool userStartOneInstance = true;
    bool userClosingWithESC = false;
    TClickedOnSymbol userClickedOnSymbol = SYMBOLMENU;
    uint8_t userHotkey = 12;
    TSearchWindowPosition userSearchWindowPosition = TOPRIGHT;
    bool userCategoriesAutoHide = false;
    bool userMenuBarVisible = true;
    QString userFontMain;
    uint8_t userFontSizeTextFields = 0;
    uint8_t userFontSizeDecriptions = 0;
    uint8_t userFontSizeCategoryButtons = 0;
    uint8_t userFontSizePageTabs = 0;
    // 1 to 3 when read; column() maps it to userColumn1 to userColumn3.
    uint8_t userSelectedColumn = 1;
    TColumnPosition userColumn1;
    TColumnPosition userColumn2;
    TColumnPosition userColumn3;
    // loadUserFile sets this to RESULT_ERRORPARSE when any section is missing or unreadable.
    TInternalLoadSaveState userInternalLoadSaveState = RESULT_LOADSAVEOKAY;

    TColumnPosition& column(int number);
};

void setUserDefaults(const QString& databaseFolder, TUser& user);
void loadUserFile(const QString& fileName, const QString& databaseFolder, TUser& user);
QStringList userFileLines(const TUser& user);
// True when the file was written. A failed first attempt is repeated once,
// after a 10 s wait unless noWait is set.
bool saveUserFile(const TUser& user, const QString& fileName, bool noWait);

QString userFileDescription();

#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// Small decisions of the window shell, kept apart from the widgets: which menu
// items the two pop-up menus show and enable, how many buttons the tool bar
// drops when it is too narrow, the order of dropped file names and the hint of
// a category button.
namespace ShellRules {

struct TMainMenuState
{
    bool findEnabled = true;
    bool findNextEnabled = false;
    bool showMenuVisible = false;
    bool hideMenuVisible = false;
    // "&Show Menu", "H&ide Menu", "&Configuration", "&Print Preview", "&Backup Now"
    bool layoutCommandsEnabled = true;
};

TMainMenuState mainMenuState(bool freeformOn, bool searchTextEmpty, bool toolbarShown);

struct TSymbolMenuState
{
    bool stayOnTopVisible = true;
    bool restoreVisible = false;
    bool minimizeVisible = true;
    bool configurePluginsVisible = true;
    bool configurePluginsEnabled = true;
    bool skinVisible = true;
    bool skinEnabled = true;
    bool pluginItemsVisible = true;
};

TSymbolMenuState symbolMenuState(bool minimized, bool freeformOn, bool maximizedFieldOn, bool pluginsDamaged);

// Tool bar buttons given up first and second when the large tool bar is
// narrower than its find button's right edge; object names of the tool bar.
QStringList toolbarOverflowFirst();
QStringList toolbarOverflowSecond();

// 0: all shown; 1: the first group hidden; 2: both groups hidden.
// findRightAllShown is the find button's right edge with every button shown;
// the widths are what hiding each group gives back.
int toolbarOverflowLevel(int barWidth, int findRightAllShown, int firstGroupWidth);

// Dropped files' full names, sorted without regard to case (ties in their
// ordinary order, so the result never depends on the arrival order).
QStringList sortedDropNames(QStringList names);
// What a drop inserts: each name followed by a line break, as plain text.
QString dropInsertionText(const QStringList& sortedNames);

// "Category No. 7\r\n(<file>)\r\n\r\nLast modified: <date> <time>".
QString categoryButtonHint(int globalNumber, const QString& fullFileName, const QDateTime& modified,
                           const QLocale& locale);

}  // namespace ShellRules

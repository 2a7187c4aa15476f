/*
 * Derives menu item states, the tool bar overflow level, the order of dropped names and a category
 * hint from plain flags and values. Each function stands alone and keeps no state.
 */
#include "shell/ShellRules.h"

#include <QDir>

#include <algorithm>

namespace ShellRules {

TMainMenuState mainMenuState(bool freeformOn, bool searchTextEmpty, bool toolbarShown)
{
    TMainMenuState state;
    // Freeform mode disables finding and the layout commands; find next also needs search text.
    state.findEnabled = !freeformOn;
    state.findNextEnabled = !searchTextEmpty && !freeformOn;
    state.showMenuVisible = !toolbarShown;
    state.hideMenuVisible = toolbarShown;
    state.layoutCommandsEnabled = !freeformOn;
    return state;
}

TSymbolMenuState symbolMenuState(bool minimized, bool freeformOn, bool maximizedFieldOn, bool pluginsDamaged)
{
    TSymbolMenuState state;
    // When minimised, Restore is shown and Stay on Top, Minimize, Configure Plugins and Skin are
    // hidden. Minimize is also hidden while freeform mode or a maximised field is on. Damaged
    // plugins leave Configure Plugins visible but disabled and hide the plugin items.
    state.restoreVisible = minimized;
    state.stayOnTopVisible = !minimized;
    state.minimizeVisible = !minimized && !freeformOn && !maximizedFieldOn;
    state.configurePluginsVisible = !minimized;
    state.skinVisible = !minimized;
    state.configurePluginsEnabled = !freeformOn && !pluginsDamaged;
    state.skinEnabled = !freeformOn;
    state.pluginItemsVisible = !pluginsDamaged;
    return state;
}

QStringList toolbarOverflowFirst()
{
    return {QStringLiteral("tbnAbout"), QStringLiteral("tbnHelp"),    QStringLiteral("tbnSelectAll"),
            QStringLiteral("tbnCopy"),  QStringLiteral("tbnCut"),     QStringLiteral("tbnLeft"),
            QStringLiteral("tbnCenter")};
}

QStringList toolbarOverflowSecond()
{
    return {QStringLiteral("tbnBackup"),     QStringLiteral("tbnPrintPreview"),    QStringLiteral("tbnStrike"),
            QStringLiteral("tbnDurchgestrichen"), QStringLiteral("tbnInsertDate"), QStringLiteral("tbnBullets"),
            QStringLiteral("tbnPaste")};
}

int toolbarOverflowLevel(int barWidth, int findRightAllShown, int firstGroupWidth)
{
    if (barWidth >= findRightAllShown)
        return 0;
    // E.g. with the find button's edge at 900 and a first group of 150: width 900 keeps all, 800
    // hides the first group and 700 hides both.
    if (barWidth >= findRightAllShown - firstGroupWidth)
        return 1;
    return 2;
}

QStringList sortedDropNames(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Case-insensitive order comes first, and the case-sensitive comparison breaks ties:
        // A.txt, a.txt, b.txt.
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString dropInsertionText(const QStringList& sortedNames)
{
    QString text;
    // The last name also gets a line break; no names give an empty text.
    for (const QString& name : sortedNames)
        text += name + u'\n';
    return text;
}

QString categoryButtonHint(int globalNumber, const QString& fullFileName, const QDateTime& modified,
                           const QLocale& locale)
{
    return QStringLiteral("Category No. ") + QString::number(globalNumber) + QStringLiteral("\r\n(") +
           QDir::toNativeSeparators(fullFileName) + QStringLiteral(")") + QStringLiteral("\r\n") +
           QStringLiteral("\r\n") + QStringLiteral("Last modified: ") +
           locale.toString(modified.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(modified.time(), QLocale::ShortFormat);
}

}  // namespace ShellRules

/*
 * Keeps ten plugin slots, each a menu caption, a path and an option, in a line-based XML file.
 * loadPluginFile starts from an empty list, reads through loadXmlFile and a TLineReader, and marks
 * a parse failure in the list's state. pluginFileLines writes one five-line block per slot, which
 * savePluginFile encodes with CodePage1252 and passes to replaceFileWithOneRetry.
 */
#include "LoadSavePlugins.h"

#include "CodePage1252.h"
#include "GeneralHelperLibrary.h"
#include "XMLHelperLibrary.h"

void clearPluginList(TPluginList& list)
{
    list = TPluginList();
}

void loadPluginFile(const QString& fileName, TPluginList& list)
{
    // Cleared first, so a failed load leaves every slot empty rather than holding the previous
    // list's values.
    clearPluginList(list);
    QStringList lines;
    list.pluginsInternalLoadSaveState = loadXmlFile(fileName, QStringLiteral("FolivoPlugins"), 1000, lines);
    if (list.pluginsInternalLoadSaveState != RESULT_LOADSAVEOKAY)
        return;
    for (int i = 1; i <= 10; ++i) {
        TLineReader in(lines);
        const QString name = in.at(5 * i - 4);
        const QString path = in.at(5 * i - 3);
        const QString option = in.at(5 * i - 2);
        if (in.failed()) {
            list.pluginsInternalLoadSaveState = RESULT_ERRORPARSE;
            // The slot keeps its cleared values and the loop goes on to the remaining slots.
            continue;
        }
        // A line without a value names the slot by its number.
        const QString number = QString::number(i);
        list.slot(i) = {getXmlValueAsString(name, number), getXmlValueAsString(path, number),
                        getXmlValueAsString(option, number)};
    }
}

QStringList pluginFileLines(const TPluginList& list)
{
    // Opening, three value lines and closing per slot, which gives the stride of five that
    // loadPluginFile reads by.
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                      QStringLiteral("<!-- Folivo Plugins 1.0 - Do not change! -->"), QStringLiteral("<FolivoPlugins>")};
    for (int i = 1; i <= 10; ++i) {
        const TPlugin& plugin = list.slot(i);
        lines << QStringLiteral("    <Plugin id = \"%1\" >").arg(i)
              << xmlValueLine("        <PluginName>     = \"", plugin.pluginName, "PluginName")
              << xmlValueLine("        <PluginPath>     = \"", plugin.pluginPath, "PluginPath")
              << xmlValueLine("        <PluginOption>   = \"", plugin.pluginOption, "PluginOption")
              << QStringLiteral("    </Plugin>");
    }
    lines << QStringLiteral("</FolivoPlugins>");
    return lines;
}

bool savePluginFile(const TPluginList& list, const QString& fileName, bool noWait)
{
    const QByteArray bytes = CodePage1252::joinLines(pluginFileLines(list));
    return replaceFileWithOneRetry(fileName, bytes, noWait, 1000);
}

QString pluginFileDescription()
{
    return QStringLiteral("File \"%s\" is unimportant and contains only settings of the plugins.\r\n\r\nThis error "
                          "has been found:\r\n%s");
}

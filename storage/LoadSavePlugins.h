#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <array>

struct TPlugin
{
    QString pluginName;    // menu caption
    QString pluginPath;    // program, document, folder or address to start
    QString pluginOption;  // command-line parameters
};

struct TPluginList
{
    std::array<TPlugin, 10> pluginList;  // slots 1 to 10 at 0 to 9
    TInternalLoadSaveState pluginsInternalLoadSaveState = RESULT_LOADSAVEOKAY;

    TPlugin& slot(int number) { return pluginList[size_t(number - 1)]; }
    const TPlugin& slot(int number) const { return pluginList[size_t(number - 1)]; }
};

void clearPluginList(TPluginList& list);
void loadPluginFile(const QString& fileName, TPluginList& list);
QStringList pluginFileLines(const TPluginList& list);
// True when the file was written; a failed attempt is repeated once, after 1 s unless noWait.
bool savePluginFile(const TPluginList& list, const QString& fileName, bool noWait);

QString pluginFileDescription();

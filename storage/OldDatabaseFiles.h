#pragma once

#include "CategoryFile.h"
#include "FileOperations.h"
#include "LoadSavePlugins.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// The two files of the database the predecessor product kept in the program
// folder, read as plain records: one line file per category ("NN Site.ZQ8")
// and one settings file ("Config.zq8"). Code page 1252, any line end.

constexpr int kOldPageCount = 6;
constexpr int kOldBlockCount = 24;
constexpr int kOldFieldsMax = 5;
// Fields each page of an old category holds, and the page designs that show
// exactly those fields at that place.
constexpr std::array<int, kOldPageCount> kOldFieldsPerPage{5, 1, 5, 5, 5, 3};
constexpr std::array<int, kOldPageCount> kOldExactPageDesigns{16, 2, 18, 20, 21, 9};

// The rich text of one field as the old file holds it: its lines, as bytes.
struct TOldBlock
{
    std::vector<QByteArray> lines;

    // Only a block without any byte is empty: blank lines are still the user's.
    bool isEmpty() const;
    bool isRtf() const;
    // The lines, each followed by CR LF.
    QByteArray rtfBytes() const;
    QString plainText() const;
};

struct TOldCategoryFile
{
    std::array<QString, kOldPageCount> titles;
    // Description lines by page and field; the old format has none for page 2
    // and for the first field of page 6.
    std::array<std::array<QString, kOldFieldsMax>, kOldPageCount> descriptions;
    std::array<QString, kOldPageCount> captions;  // of tabs 1 to 6
    bool versionMark = false;                     // "FV" in line 34
    QString designCode;                           // line 37
    // Tab t shows notebook page pageOrder[t]; always an order of 0 to 5.
    std::array<int, kOldPageCount> pageOrder{0, 1, 2, 3, 4, 5};
    std::array<TOldBlock, kOldBlockCount> blocks;
    // What the file lacks (markers, lines): the file is incomplete, though
    // every line it has went somewhere.
    QStringList problems;

    bool complete() const { return problems.isEmpty(); }
};

// Where text block k (0-based) goes: notebook page (0-based) and field (0-based).
struct TOldFieldPlace
{
    int page;
    int field;
};
TOldFieldPlace oldBlockPlace(int block);

TOldCategoryFile readOldCategoryFile(const QByteArray& bytes);

struct TOldConfigFile
{
    std::array<std::array<QString, 20>, 3> columnNames;
    QString backupPath;
    QString backupLastPath;
    std::array<TPlugin, 10> plugins;
    int lineCount = 0;
};
TOldConfigFile readOldConfigFile(const QByteArray& bytes);

// Turns the plain text of an old field into the rich text the fields store.
using TPlainToRtf = std::function<QByteArray(const QString& text)>;

// The page designs an old design code gives notebook pages 1 to 6, before
// pages whose texts do not fit are given their exact design.
std::array<int, kOldPageCount> oldCategoryDesignPages(const QString& designCode);

// The category file's record of an old category, pages in tab order: every
// text of the old file lands in a field the window shows.
TCategoryRecord oldCategoryToRecord(const TOldCategoryFile& old, const QString& categoryName,
                                    const TPlainToRtf& plainToRtf);

// Names of the old files; compared without regard to letter case.
QString oldCategoryFileName(int index);  // "NN Site.ZQ8"
QString oldConfigFileName();             // "Config.zq8"
// 1 to 60 for a name that is an old category file's in any letter case, else 0.
int oldCategoryIndexOfName(const QString& name);
bool isOldConfigName(const QString& name);

// The load state of an old file, for checks that only look: a file that
// cannot be read is locked or missing; an old category that lacks a marker is
// damaged (RESULT_ERRORINDEX), with its problems in problems.
TInternalLoadSaveState loadOldDatabaseFile(const QString& fileName, QStringList* problems = nullptr);

// Feeds arbitrary bytes through the line splitting, the value readers and the
// loader of the data files, and the loaders built on them (user, column,
// plug-in, backup and category files).

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "LoadSaveBackup.h"
#include "LoadSaveColumn.h"
#include "LoadSavePlugins.h"
#include "LoadSaveUser.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

class TFuzzContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzContext context;
    static QTemporaryDir folder;
    setStorageContext(&context);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = CodePage1252::splitLines(CodePage1252::decode(bytes));
    for (const QString& line : lines) {
        (void)getXmlValueAsString(line, QStringLiteral("d"));
        (void)getXmlValueAsInteger(line, 7, -2000, 2000);
        (void)getXmlValueAsBoolean(line, true);
        (void)getXmlTagName(line);
    }
    (void)findLineIndex(lines, QStringLiteral("<FolivoUser>"));
    if (CodePage1252::encode(CodePage1252::decode(bytes)) != bytes)
        __builtin_trap();

    const QString file = folder.filePath(QStringLiteral("fuzz.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(bytes);
    out.close();
    QStringList loaded;
    (void)loadXmlFile(file, QStringLiteral("FolivoColumn"), 0, loaded);
    TUser user;
    loadUserFile(file, folder.path(), user);
    (void)readColumnFile(file);
    TPluginList plugins;
    loadPluginFile(file, plugins);
    TBackupInfo backup;
    loadBackupFile(file, backup);

    // A category read from the bytes must write and read back to the same record.
    TCategoryRecord category;
    if (readCategoryLines(lines, category) == RESULT_LOADSAVEOKAY && !category.empty) {
        const QByteArray written = writeCategoryFile(category);
        QStringList again = CodePage1252::splitLines(CodePage1252::decode(written));
        again = again.mid(findLineIndex(again, QStringLiteral("<FolivoCategory>")) + 1);
        TCategoryRecord reread;
        if (readCategoryLines(again, reread) != RESULT_LOADSAVEOKAY || writeCategoryFile(reread) != written)
            __builtin_trap();
    }
    return 0;
}

// Feeds arbitrary bytes through the line splitting, the value readers and the
// loader of the data files, and the loaders built on them (user, column,
// plug-in, backup, calendar, reminder settings and category files). A category that reads without damage
// loses no text of the input when it is written again.

#include "CategoryFile.h"
#include "CategoryTexts.h"
#include "CodePage1252.h"
#include "LoadSaveBackup.h"
#include "LoadSaveCalendar.h"
#include "LoadSaveColumn.h"
#include "LoadSaveReminderConfig.h"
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
    // The settings files: what reads without damage writes and reads back the same.
    TCalendarConfig calendar;
    loadCalendarFile(file, 0, calendar);
    if (calendar.calendarInternalLoadSaveState == RESULT_LOADSAVEOKAY) {
        const QStringList written = calendarFileLines(calendar);
        TCalendarConfig reread;
        QFile again(file + QStringLiteral(".calendar"));
        if (again.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            again.write(CodePage1252::joinLines(written));
            again.close();
            loadCalendarFile(again.fileName(), 0, reread);
            if (reread.calendarInternalLoadSaveState != RESULT_LOADSAVEOKAY || !reread.sameSettings(calendar))
                __builtin_trap();
        }
    }
    TReminderConfig reminderConfig;
    loadReminderConfigFile(file, 0, reminderConfig);
    if (reminderConfig.reminderConfigInternalLoadSaveState == RESULT_LOADSAVEOKAY) {
        QFile again(file + QStringLiteral(".reminder"));
        if (again.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            again.write(CodePage1252::joinLines(reminderConfigFileLines(reminderConfig)));
            again.close();
            TReminderConfig reread;
            loadReminderConfigFile(again.fileName(), 0, reread);
            if (reread.reminderConfigInternalLoadSaveState != RESULT_LOADSAVEOKAY ||
                !reread.sameSettings(reminderConfig))
                __builtin_trap();
        }
    }

    // A category read from the bytes must write and read back to the same record,
    // and unless it counts as damaged, the writing must hold every text of the input.
    TCategoryRecord category;
    QByteArray loadedBytes;
    int bodyLine = 0;
    if (loadXmlBytes(file, QStringLiteral("FolivoCategory"), 0, loadedBytes, bodyLine) == RESULT_LOADSAVEOKAY &&
        readCategoryBytes(loadedBytes, bodyLine, category) == RESULT_LOADSAVEOKAY) {
        const QByteArray written = writeCategoryFile(category);
        for (const QString& text : categoryFileTexts(loadedBytes, bodyLine - 1)) {
            if (!fileHoldsText(written, text))
                __builtin_trap();
        }
        if (!category.empty) {
            TCategoryRecord reread;
            if (readCategoryBytes(written, 3, reread) != RESULT_LOADSAVEOKAY || writeCategoryFile(reread) != written)
                __builtin_trap();
            // In a file this program wrote, every page read alone is the page of the whole read.
            for (size_t n = 1; n <= reread.pages.size(); ++n) {
                TCategoryPage alone;
                if (!readCategoryPage(written, int(n), alone) || !(alone == reread.pages[n - 1]))
                    __builtin_trap();
            }
        }
    }
    // A page read alone from any bytes ends without a fault.
    for (int n = 1; n <= 3; ++n) {
        TCategoryPage alone;
        readCategoryPage(bytes, n, alone);
    }
    return 0;
}

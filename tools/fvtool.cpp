// fvtool: command-line companion of Folivo for scripting and for checking a
// database without a display. It never changes a data file unless asked to.

#include "Agenda.h"
#include "Export.h"
#include "SearchCommand.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveBackup.h"
#include "CategoryFile.h"
#include "LoadSaveCalendar.h"
#include "LoadSaveColumn.h"
#include "LoadSaveReminderConfig.h"
#include "LoadSaveReminder.h"
#include "LoadSavePlugins.h"
#include "LoadSaveUser.h"
#include "OldDatabaseMigration.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"

#include "Rtf.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes one line to standard output; qPrintable goes through the local 8-bit encoding, so
// characters that encoding lacks may not come through unchanged.
void print(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

// Prints the command summary to standard error; main ends here for any unknown command and for a
// known command with the wrong number of arguments.
int usage()
{
    std::fprintf(stderr,
                 "usage: fvtool COMMAND ...\n"
                 "  verify FOLDER       load every data and settings file of a database folder, and the files of\n"
                 "                      an old database not yet converted, and print its load state;\n"
                 "                      exits 1 when a file is damaged or unreadable\n"
                 "  agenda FOLDER [--now \"YYYY-MM-DD HH:MM\"] [--days N]\n"
                 "                      appointments of the next N days (14), one line each\n"
                 "  export FOLDER [--category CC-NN] [--format text|markdown]\n"
                 "                      the text of every named category, page by page\n"
                 "  search FOLDER TEXT  every hit of the program's search, in its visiting order from 01-01:\n"
                 "                      CC-NN, page name, element name and the text around the hit, tab-separated\n"
                 "                      (a category name: CC-NN, empty page name, \"Category\", the name);\n"
                 "                      exits 1 when there is no hit\n"
                 "  rtf2text FILE       plain text of an RTF file, one paragraph a line\n"
                 "  rtf2html FILE       an RTF file as HTML\n"
                 "  md5 FILE            MD5 checksum of a file (upper-case hex)\n"
                 "  load FILE ROOTTAG   load state of a data file with the given root element\n"
                 "  writetest FOLDER    whether Folivo can keep its data in FOLDER (code 0 to 5)\n");
    // Code 2 marks a usage error, kept apart from the 1 that commands return for a failed result.
    return 2;
}

// Storage context installed by main for the whole run; only the retry pause is overridden,
// everything else comes from TStorageContext.
class TQuietContext : public TStorageContext
{
public:
    void sleepMs(int) override {}  // a script wants the state now, not after a retry wait
};

// Loads every file of a database folder with the program's own readers.
int verifyFolder(const QString& folderArgument)
{
    // A missing path or a plain file ends here with code 2, before any file is read.
    if (!QFileInfo(folderArgument).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(folderArgument));
        return 2;
    }
    // The absolute path with a trailing separator lets every file name below be appended directly.
    const QString folder = withTrailingSeparator(QFileInfo(folderArgument).absoluteFilePath());
    bool damaged = false;
    // Prints the state name and file name; a file that does not exist counts as fine, so a folder
    // lacking Plugins.xml can still exit 0, while any state but okay or not-existing marks the
    // folder damaged.
    auto report = [&damaged](TInternalLoadSaveState state, const QString& file) {
        print(QStringLiteral("%1 %2").arg(loadStateName(state), file));
        if (state != RESULT_LOADSAVEOKAY && state != RESULT_ERRORNOTEXISTS)
            damaged = true;
    };

    TUser user;
    loadUserFile(folder + QStringLiteral("User.xml"), folder, user);
    report(user.userInternalLoadSaveState, QStringLiteral("User.xml"));
    TPluginList plugins;
    loadPluginFile(folder + QStringLiteral("Plugins.xml"), plugins);
    report(plugins.pluginsInternalLoadSaveState, QStringLiteral("Plugins.xml"));
    TBackupInfo backup;
    // Defaults are set first, then the file is read into the same record.
    setBackupDefaults(folder, backup);
    loadBackupFile(folder + QStringLiteral("Backup.xml"), backup);
    report(backup.backupInternalLoadSaveState, QStringLiteral("Backup.xml"));
    // Column files are numbered from 1 up to kColumnCount inclusive, starting with Column1.xml.
    for (int column = 1; column <= kColumnCount; ++column) {
        const QString name = QStringLiteral("Column%1.xml").arg(column);
        report(readColumnFile(folder + name).columnInternalLoadSaveState, name);
    }
    // The reminder's settings with their own readers, so a value line missing
    // where it is read shows as damage, as the program would find it.
    TCalendarConfig calendar;
    loadCalendarFile(folder + QStringLiteral("Calendar.xml"), 0, calendar);
    report(calendar.calendarInternalLoadSaveState, QStringLiteral("Calendar.xml"));
    TReminderConfig reminderConfig;
    loadReminderConfigFile(folder + QStringLiteral("ReminderConfig.xml"), 0, reminderConfig);
    report(reminderConfig.reminderConfigInternalLoadSaveState, QStringLiteral("ReminderConfig.xml"));
    // Unlike the readers above, this one returns its state directly instead of storing it in a
    // record.
    ReminderRecords appointments;
    report(readReminderDataFile(folder + QStringLiteral("ReminderData.xml"), 0, appointments),
           QStringLiteral("ReminderData.xml"));
    // Categories with the program's own reader, so a damaged page structure shows too.
    for (int index = 1; index <= kCategoryCount; ++index) {
        // Indexes run from 1 to kCategoryCount, matching the function's 1-based index.
        const QString name = getCategoryFilenameFromIndex1to60(index);
        TCategoryRecord record;
        std::vector<TCategoryReadNote> notes;
        // The read notes of each category are printed indented under its state line, whatever that
        // state is.
        report(loadCategoryFile(folder + name, record, 0, &notes), name);
        for (const TCategoryReadNote& note : notes)
            print(QStringLiteral("    ") + describeReadNote(note));
    }
    // The earlier product's files, until the program has converted them.
    const TOldDatabaseFiles old = findOldDatabaseFiles(folder);
    // Empty names in the category list are skipped, and the config name is added only when it is
    // set.
    QStringList oldNames;
    for (const QString& name : old.categories) {
        if (!name.isEmpty())
            oldNames << name;
    }
    if (!old.config.isEmpty())
        oldNames << old.config;
    for (const QString& name : oldNames) {
        QStringList problems;
        // Each old file's problems are printed indented under its state line.
        report(loadOldDatabaseFile(folder + name, &problems), name);
        for (const QString& problem : problems)
            print(QStringLiteral("    ") + problem);
    }
    // Names under another spelling are only listed; they are not loaded and cannot change the exit
    // code.
    for (const QString& name : old.otherSpellings)
        print(QStringLiteral("    %1: another spelling of an old file's name; not converted").arg(name));
    // 1 when any file reported a state other than okay or not-existing, otherwise 0.
    return damaged ? 1 : 0;
}

}  // namespace

// Reads the whole file and writes the result to standard output as UTF-8; only an unopenable file
// gives code 1, every readable file exits 0.
int convertRtf(const QString& fileName, bool html)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fileName));
        return 1;
    }
    const QByteArray rtf = file.readAll();
    if (html) {
        QTextDocument document;
        // The HTML comes from loading the RTF into a QTextDocument and letting Qt serialise that
        // document.
        Rtf::readRtf(rtf, document);
        std::fputs(document.toHtml().toUtf8().constData(), stdout);
    } else {
        // Only one final newline is added after the converted text.
        std::fputs(Rtf::rtfToPlainText(rtf).toUtf8().constData(), stdout);
        std::fputs("\n", stdout);
    }
    return 0;
}

namespace {

// A command-line tool prints only its own output; Qt's notes about the
// session (no runtime folder for root, fonts, the platform) are not its own.
void dropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Every message but a fatal one is swallowed; a fatal one is still printed and then aborts the
    // process.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // Installed before the application is created, so messages raised while it starts are dropped
    // too.
    qInstallMessageHandler(dropQtMessages);
    // Reading rich text needs fonts and images, hence a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Installed before any command runs; it lives on main's stack, so it outlasts every command.
    TQuietContext context;
    setStorageContext(&context);
    const QStringList args = QGuiApplication::arguments().mid(1);
    // value(0) yields an empty string when no command is given, which matches nothing and falls
    // through to usage.
    const QString command = args.value(0);

    // Commands are matched by name and argument count; a known name with the wrong count also ends
    // in usage.
    if ((command == QLatin1String("rtf2text") || command == QLatin1String("rtf2html")) && args.size() == 2)
        return convertRtf(args[1], command == QLatin1String("rtf2html"));
    // export, search and agenda receive everything after the command name and parse their own
    // options.
    if (command == QLatin1String("export") && args.size() >= 2)
        return runExport(args.mid(1));
    if (command == QLatin1String("search") && args.size() >= 2)
        return runSearch(args.mid(1));
    if (command == QLatin1String("agenda") && args.size() >= 2)
        return runAgenda(args.mid(1));
    if (command == QLatin1String("verify") && args.size() == 2)
        return verifyFolder(args[1]);
    if (command == QLatin1String("md5") && args.size() == 2) {
        // An empty checksum is taken as a read failure.
        const QString sum = getFileChecksum(args[1]);
        if (sum.isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
            return 1;
        }
        print(sum);
        return 0;
    }
    if (command == QLatin1String("load") && args.size() == 3) {
        QStringList lines;
        // Loads FILE expecting ROOTTAG as its root element; the collected lines are not printed,
        // only the state.
        const TInternalLoadSaveState state = loadXmlFile(args[1], args[2], 0, lines);
        print(QStringLiteral("%1 %2").arg(loadStateName(state), args[1]));
        return state == RESULT_LOADSAVEOKAY ? 0 : 1;
    }
    if (command == QLatin1String("writetest") && args.size() == 2) {
        // The result is printed as its number; any code but 0 exits 1.
        const int code = int(testWriteAccess(args[1]));
        print(QString::number(code));
        return code == 0 ? 0 : 1;
    }
    return usage();
}

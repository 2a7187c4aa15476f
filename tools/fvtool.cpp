// fvtool: command-line companion of Folivo for scripting and for checking a
// database without a display. It never changes a data file unless asked to.

#include "FileOperations.h"
#include "StorageContext.h"
#include "XMLHelperLibrary.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void print(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

int usage()
{
    std::fprintf(stderr,
                 "usage: fvtool COMMAND ...\n"
                 "  md5 FILE            MD5 checksum of a file (upper-case hex)\n"
                 "  load FILE ROOTTAG   load state of a data file with the given root element\n"
                 "  writetest FOLDER    whether Folivo can keep its data in FOLDER (code 0 to 5)\n");
    return 2;
}

class TQuietContext : public TStorageContext
{
public:
    void sleepMs(int) override {}  // a script wants the state now, not after a retry wait
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TQuietContext context;
    setStorageContext(&context);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);

    if (command == QLatin1String("md5") && args.size() == 2) {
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
        const TInternalLoadSaveState state = loadXmlFile(args[1], args[2], 0, lines);
        print(QStringLiteral("%1 %2").arg(loadStateName(state), args[1]));
        return state == RESULT_LOADSAVEOKAY ? 0 : 1;
    }
    if (command == QLatin1String("writetest") && args.size() == 2) {
        const int code = int(testWriteAccess(args[1]));
        print(QString::number(code));
        return code == 0 ? 0 : 1;
    }
    return usage();
}

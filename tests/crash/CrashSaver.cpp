// Saves one data file again and again with the program's own writer, each time
// a new version, and says so on standard output after every save:
//   fv_crash_saver WRITER FOLDER FIRST [COUNT]
// prints "ready", then "saved N" once version N is on disk. Without COUNT it
// runs until it is killed. The writer "restore" recovers the whole database
// from a backup of version N each time, "exchange" exchanges two neighbouring
// categories by three renames each time.

#include "CrashWriters.h"
#include "StorageContext.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace {

// Nobody waits for a retry here: a failed save is the result.
class TNoWaitContext : public TStorageContext
{
public:
    void sleepMs(int) override {}
};

void say(const QByteArray& line)
{
    // Unbuffered, so what was said before the kill is all there.
    const QByteArray text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList writers = CrashWriters::names() + QStringList{"restore", "exchange"};
    if (arguments.size() < 4 || !writers.contains(arguments.at(1))) {
        std::fprintf(stderr, "usage: fv_crash_saver WRITER FOLDER FIRST [COUNT]\n");
        return 2;
    }
    const QString writer = arguments.at(1);
    const QString folder = arguments.at(2);
    const int first = arguments.at(3).toInt();
    const int count = arguments.size() > 4 ? arguments.at(4).toInt() : -1;
    TNoWaitContext context;
    setStorageContext(&context);
    say("ready");
    for (int version = first; count < 0 || version < first + count; ++version) {
        const bool saved = writer == QLatin1String("restore")    ? CrashWriters::restore(folder, version)
                           : writer == QLatin1String("exchange") ? CrashWriters::exchange(folder)
                                                                 : CrashWriters::save(writer, folder, version);
        if (!saved) {
            say("failed " + QByteArray::number(version));
            setStorageContext(nullptr);
            return 1;
        }
        say("saved " + QByteArray::number(version));
    }
    setStorageContext(nullptr);
    return 0;
}

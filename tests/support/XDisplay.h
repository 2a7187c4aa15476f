#pragma once

// A private X display (Xvfb) with xdotool, and a program folder to start the
// real program from, for tests that drive whole `fv` processes.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

class TXDisplay
{
public:
    ~TXDisplay() { stop(); }

    // Whether Xvfb and xdotool are installed.
    bool available()
    {
        m_xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        return !m_xvfbProgram.isEmpty() && !m_xdotool.isEmpty();
    }

    // Starts Xvfb on a display it picks itself; false when it did not come up in time.
    bool start(int timeoutMs)
    {
        m_xvfb.start(m_xvfbProgram, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_xvfb.waitForStarted(timeoutMs))
            return false;
        QDeadlineTimer deadline(timeoutMs);
        while (!m_xvfb.canReadLine() && !deadline.hasExpired()) {
            if (!m_xvfb.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        if (!m_xvfb.canReadLine())
            return false;
        m_display = ':' + QString::fromLatin1(m_xvfb.readLine().trimmed());
        return true;
    }

    void stop()
    {
        if (m_xvfb.state() == QProcess::Running) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished();
        }
    }

    const QString& display() const { return m_display; }

    QByteArray xdotool(const QStringList& arguments, int timeoutMs = 30000) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        tool.setProcessEnvironment(env);
        tool.start(m_xdotool, arguments);
        if (!tool.waitForFinished(timeoutMs))
            return QByteArray();
        return tool.readAllStandardOutput().trimmed();
    }

    // The first visible window an xdotool search with `filter` finds, waiting up to 30 s.
    QString visibleWindow(const QStringList& filter) const
    {
        QString found;
        QTest::qWaitFor(
            [&]() {
                found = QString::fromLatin1(
                    xdotool(QStringList{"search", "--all", "--onlyvisible"} + filter).split('\n').value(0));
                return !found.isEmpty();
            },
            30000);
        return found;
    }

    // Gives the window the focus and waits until X has handed it over.
    void focus(const QString& window) const
    {
        xdotool({"windowfocus", "--sync", window});
        QTest::qWaitFor([&]() { return xdotool({"getwindowfocus"}) == window.toLatin1(); }, 30000);
    }

private:
    QString m_xvfbProgram;
    QString m_xdotool;
    QProcess m_xvfb;
    QString m_display;
};

// The program, its dialog library and the tutorial files in `folder`, as a
// user's program folder; needs FV_DIST_DIR and FV_SOURCE_DIR of the test target.
inline bool putProgramFolder(const QString& folder)
{
    const auto copy = [](const QString& from, const QString& to) {
        QFile::remove(to);
        return QFile::copy(from, to);
    };
    QDir().mkpath(folder + "/System");
    QDir().mkpath(folder + "/Tutorial");
    bool copied = copy(FV_DIST_DIR "/fv", folder + "/fv") &&
                  copy(FV_DIST_DIR "/System/libfv.so", folder + "/System/libfv.so");
    for (int i = 1; i <= 3; ++i) {
        const QString file = QStringLiteral("t01-0%1-Category.nbw").arg(i);
        copied = copied && copy(QStringLiteral(FV_SOURCE_DIR "/Tutorial/") + file, folder + "/Tutorial/" + file);
    }
    return copied;
}

// Turns userStartOneInstance off in a User.xml, so that a second window may run
// beside the first; false when the file does not hold the setting as written.
inline bool allowSecondInstance(const QString& userFile)
{
    QFile in(userFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray user = in.readAll();
    in.close();
    if (!user.contains("<userStartOneInstance> = \"TRUE\""))
        return false;
    user.replace("<userStartOneInstance> = \"TRUE\"", "<userStartOneInstance> = \"FALSE\"");
    QFile out(userFile);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(user) == user.size();
}

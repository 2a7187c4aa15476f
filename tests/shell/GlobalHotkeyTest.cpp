// The system-wide hotkey against a real X server: a private Xvfb started
// here, keys typed by xdotool, and a second X client that holds a key first.

#include "shell/GlobalHotkey.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bounds every wait in this file: reading Xvfb's display number, each xdotool run, and the QTRY
// waits for the signal spy to reach a count.
constexpr int kTimeoutMs = 10000;
// Set once in main before the application is built. It stays empty when Xvfb is not installed or
// reports no display, and then DISPLAY is left as the environment had it. TOtherClient and xdotool
// both connect to whatever this names.
QByteArray g_display;

// Starts Xvfb on a free display it picks itself; the display's name, empty on failure.
QByteArray startXvfb(pid_t& pid)
{
    // With -displayfd 1, Xvfb picks a free display and writes its number and a newline to
    // descriptor 1, which the child points at the pipe's write end. The parent reads one byte at a
    // time until a newline, end of file, or ten seconds with no data. For example, "99\n" gives
    // ":99". If fork fails, pid is -1 and the read sees end of file at once, so the result is
    // empty and main's pid > 0 check skips the kill.
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid = fork();
    if (pid == 0) {
        // In the child only: Xvfb's standard output becomes the pipe, and the read end is closed
        // because only the parent reads.
        dup2(fds[1], 1);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips atexit handlers and the stdio buffers copied
        // from the parent, and 127 is the shell's usual code for a command that could not be run.
        _exit(127);
    }
    // The parent must drop its own copy of the write end. Otherwise, when the child dies or exec
    // fails, read would never see end of file and the loop would wait out the full poll timeout.
    close(fds[1]);
    QByteArray number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, kTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.isEmpty() ? QByteArray() : ':' + number;
}

// Another program on the same X server.
class TOtherClient
{
public:
    TOtherClient() : m_connection(xcb_connect(g_display.constData(), nullptr)) {}
    ~TOtherClient() { xcb_disconnect(m_connection); }

    // Finds the first keycode whose unshifted keysym matches, then asks the server for a passive
    // grab of it on the root window with no modifiers. The checked request makes the server's
    // answer arrive here, so a key another client already holds comes back as an error and the
    // function returns false.
    bool grab(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        // The server's whole keycode range, for example 8 to 255 gives 248, which still fits the
        // uint8_t the request takes.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        uint8_t keycode = 0;
        for (int code = 0; code < count && !keycode; ++code) {
            // The reply stores keysyms_per_keycode entries per keycode, so this index reads the
            // first column, the keysym with no modifier.
            if (syms[code * mapping->keysyms_per_keycode] == keysym)
                keycode = uint8_t(setup->min_keycode + code);
        }
        // XCB replies and errors are malloc'd and owned by the caller, hence free rather than
        // delete.
        std::free(mapping);
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, root, 0, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        const bool ok = !error;
        std::free(error);
        return ok;
    }

private:
    xcb_connection_t* m_connection;
};

// Runs xdotool against the private server only, by overriding DISPLAY in a copy of the
// environment. It returns false when the tool is missing, does not finish in time, or exits with a
// nonzero code.
bool xdotool(const QStringList& arguments)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty())
        return false;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(g_display));
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    return process.waitForFinished(kTimeoutMs) && process.exitCode() == 0;
}

}  // namespace

class GlobalHotkeyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Skips the whole class when Qt is not on xcb, for example when main could not start Xvfb
        // and the session has no X server.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs Xvfb");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
    }

    void keyReachesTheProgramAlsoWithCapsAndNumLock()
    {
        TGlobalHotkey hotkey;
        QSignalSpy pressed(&hotkey, &TGlobalHotkey::pressed);
        QCOMPARE(hotkey.registerHotkey(12), TGlobalHotkey::TGrab::Grabbed);  // F11
        // Typed while another window (none of ours) has the focus.
        QVERIFY(xdotool({"key", "F11"}));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, kTimeoutMs);
        // Lock keys stay toggled between xdotool calls, so the next F11 is sent with Caps Lock on.
        // The state is cleared again below with one call that toggles both.
        QVERIFY(xdotool({"key", "Caps_Lock"}));
        QVERIFY(xdotool({"key", "F11"}));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 2, kTimeoutMs);
        QVERIFY(xdotool({"key", "Num_Lock"}));
        QVERIFY(xdotool({"key", "F11"}));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 3, kTimeoutMs);
        // Turns both locks back off, so later tests on the same server start with no lock modifier
        // active.
        QVERIFY(xdotool({"key", "Caps_Lock", "Num_Lock"}));
        // Another key is not ours.
        QVERIFY(xdotool({"key", "F10"}));
        // Checks that nothing arrives, so there is no condition to wait for.
        QTest::qWait(200);
        QCOMPARE(pressed.size(), 3);
    }

    void modifiersAreMatchedExactly()
    {
        TGlobalHotkey hotkey;
        QSignalSpy pressed(&hotkey, &TGlobalHotkey::pressed);
        QCOMPARE(hotkey.registerHotkey(33), TGlobalHotkey::TGrab::Grabbed);  // Alt+F2
        QVERIFY(xdotool({"key", "alt+F2"}));
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, kTimeoutMs);
    }

    void aKeyHeldByAnotherProgramIsRefusedQuietly()
    {
        // The other connection grabs F9 first. Because X allows one grab per key and modifier set,
        // the grab this object requests must fail.
        TOtherClient other;
        QVERIFY(other.grab(XK_F9));
        TGlobalHotkey hotkey;
        // The X server answers BadAccess; the process goes on and holds nothing.
        QCOMPARE(hotkey.registerHotkey(10), TGlobalHotkey::TGrab::Refused);
        QVERIFY(!hotkey.isGrabbed());
        // A refusal leaves the object usable: a key nobody holds still grabs.
        QCOMPARE(hotkey.registerHotkey(12), TGlobalHotkey::TGrab::Grabbed);
    }

    // Because a key can be grabbed by one client only, another client's grab attempt shows whether
    // the hotkey is still held. It fails while F6 is registered, succeeds after unregister, and in
    // the second block succeeds once the destructor has run.
    void releasedOnUnregisterAndOnDestruction()
    {
        {
            TGlobalHotkey hotkey;
            QCOMPARE(hotkey.registerHotkey(7), TGlobalHotkey::TGrab::Grabbed);  // F6
            TOtherClient blocked;
            QVERIFY(!blocked.grab(XK_F6));
            hotkey.unregisterHotkey();
            TOtherClient free;
            QVERIFY(free.grab(XK_F6));
        }
        {
            TGlobalHotkey hotkey;
            QCOMPARE(hotkey.registerHotkey(6), TGlobalHotkey::TGrab::Grabbed);  // F5
        }
        TOtherClient after;
        QVERIFY(after.grab(XK_F5));
    }

    void valuesWithoutKeyGrabNothing_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("no hotkey") << 0;
        QTest::newRow("F12 stands for itself") << 13;
        QTest::newRow("outside the table") << 70;
    }
    void valuesWithoutKeyGrabNothing()
    {
        QFETCH(int, value);
        TGlobalHotkey hotkey;
        QCOMPARE(hotkey.registerHotkey(value), TGlobalHotkey::TGrab::NothingToGrab);
        QVERIFY(!hotkey.isGrabbed());
    }

    void waylandGrabsNothing()
    {
        // Set only around construction and registration, then removed before any check, so neither
        // a failing comparison nor the later tests see a Wayland session. The final grab by
        // another client proves the X server was reachable and that nothing took F11.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        TGlobalHotkey hotkey;
        const TGlobalHotkey::TGrab grab = hotkey.registerHotkey(12);
        qunsetenv("WAYLAND_DISPLAY");
        QCOMPARE(grab, TGlobalHotkey::TGrab::Wayland);
        QVERIFY(!hotkey.isGrabbed());
        TOtherClient other;
        QVERIFY(other.grab(XK_F11));
    }
};

// Xvfb has to be running, and DISPLAY and QT_QPA_PLATFORM set, before QApplication connects, which
// QTEST_MAIN could not arrange. The Wayland variables are cleared so the hotkey class sees an X
// session unless a test sets them itself.
int main(int argc, char** argv)
{
    pid_t xvfb = 0;
    if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        g_display = startXvfb(xvfb);
    if (!g_display.isEmpty()) {
        qputenv("DISPLAY", g_display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    int status = 0;
    {
        // Scoped so the application closes its X connection before Xvfb is terminated.
        QApplication app(argc, argv);
        GlobalHotkeyTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        // Reaps the child so no zombie is left. The exit status is not needed.
        waitpid(xvfb, nullptr, 0);
    }
    return status;
}

#include "GlobalHotkeyTest.moc"

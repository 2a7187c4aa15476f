/*
 * Grabs one key combination on the X11 root window and emits pressed when it is struck anywhere on
 * the desktop. registerHotkey turns a stored value into a Qt key and modifiers through
 * HotkeyTable, maps the key to a keysym and then to a keycode from the server's keyboard mapping.
 * It then issues one checked grab for each combination of Caps Lock and Num Lock. Each grab that
 * succeeds is kept in m_grabs, so unregisterHotkey releases exactly those. The native event filter
 * is installed once, on the first success, and compares key events against m_keycode and
 * m_modifiers.
 */
#include "shell/GlobalHotkey.h"

#include "shell/HotkeyTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Deleter for replies and errors that libxcb allocates with malloc and leaves to the caller to
// free.
struct TFree
{
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* x11Connection()
{
    // Only the xcb platform plugin offers an X11 connection; on any other platform the native
    // interface is not asked for.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    // Uses the first screen's root window; a grab on it catches the key in every window of that
    // screen.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

uint32_t keysymOf(Qt::Key key)
{
    // Both ranges are consecutive, so for example Qt::Key_F5 gives XK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_ScrollLock:
        return XK_Scroll_Lock;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    default:
        return 0;
    }
}

uint8_t keycodeOf(xcb_connection_t* connection, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The mapping is requested for the whole keycode range the server reports; for example, min 8
    // and max 255 give 248 codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, TFree> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The reply is a flat table with perCode entries per keycode, so code c at level l sits at c *
    // perCode + l. The first code that holds the keysym at any level wins, so a shifted level
    // matches too.
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < perCode; ++level) {
            if (keysyms[code * perCode + level] == keysym)
                return uint8_t(setup->min_keycode + code);
        }
    }
    // 0 means no keycode carries the keysym, and registerHotkey reports that as Refused.
    return 0;
}

uint16_t x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    // Alt is taken as Mod1 and Meta as Mod4, the usual X11 assignment.
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Caps Lock and Num Lock change nothing about the hotkey.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// These bits are cleared from an event's state before it is compared, so a press with Caps Lock or
// Num Lock on still matches.
constexpr uint16_t kIgnoredMasks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

}  // namespace

TGlobalHotkey::TGlobalHotkey(QObject* parent) : QObject(parent) {}

TGlobalHotkey::~TGlobalHotkey()
{
    // Grabs are released first; the filter is removed only if it was installed and the application
    // object still exists.
    unregisterHotkey();
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TGlobalHotkey::onWaylandDesktop()
{
    // Any of three signs is enough: the Qt platform, a Wayland display variable or the session
    // type. Under XWayland the platform reads xcb, but the variables still show Wayland.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

TGlobalHotkey::TGrab TGlobalHotkey::registerHotkey(int value)
{
    // The previous grabs are released even when the new value grabs nothing, so a value without a
    // hotkey clears the old one.
    unregisterHotkey();
    const std::optional<HotkeyTable::THotkey> hotkey = HotkeyTable::hotkeyOf(value);
    if (!hotkey)
        return TGrab::NothingToGrab;
    // Without a desktop (offscreen, framebuffer) there is nothing to grab and nothing to say.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return TGrab::NoX11;
    // Checked after the platform test, so an xcb program on a Wayland desktop reports Wayland
    // instead of attempting a grab.
    if (onWaylandDesktop())
        return TGrab::Wayland;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return TGrab::NoX11;
    const uint8_t keycode = keycodeOf(connection, keysymOf(hotkey->key));
    if (keycode == 0)
        return TGrab::Refused;
    const uint16_t modifiers = x11Modifiers(hotkey->modifiers);
    const xcb_window_t root = rootWindow(connection);
    bool refused = false;
    // Four grabs are made: plain, with Caps Lock, with Num Lock, and with both. Only a failure of
    // the plain grab refuses the hotkey. A failing lock variant is just skipped, so the key then
    // works only with that lock off.
    for (uint16_t lock : kLockMasks) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, modifiers | lock, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // The error comes back here as a value; nothing else ever sees it.
        std::unique_ptr<xcb_generic_error_t, TFree> error(xcb_request_check(connection, cookie));
        if (error) {
            if (lock == 0)
                refused = true;
            continue;
        }
        // Each success is recorded, so a later refusal can release the grabs already made.
        m_grabs.append({keycode, uint16_t(modifiers | lock)});
    }
    if (refused) {
        unregisterHotkey();
        return TGrab::Refused;
    }
    // m_keycode stays 0 until this point, which keeps the filter inert during a refused register.
    m_keycode = keycode;
    m_modifiers = modifiers;
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return TGrab::Grabbed;
}

void TGlobalHotkey::unregisterHotkey()
{
    if (m_grabs.isEmpty())
        return;
    // Without a connection the list is still cleared, since nothing is left to release on the
    // server.
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_window_t root = rootWindow(connection);
        for (const TGrabbed& grab : m_grabs)
            xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers);
        // The ungrab requests are unchecked; flushing sends them at once instead of with the next
        // request.
        xcb_flush(connection);
    }
    m_grabs.clear();
    m_keycode = 0;
}

bool TGlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    if (m_keycode == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent through SendEvent; masking it lets such events match as
    // well.
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Bits above the low byte (pointer buttons) and the lock bits are dropped. The remaining bits
    // must equal the grabbed modifiers exactly.
    if (key->detail != m_keycode || (key->state & ~kIgnoredMasks & 0xff) != m_modifiers)
        return false;
    if (type == XCB_KEY_PRESS) {
        // Acted on after the filter returns, never inside the platform's event dispatch.
        QMetaObject::invokeMethod(this, &TGlobalHotkey::pressed, Qt::QueuedConnection);
    }
    // Both the press and the release of the hotkey are consumed, so no widget receives them.
    return true;
}

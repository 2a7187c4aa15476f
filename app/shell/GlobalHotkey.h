#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <cstdint>

// The system-wide hotkey on X11: a passive grab of the key on the root window,
// read back by a native event filter. The key is grabbed also with Caps Lock
// and Num Lock, so it works while they are on. Every grab is a checked
// request: a key that another program holds is refused quietly and never
// reaches an error handler that could end the process.
class TGlobalHotkey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    enum class TGrab { Grabbed, NothingToGrab, Refused, NoX11, Wayland };

    explicit TGlobalHotkey(QObject* parent = nullptr);
    ~TGlobalHotkey() override;

    // Grabs the key of a stored hotkey value (the previous one is released
    // first); 0 and 13 grab nothing.
    TGrab registerHotkey(int value);
    void unregisterHotkey();
    bool isGrabbed() const { return !m_grabs.isEmpty(); }

    // Wayland lets no program grab keys, also not through XWayland.
    static bool onWaylandDesktop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void pressed();

private:
    struct TGrabbed
    {
        uint8_t keycode;
        uint16_t modifiers;
    };

    uint8_t m_keycode = 0;
    uint16_t m_modifiers = 0;
    QList<TGrabbed> m_grabs;
    bool m_filterInstalled = false;
};

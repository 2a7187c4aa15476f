/*
 * Keeps one static table of command names with their key sequences and looks entries up by a
 * linear search on the name. keysOf hands the keys to the command table, menuText appends a key's
 * text after a tab for menu entries, and commands lists every name in table order. The German
 * style shows the key at the entry's germanKey index, with "Ctrl" printed as "STRG".
 */
#include "pages/ElementKeys.h"

#include <QStringList>

namespace {

struct TEntry
{
    const char* command;
    QList<QKeySequence> keys;
    const char* shown = nullptr;        // the key text as menus print it, when not Qt's own
    // Index into keys; when it is out of range, menuText falls back to the first key.
    int germanKey = 0;                  // which key the German style shows
};

QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

const QList<TEntry>& entries()
{
    // Built once, on the first call, as a function-local static.
    static const QList<TEntry> table = {
        {"keyBold", {key(Qt::CTRL | Qt::Key_B), key(Qt::CTRL | Qt::Key_F)}, nullptr, 1},
        {"keyItalic", {key(Qt::CTRL | Qt::Key_K), key(Qt::ALT | Qt::Key_I)}},
        {"keyUnderline", {key(Qt::CTRL | Qt::Key_U)}},
        {"keyStrike", {key(Qt::CTRL | Qt::Key_D)}},
        {"keyLeft", {key(Qt::CTRL | Qt::Key_L)}},
        {"keyIndent", {key(Qt::CTRL | Qt::Key_Tab)}},
        {"keyUnindent", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, "Shift+Ctrl+Tab"},
        {"keyBullets", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, "Shift+Ctrl+L"},
        {"keyFontBigger", {key(Qt::CTRL | Qt::Key_Plus)}},
        {"keyFontSmaller", {key(Qt::CTRL | Qt::Key_Minus)}},
        {"keyRestoreStandard", {key(Qt::CTRL | Qt::Key_N)}},
        {"keyPasteTextOnly", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}},
        {"keySelectAll", {key(Qt::CTRL | Qt::Key_A)}},
        {"keyUndo", {key(Qt::CTRL | Qt::Key_Z)}},
        {"keyCut", {key(Qt::CTRL | Qt::Key_X)}},
        {"keyCopy", {key(Qt::CTRL | Qt::Key_C)}},
        {"keyPaste", {key(Qt::CTRL | Qt::Key_V)}},
        // Ctrl+I would type a Tab into a field; the key is taken and does nothing.
        {"keyNoTab", {key(Qt::CTRL | Qt::Key_I)}},
    };
    return table;
}

const TEntry* find(const QString& command)
{
    // Returns the first entry with that name, or nullptr for an unknown name.
    for (const TEntry& entry : entries()) {
        if (command == QLatin1String(entry.command))
            return &entry;
    }
    return nullptr;
}

}  // namespace

namespace ElementKeys {

QList<QKeySequence> keysOf(const QString& command)
{
    const TEntry* entry = find(command);
    return entry ? entry->keys : QList<QKeySequence>();
}

QString menuText(const QString& text, const QString& command, bool german)
{
    const TEntry* entry = find(command);
    // An unknown command, or one with no keys, leaves the menu text unchanged.
    if (!entry || entry->keys.isEmpty())
        return text;
    QString shown;
    if (german) {
        // The German style ignores shown: for "keyBold", germanKey 1 picks Ctrl+F, printed
        // "Ctrl+F" and then "STRG+F".
        shown = entry->keys.value(entry->germanKey, entry->keys.first()).toString(QKeySequence::PortableText);
        shown.replace(QLatin1String("Ctrl"), QLatin1String("STRG"));
    } else {
        shown = entry->shown ? QString::fromLatin1(entry->shown)
                             : entry->keys.first().toString(QKeySequence::PortableText);
    }
    // The tab puts the key text in the shortcut column of a Qt menu entry.
    return text + u'\t' + shown;
}

QStringList commands()
{
    // Lists the names in table order, "keyNoTab" included.
    QStringList names;
    for (const TEntry& entry : entries())
        names << QString::fromLatin1(entry.command);
    return names;
}

}  // namespace ElementKeys

#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// The system-wide hotkey choices: the stored value, the text the configuration
// dialog shows for it and the key it grabs. Value 13 stands for F12, which the
// program keeps for itself, so it is never offered and grabs nothing.
namespace HotkeyTable {

constexpr int kNoHotkey = 0;
constexpr int kDefaultHotkey = 12;  // F11
constexpr int kLastValue = 69;

struct THotkey
{
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;  // Qt::MetaModifier is the Windows key
    bool operator==(const THotkey&) const = default;
};

// The key to grab for a value; none for 0, 13 and values outside the table.
std::optional<THotkey> hotkeyOf(int value);
// The dialog's text for a value; empty for 13 and values outside the table.
QString hotkeyText(int value);
// The 69 offered texts in list order (no gap for 13).
QStringList hotkeyTexts();
// Value <-> position in that list; -1 for 13 and values or positions outside it.
int listPositionOf(int value);
int valueAtListPosition(int position);

}  // namespace HotkeyTable

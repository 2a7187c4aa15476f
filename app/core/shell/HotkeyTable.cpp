/*
 * Maps the stored hotkey values 0 to 69 to keys and dialog texts, and between values and positions
 * in the dialog's list. hotkeyOf and hotkeyText walk the same cases in the same order, so both
 * functions must change together.
 */
#include "shell/HotkeyTable.h"

namespace HotkeyTable {

namespace {

Qt::Key functionKey(int number)
{
    // Relies on Qt's F1 to F12 key codes being consecutive; number 1 gives F1.
    return Qt::Key(Qt::Key_F1 + number - 1);
}

// A run of twelve function-key values after a modifier's Escape.
struct TModifierRun
{
    int escapeValue;  // 31, 44, 57; Ctrl has no Escape entry
    int firstF1;
    Qt::KeyboardModifiers modifiers;
    const char* prefix;
};

constexpr int kModifierRuns = 4;
// Ctrl F1 to F12 are 17 to 28. Alt Escape is 31, with F1 to F12 at 32 to 43. Shift uses 44 and 45
// to 56, and the Windows key uses 57 and 58 to 69.
const TModifierRun kRuns[kModifierRuns] = {
    {-1, 17, Qt::ControlModifier, "CTRL + "},
    {31, 32, Qt::AltModifier, "ALT + "},
    {44, 45, Qt::ShiftModifier, "SHIFT + "},
    {57, 58, Qt::MetaModifier, "WIN + "},
};

}  // namespace

std::optional<THotkey> hotkeyOf(int value)
{
    if (value == 1)
        return THotkey{Qt::Key_Escape, {}};
    if (value >= 2 && value <= 12)
        return THotkey{functionKey(value - 1), {}};
    switch (value) {
    case 14:
        return THotkey{Qt::Key_Print, {}};
    case 15:
        return THotkey{Qt::Key_ScrollLock, {}};
    case 16:
        return THotkey{Qt::Key_Pause, {}};
    case 29:
        return THotkey{Qt::Key_PageUp, Qt::ControlModifier};
    case 30:
        return THotkey{Qt::Key_PageDown, Qt::ControlModifier};
    default:
        break;
    }
    for (const TModifierRun& run : kRuns) {
        if (run.escapeValue > 0 && value == run.escapeValue)
            return THotkey{Qt::Key_Escape, run.modifiers};
        // E.g. 47 falls in the Shift run (45 to 56) and gives Shift with F3. Value 13 matches no
        // case and no run, so it returns none.
        if (value >= run.firstF1 && value < run.firstF1 + 12)
            return THotkey{functionKey(value - run.firstF1 + 1), run.modifiers};
    }
    return std::nullopt;
}

QString hotkeyText(int value)
{
    if (value == 0)
        return QStringLiteral("No Hotkey");
    if (value == 1)
        return QStringLiteral("ESC");
    if (value >= 2 && value <= 12)
        return QStringLiteral("F%1").arg(value - 1);
    switch (value) {
    case 14:
        return QStringLiteral("Print");
    case 15:
        return QStringLiteral("Scroll");
    case 16:
        return QStringLiteral("Pause");
    case 29:
        return QStringLiteral("CTRL + Page Up");
    case 30:
        return QStringLiteral("CTRL + Page Down");
    default:
        break;
    }
    for (const TModifierRun& run : kRuns) {
        if (run.escapeValue > 0 && value == run.escapeValue)
            return QLatin1String(run.prefix) + QStringLiteral("ESC");
        if (value >= run.firstF1 && value < run.firstF1 + 12)
            return QLatin1String(run.prefix) + QStringLiteral("F%1").arg(value - run.firstF1 + 1);
    }
    return QString();
}

QStringList hotkeyTexts()
{
    QStringList texts;
    for (int value = 0; value <= kLastValue; ++value) {
        // Skipping 13 leaves 69 texts for the values 0 to 69.
        if (value != 13)
            texts << hotkeyText(value);
    }
    return texts;
}

int listPositionOf(int value)
{
    if (value < 0 || value > kLastValue || value == 13)
        return -1;
    // Values above 13 move up by one: 14 is position 13 and 69 is position 68.
    return value < 13 ? value : value - 1;
}

int valueAtListPosition(int position)
{
    if (position < 0 || position > kLastValue - 1)
        return -1;
    // The inverse: positions 0 to 68, where 13 and beyond map to the value one higher.
    return position < 13 ? position : position + 1;
}

}  // namespace HotkeyTable

#include "DialogFrame.h"
#include "Exports.h"
#include "ShowAlarmSRC.h"

#include <QApplication>
#include <QPointer>

namespace {

// The latest call and its window; earlier windows stay open on their own.
TAlarmArguments g_alarmArguments;
QPointer<TShowAlarmDialog> g_alarmWindow;

}  // namespace

void ShowAlarm(const char16_t* alarmType, const char16_t* subject, const char16_t* dateText,
               const char16_t* timeText, const char16_t* location, int32_t repeatCount, uint8_t reserved,
               uint8_t flash, const char16_t* fontName, uintptr_t window)
{
    runDialogExport(QStringLiteral("ShowAlarm"), [&] {
        TAlarmArguments arguments;
        arguments.alarmType = copyDialogText(alarmType);
        arguments.subject = copyDialogText(subject);
        arguments.dateText = copyDialogText(dateText);
        arguments.timeText = copyDialogText(timeText);
        arguments.location = copyDialogText(location);
        arguments.repeatCount = repeatCount;
        arguments.reserved = reserved != 0;
        arguments.flash = flash != 0;
        arguments.fontName = copyDialogText(fontName);
        g_alarmArguments = arguments;
        // Widgets need the caller's application object; without one there is nobody to tell.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        g_alarmWindow = openAlarmWindow(arguments, WId(window));
    });
}

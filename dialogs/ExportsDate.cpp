#include "DialogFrame.h"
#include "Exports.h"
#include "GetDateSRC.h"

#include <QApplication>
#include <QDateTime>

namespace {

TGetDateForm* g_dateForm = nullptr;

}  // namespace

TReminderDataRecord GetDate(uint8_t newAppointment, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window,
                            const TReminderDataRecord* record)
{
    TReminderDataRecord answer;
    bool edited = false;
    runDialogExport(QStringLiteral("GetDate"), [&] {
        const QString font = copyDialogText(fontName);
        const TReminderDataRecord start = record ? *record : TReminderDataRecord();
        answer = start;
        // Widgets need the caller's application object; without one nothing is edited.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        TOpenDialog<TGetDateForm> form(g_dateForm, newAppointment != 0, start, QDateTime::currentDateTime());
        prepareDialogForm(*form, caller, font, stayOnTop != 0);
        runDialogModal(*form);
        answer = form->result();
        edited = true;
    });
    // A call that failed or could not show the editor changes nothing.
    if (!edited)
        answer.reminderSubject = QStringLiteral("*Cancel*");
    return answer;
}

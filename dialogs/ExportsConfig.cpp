/*
 * Runs the configuration form for the caller and hands back its result code; the start page
 * argument is not used.
 */
#include "ConfigSRC.h"
#include "DialogFrame.h"
#include "Exports.h"

#include <QApplication>

namespace {

TConfigForm* g_configForm = nullptr;

}  // namespace

uint8_t ConfigIt(const char16_t* databaseFolder, uint8_t, uintptr_t window)
{
    // Stays 1 when there is no QApplication or the body fails.
    uint8_t answer = 1;  // cancelled
    runDialogExport(QStringLiteral("ConfigIt"), [&] {
        const QString folder = copyDialogText(databaseFolder);
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        TOpenDialog<TConfigForm> form(g_configForm, folder);
        // Declared after the form, so it is destroyed first and never outlives the form it
        // filters.
        TDialogHints hints(*form, 600);
        prepareDialogForm(*form, caller, QString(), false);
        runDialogModal(*form);
        answer = uint8_t(form->resultCode());
    });
    return answer;
}

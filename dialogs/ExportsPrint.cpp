/*
 * Copies every argument into TPrintArguments before anything else, then, when a QApplication
 * exists, runs the print form with delayed hints, placed for the caller's window and held in the
 * library-wide slot while it lives.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "PrintSRC.h"

#include <QApplication>

namespace {

TPrintForm* g_printForm = nullptr;

}  // namespace

void PrintIt(int32_t previewWidth, int32_t previewHeight, const char16_t* databaseFolder,
             const char16_t* fieldTextFile, uint8_t categoryNumber, const char16_t* categoryName, uint8_t fieldOnly,
             const char16_t* fontName, uint8_t stayOnTop, const char16_t* fieldTitle, uintptr_t window)
{
    runDialogExport(QStringLiteral("PrintIt"), [&] {
        TPrintArguments arguments;
        arguments.previewWidth = previewWidth;
        arguments.previewHeight = previewHeight;
        arguments.databaseFolder = copyDialogText(databaseFolder);
        arguments.fieldTextFile = copyDialogText(fieldTextFile);
        arguments.categoryNumber = categoryNumber;
        arguments.categoryName = copyDialogText(categoryName);
        arguments.fieldOnly = fieldOnly != 0;
        arguments.fontName = copyDialogText(fontName);
        arguments.fieldTitle = copyDialogText(fieldTitle);
        // Widgets need the caller's application object; without one nothing is shown.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        TOpenDialog<TPrintForm> form(g_printForm, arguments);
        // Hints appear after 600 ms; declared after the form, so they are torn down before the
        // form goes.
        TDialogHints hints(*form, 600);
        prepareDialogForm(*form, caller, arguments.fontName, stayOnTop != 0);
        runDialogModal(*form);
    });
}

#include "DialogFrame.h"
#include "Exports.h"
#include "GetDesignPageSRC.h"

#include <QApplication>

namespace {

TGetDesignPageForm* g_pagePicker = nullptr;

}  // namespace

uint8_t GetDesignPage(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window)
{
    uint8_t chosen = current;
    runDialogExport(QStringLiteral("GetDesignPage"), [&] {
        const QString font = copyDialogText(fontName);
        // Widgets need the caller's application object; without one the page keeps its design.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        TOpenDialog<TGetDesignPageForm> form(g_pagePicker, current);
        prepareDialogForm(*form, caller, font, stayOnTop != 0);
        runDialogModal(*form);
        chosen = uint8_t(form->chosenDesign());
    });
    return chosen;
}

/*
 * Both design pickers share runPicker: it copies the font, needs a QApplication, holds the form in
 * its library-wide slot, places it for the caller's window, runs it modally and returns the chosen
 * design. Each export differs only in its name and slot.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "GetDesignCategorySRC.h"
#include "GetDesignPageSRC.h"

#include <QApplication>

namespace {

TGetDesignPageForm* g_pagePicker = nullptr;
TGetDesignCategoryForm* g_categoryPicker = nullptr;

// The picker's answer, or `current` when it could not be shown.
template <class TForm>
uint8_t runPicker(const QString& exportName, TForm*& slot, uint8_t current, const char16_t* fontName,
                  uint8_t stayOnTop, uintptr_t window)
{
    // Stays current when there is no QApplication or the body fails.
    uint8_t chosen = current;
    runDialogExport(exportName, [&] {
        const QString font = copyDialogText(fontName);
        // Widgets need the caller's application object; without one nothing changes.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        TCallerWindow caller{WId(window)};
        // The slot points at the form only while this scope lasts.
        TOpenDialog<TForm> form(slot, current);
        prepareDialogForm(*form, caller, font, stayOnTop != 0);
        runDialogModal(*form);
        // The chosen design is cut down to one byte.
        chosen = uint8_t(form->chosenDesign());
    });
    return chosen;
}

}  // namespace

uint8_t GetDesignPage(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window)
{
    return runPicker(QStringLiteral("GetDesignPage"), g_pagePicker, current, fontName, stayOnTop, window);
}

uint8_t GetDesignCategory(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window)
{
    return runPicker(QStringLiteral("GetDesignCategory"), g_categoryPicker, current, fontName, stayOnTop, window);
}

/*
 * Turns the Qt-typed calls of the dialog facade into the plain C arguments of the exported library
 * functions in the global namespace. QStrings become UTF-16 pointers, bools become 0 or 1 bytes,
 * widgets become native window handles, and small counts become uint8_t. Each method makes at most
 * one library call. Methods whose numbers travel as a byte check the range first and return early,
 * or clamp, rather than let the value wrap.
 */
#include "DialogLibrary.h"

#include "Exports.h"

#include <QWidget>

#include <algorithm>

namespace {

const char16_t* text(const QString& value)
{
    // The pointer points into the QString's own buffer, so it is only good while the argument
    // lives, which is for the length of the call it is passed to.
    return reinterpret_cast<const char16_t*>(value.utf16());
}

uintptr_t handleOf(QWidget* window)
{
    // Uses the id of the top-level window, not the widget's own, so any widget names its window; a
    // null widget gives handle 0.
    return window ? uintptr_t(window->window()->winId()) : 0;
}

uint8_t flag(bool value)
{
    return value ? 1 : 0;
}

bool fitsSmallNumber(int value)
{
    // The range of uint8_t; outside it a narrowed value would wrap, e.g. 256 would become 0.
    return value >= 0 && value <= 255;
}

}  // namespace

std::optional<QString> TDialogLibrary::TestCongruency(const QString& version, const QString& languageGerman)
{
    const char16_t* answer = ::TestCongruency(text(version), text(languageGerman));
    // A null reply from the library is the failure case; any other reply is copied into a QString.
    if (!answer)
        return std::nullopt;
    return QString::fromUtf16(answer);
}

void TDialogLibrary::ShowWelcome()
{
    ::ShowWelcome();
}

void TDialogLibrary::ShowAbout(bool stayOnTop, QWidget* window)
{
    ::ShowAbout(flag(stayOnTop), handleOf(window));
}

void TDialogLibrary::Backup(const QString& databaseFolder, const QString& font, bool stayOnTop, QWidget* window)
{
    ::Backup(text(databaseFolder), text(font), flag(stayOnTop), handleOf(window));
}

int TDialogLibrary::ConfigIt(const QString& databaseFolder, int startPage, QWidget* window)
{
    // The start page is clamped to 0..7 before narrowing, so -3 opens page 0 and 12 opens page 7.
    return ::ConfigIt(text(databaseFolder), uint8_t(std::clamp(startPage, 0, 7)), handleOf(window));
}

void TDialogLibrary::PrintIt(int previewWidth, int previewHeight, const QString& databaseFolder,
                             const QString& fieldTextFile, int categoryNumber, const QString& categoryName,
                             bool fieldOnly, const QString& font, bool stayOnTop, const QString& fieldTitle,
                             QWidget* window)
{
    // A category number that does not fit the byte argument skips the print dialog without any
    // message.
    if (!fitsSmallNumber(categoryNumber))
        return;
    ::PrintIt(previewWidth, previewHeight, text(databaseFolder), text(fieldTextFile), uint8_t(categoryNumber),
              text(categoryName), flag(fieldOnly), text(font), flag(stayOnTop), text(fieldTitle), handleOf(window));
}

TReminderDataRecord TDialogLibrary::GetDate(bool newAppointment, const QString& font, bool stayOnTop, QWidget* window,
                                            const TReminderDataRecord& record)
{
    // The record is handed over by address; what the library returns is the caller's result.
    return ::GetDate(flag(newAppointment), text(font), flag(stayOnTop), handleOf(window), &record);
}

void TDialogLibrary::ShowAlarm(const QString& alarmType, const QString& subject, const QString& dateText,
                               const QString& timeText, const QString& location, int repeatCount, bool flash,
                               const QString& font, QWidget* window)
{
    ::ShowAlarm(text(alarmType), text(subject), text(dateText), text(timeText), text(location), repeatCount, 0,
                flag(flash), text(font), handleOf(window));
}

std::optional<int> TDialogLibrary::GetDesignCategory(int current, const QString& font, bool stayOnTop,
                                                     QWidget* window)
{
    // An out-of-range design gives nothing, and the dialog is not opened.
    if (!fitsSmallNumber(current))
        return std::nullopt;
    return ::GetDesignCategory(uint8_t(current), text(font), flag(stayOnTop), handleOf(window));
}

std::optional<int> TDialogLibrary::GetDesignPage(int current, const QString& font, bool stayOnTop, QWidget* window)
{
    if (!fitsSmallNumber(current))
        return std::nullopt;
    return ::GetDesignPage(uint8_t(current), text(font), flag(stayOnTop), handleOf(window));
}

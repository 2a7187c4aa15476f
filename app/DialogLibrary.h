#pragma once

#include <QString>

#include <optional>

class QWidget;

// The main program reaches System/libfv.so only through this facade, so tests
// of the program can script what the dialogs answer.
class TDialogLibrary
{
public:
    virtual ~TDialogLibrary() = default;
    // The library's answer, or nothing when the call failed.
    virtual std::optional<QString> TestCongruency(const QString& version, const QString& languageGerman);
    // The page design the user picked (the current one after Cancel), or
    // nothing when the id cannot cross the boundary.
    virtual std::optional<int> GetDesignPage(int current, const QString& font, bool stayOnTop, QWidget* window);
};

#pragma once

#include <cstdint>

// The functions of System/libfv.so. Texts cross as NUL-terminated UTF-16 owned
// by the caller and copied on entry; nothing is handed over for the other side
// to free.

#define FV_EXPORT extern "C" __attribute__((visibility("default")))

// Empty when the library belongs to the caller's version and language, else a
// message to show. The text stays valid until the next call.
FV_EXPORT const char16_t* TestCongruency(const char16_t* version, const char16_t* languageGerman);

// The page design picker. Returns the design the user chose, or `current` when
// the user cancelled. `window` is the caller's main window (its WId; 0 for none).
FV_EXPORT uint8_t GetDesignPage(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window);

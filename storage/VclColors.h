#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Colours as category files write them: a colour value with blue in the high
// byte (0x00BBGGRR) or a system colour (0xFF0000nn), written by its name when
// it has one ("clBlack", "clBtnFace") and as "$" + 8 hex digits otherwise.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = 0xFF000008;

QString colorToString(TColor color);
// The same text as bytes; the names are not copied.
QByteArray colorToLatin1(TColor color);
// Accepts a name of the table (any letter case), "$" hex or a decimal number.
bool stringToColor(const QString& text, TColor& color);

// Red, green and blue of a colour (0xRRGGBB); system colours map to their usual look.
uint32_t colorToRgb(TColor color);
TColor colorFromRgb(uint32_t rgb);

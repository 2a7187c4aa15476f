#pragma once

#include <QIcon>
#include <QImage>

// Folivo's symbol, drawn here so the window, the tray and the desktop entry
// all show the same picture at every size.
QImage drawFolivoIcon(int size);
QIcon folivoIcon();

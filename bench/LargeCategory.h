#pragma once

#include "CategoryFile.h"

#include <QByteArray>

// Rich text of a typical note field: a heading, formatted runs, a list; about
// `bytes` long. With picture set, a small photo-like PNG is embedded.
QByteArray noteFieldRtf(int seed, int bytes, bool picture);

// A category of `pages` pages, each with `fields` fields of about `fieldBytes` bytes of RTF.
TCategoryRecord largeCategory(int pages, int fields, int fieldBytes, bool freeform, int pictureEvery = 0);

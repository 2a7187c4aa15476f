#pragma once

#include "CategoryFile.h"

#include <QByteArray>

// Rich text of a typical note field: a heading, formatted runs, a list; about
// `bytes` long. With picture set, a small photo-like PNG is embedded.
QByteArray noteFieldRtf(int seed, int bytes, bool picture);

// A category of `pages` pages, each with `fields` fields of about `fieldBytes` bytes of RTF.
TCategoryRecord largeCategory(int pages, int fields, int fieldBytes, bool freeform, int pictureEvery = 0);

// Appends a paragraph holding `word` to the rich text of a field.
QByteArray withPlantedWord(const QByteArray& rtf, const QString& word);

// Writes a whole database of about `sizeMb` megabytes into `folder`: all 60
// categories (10 to 50 pages, some freeform, pictures now and then) and the
// column files. A non-empty `plantWord` goes into the last field of the last
// page of 03-20, the category a search from 01-01 visits last. Gives the bytes written.
qint64 generateDatabase(const QString& folder, int sizeMb, const QString& plantWord = QString(),
                        bool progress = false);

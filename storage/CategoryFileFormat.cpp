/*
 * Builds the lines of a category file in its empty form: the XML declaration, a comment line, then
 * the root start and end tags around one is-empty marker, with six single-blank lines appended on
 * request.
 */
#include "CategoryFileFormat.h"

QStringList emptyCategoryFileLines(bool withPadding)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                      QStringLiteral("<!-- Folivo Category 1.0 - Do not change! -->"),
                      QStringLiteral("<FolivoCategory>"),
                      QStringLiteral("<FolivoCategoryIsEmpty> = \"TRUE\" </FolivoCategoryIsEmpty>"),
                      QStringLiteral("</FolivoCategory>")};
    if (withPadding) {
        for (int i = 0; i < 6; ++i)
            lines << QStringLiteral(" ");
    }
    return lines;
}

/*
 * Loads and saves the user settings file of five sections: Layout, Configuration, Usability, Fonts
 * and Columns. Loading starts from setUserDefaults, then for each section finds its heading line
 * and runs a reader on a copy of the record. The copy is kept only when its reads do not fail, so
 * one damaged or missing section marks the load RESULT_ERRORPARSE yet leaves the other sections'
 * values in place. Two readers accept a variant layout by checking the tag of one line and
 * shifting later offsets. Saving writes the sections in the order the readers expect, encoded in
 * code page 1252.
 */
#include "LoadSaveUser.h"

#include "CodePage1252.h"
#include "GeneralHelperLibrary.h"
#include "XMLHelperLibrary.h"

// Numbers other than 2 and 3, including 0 and 4, give column 1.
TColumnPosition& TUser::column(int number)
{
    if (number == 2)
        return userColumn2;
    if (number == 3)
        return userColumn3;
    return userColumn1;
}

// The record leaves the skin folder and main font empty, so both are set here; every other field
// takes the struct defaults.
void setUserDefaults(const QString& databaseFolder, TUser& user)
{
    user = TUser();
    user.userSkinFolder = withTrailingSeparator(databaseFolder) + QStringLiteral("Skins");
    user.userFontMain = QStringLiteral("Times New Roman");
}

namespace {

QString tag(const QString& line)
{
    return getXmlTagName(line);
}

uint8_t readByte(const QString& line, int defaultValue, int minimum, int maximum)
{
    return static_cast<uint8_t>(getXmlValueAsInteger(line, defaultValue, minimum, maximum));
}

void readLayout(TLineReader& in, int at, TUser& user)
{
    int s = 0;
    if (tag(in.at(at + 1)).compare(QLatin1String("userZoomWindowPercent"), Qt::CaseInsensitive) == 0) {
        // The default of 90 becomes 9000, the same as the struct default.
        const qint32 percent = getXmlValueAsInteger(in.at(at + 1), 90, 50, 100);
        user.userZoomWindowHorizontal = percent * 100;
        user.userZoomWindowVertical = percent * 100;
        s = 1;
    } else {
        // Zoom lines that cannot be read keep their defaults without marking the file damaged.
        user.userZoomWindowHorizontal = getXmlValueAsInteger(in.at(at + 5), 9000, 1000, 100000);
        user.userZoomWindowVertical = getXmlValueAsInteger(in.at(at + 6), 9000, 1000, 100000);
        // The reset comes before the four remaining reads, so a failure in word wrap, skin folder
        // or position still rejects the section.
        in.resetFailure();
    }
    user.userWordWrap = getXmlValueAsBoolean(in.at(at + s + 1), true);
    user.userSkinFolder = getXmlValueAsString(in.at(at + s + 2), QString());
    user.userFormPositionLeft = getXmlValueAsInteger(in.at(at + s + 3), 20, -2000, 10000);
    user.userFormPositionTop = getXmlValueAsInteger(in.at(at + s + 4), 20, -2000, 10000);
}

// Offsets count from the <Configuration> line. A userInternetBrowser line at offset 3 is skipped
// by reading the one-instance flag from 4 instead of 3.
void readConfiguration(TLineReader& in, int at, TUser& user)
{
    user.userWindowStayOnTop = getXmlValueAsBoolean(in.at(at + 1), false);
    // Only the exact word TRAYSYMBOL selects the tray; any other word selects the taskbar.
    user.userShowInstance =
        getXmlValueAsString(in.at(at + 2), QString()) == QLatin1String("TRAYSYMBOL") ? TRAYSYMBOL : TASKBAR;
    const int s = tag(in.at(at + 3)).compare(QLatin1String("userInternetBrowser"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    user.userStartOneInstance = getXmlValueAsBoolean(in.at(at + s + 3), true);
}

void readUsability(TLineReader& in, int at, TUser& user)
{
    user.userClosingWithESC = getXmlValueAsBoolean(in.at(at + 1), false);
    const QString symbol = getXmlValueAsString(in.at(at + 2), QStringLiteral("MENU"));
    // MENU and EXIT are matched exactly; every other word, lowercase spellings included, becomes
    // SYMBOLMINIMIZE. The default passed in is MENU.
    user.userClickedOnSymbol = symbol == QLatin1String("MENU")   ? SYMBOLMENU
                               : symbol == QLatin1String("EXIT") ? SYMBOLEXIT
                                                                 : SYMBOLMINIMIZE;
    user.userHotkey = readByte(in.at(at + 3), 12, 0, 69);
    user.userSearchWindowPosition =
        getXmlValueAsString(in.at(at + 4), QString()) == QLatin1String("TOPLEFT") ? TOPLEFT : TOPRIGHT;
    user.userCategoriesAutoHide = getXmlValueAsBoolean(in.at(at + 5), false);
    user.userMenuBarVisible = getXmlValueAsBoolean(in.at(at + 6), true);
}

void readFonts(TLineReader& in, int at, TUser& user)
{
    user.userFontMain = getXmlValueAsString(in.at(at + 1), QStringLiteral("Times New Roman"));
    user.userFontSizeTextFields = readByte(in.at(at + 2), 0, 0, 26);
    user.userFontSizeDecriptions = readByte(in.at(at + 3), 0, 0, 26);
    user.userFontSizeCategoryButtons = readByte(in.at(at + 4), 0, 0, 26);
    user.userFontSizePageTabs = readByte(in.at(at + 5), 0, 0, 26);
}

void readColumns(TLineReader& in, int at, TUser& user)
{
    user.userSelectedColumn = readByte(in.at(at + 1), 1, 1, 3);
    for (int c = 1; c <= 3; ++c) {
        user.column(c).columnLastSelectedCategory = readByte(in.at(at + 2 * c), 1, 1, 20);
        user.column(c).columnLastSelectedPage = readByte(in.at(at + 2 * c + 1), 1, 1, 50);
    }
}

}  // namespace

void loadUserFile(const QString& fileName, const QString& databaseFolder, TUser& user)
{
    setUserDefaults(databaseFolder, user);
    QStringList lines;
    user.userInternalLoadSaveState = loadXmlFile(fileName, QStringLiteral("FolivoUser"), 1000, lines);
    // When loadXmlFile reports anything but success, the record keeps the defaults together with
    // that state.
    if (user.userInternalLoadSaveState != RESULT_LOADSAVEOKAY)
        return;

    struct TSection
    {
        const char* line;
        void (*read)(TLineReader&, int, TUser&);
    };
    // Headings must match with their four-blank indentation. The five readers set disjoint fields,
    // so each copy carries the earlier sections' results and the order of this table does not
    // change the outcome.
    static const TSection kSections[] = {
        {"    <Layout>", readLayout},   {"    <Configuration>", readConfiguration},
        {"    <Usability>", readUsability}, {"    <Fonts>", readFonts},
        {"    <Columns>", readColumns},
    };
    for (const TSection& section : kSections) {
        const int at = findStructureLine(lines, QLatin1String(section.line));
        // A missing heading marks the load as failed, but the remaining sections are still read;
        // nothing sets the state back to okay.
        if (at < 0) {
            user.userInternalLoadSaveState = RESULT_ERRORPARSE;
            continue;
        }
        // A fresh reader for each section keeps one section's failure from rejecting the next.
        TLineReader in(lines);
        // A failed section leaves user as it was, defaults included.
        TUser read = user;
        section.read(in, at, read);
        if (in.failed())
            user.userInternalLoadSaveState = RESULT_ERRORPARSE;
        else
            user = read;
    }
}

namespace {

QString flagLine(const char* head, bool value, const char* tagName)
{
    return xmlValueLine(head, xmlBoolText(value), tagName);
}

QString numberLine(const char* head, qint64 value, const char* tagName)
{
    return xmlValueLine(head, QString::number(value), tagName);
}

}  // namespace

// Writes the layout the readers take on their default path: separate horizontal and vertical zoom
// lines, no userZoomWindowPercent and no userInternetBrowser line, so both shift variables read
// back as 0. Each head string carries the indentation, padding and opening quote, which aligns the
// = signs within a section.
QStringList userFileLines(const TUser& u)
{
    static const char* const kSymbolWords[] = {"EXIT", "MINIMIZE", "MENU"};
    // kSymbolWords is indexed by the TClickedOnSymbol value (EXIT 0, MINIMIZE 1, MENU 2). A value
    // above SYMBOLMENU writes MENU instead of reading past the table.
    const int symbol = u.userClickedOnSymbol <= SYMBOLMENU ? u.userClickedOnSymbol : SYMBOLMENU;
    QStringList l;
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
      << QStringLiteral("<!-- Folivo User-Format 1.0 - Do not change! -->") << QStringLiteral("<FolivoUser>")
      << QStringLiteral("    <Layout>")
      << flagLine("        <userWordWrap>              = \"", u.userWordWrap, "userWordWrap")
      << xmlValueLine("        <userSkinFolder>            = \"", u.userSkinFolder, "userSkinFolder")
      << numberLine("        <userFormPositionLeft>      = \"", u.userFormPositionLeft, "userFormPositionLeft")
      << numberLine("        <userFormPositionTop>       = \"", u.userFormPositionTop, "userFormPositionTop")
      << numberLine("        <userZoomWindowHorizontal>  = \"", u.userZoomWindowHorizontal,
                    "userZoomWindowHorizontal")
      << numberLine("        <userZoomWindowVertical>    = \"", u.userZoomWindowVertical, "userZoomWindowVertical")
      << QStringLiteral("    </Layout>") << QStringLiteral("    <Configuration>")
      << flagLine("        <userWindowStayOnTop>  = \"", u.userWindowStayOnTop, "userWindowStayOnTop")
      << xmlValueLine("        <userShowInstance>     = \"",
                   u.userShowInstance == TRAYSYMBOL ? QStringLiteral("TRAYSYMBOL") : QStringLiteral("TASKBAR"),
                   "userShowInstance")
      << flagLine("        <userStartOneInstance> = \"", u.userStartOneInstance, "userStartOneInstance")
      << QStringLiteral("    </Configuration>") << QStringLiteral("    <Usability>")
      << flagLine("        <userClosingWithESC>       = \"", u.userClosingWithESC, "userClosingWithESC")
      << xmlValueLine("        <userClickedOnSymbol>      = \"", QLatin1String(kSymbolWords[symbol]),
                   "userClickedOnSymbol")
      << numberLine("        <userHotkey>               = \"", u.userHotkey, "userHotkey")
      << xmlValueLine("        <userSearchWindowPosition> = \"",
                   u.userSearchWindowPosition == TOPLEFT ? QStringLiteral("TOPLEFT") : QStringLiteral("TOPRIGHT"),
                   "userSearchWindowPosition")
      << flagLine("        <userCategoriesAutoHide>   = \"", u.userCategoriesAutoHide, "userCategoriesAutoHide")
      << flagLine("        <userMenuBarVisible>       = \"", u.userMenuBarVisible, "userMenuBarVisible")
      << QStringLiteral("    </Usability>") << QStringLiteral("    <Fonts>")
      << xmlValueLine("        <userFontMain>                = \"", u.userFontMain, "userFontMain")
      << numberLine("        <userFontSizeTextFields>      = \"", u.userFontSizeTextFields, "userFontSizeTextFields")
      << numberLine("        <userFontSizeDecriptions>     = \"", u.userFontSizeDecriptions,
                    "userFontSizeDecriptions")
      << numberLine("        <userFontSizeCategoryButtons> = \"", u.userFontSizeCategoryButtons,
                    "userFontSizeCategoryButtons")
      << numberLine("        <userFontSizePageTabs>        = \"", u.userFontSizePageTabs, "userFontSizePageTabs")
      << QStringLiteral("    </Fonts>") << QStringLiteral("    <Columns>")
      << numberLine("        <userSelectedColumn>          = \"", u.userSelectedColumn, "userSelectedColumn");
    // The head and tag tables are indexed by column 0 to 2 and must list columns 1, 2 and 3 in
    // that order.
    static const char* const kCategoryHeads[] = {"        <column1LastSelectedCategory> = \"",
                                                 "        <column2LastSelectedCategory> = \"",
                                                 "        <column3LastSelectedCategory> = \""};
    static const char* const kPageHeads[] = {"        <column1LastSelectedPage>     = \"",
                                             "        <column2LastSelectedPage>     = \"",
                                             "        <column3LastSelectedPage>     = \""};
    static const char* const kCategoryTags[] = {"column1LastSelectedCategory", "column2LastSelectedCategory",
                                                "column3LastSelectedCategory"};
    static const char* const kPageTags[] = {"column1LastSelectedPage", "column2LastSelectedPage",
                                            "column3LastSelectedPage"};
    const TColumnPosition* columns[] = {&u.userColumn1, &u.userColumn2, &u.userColumn3};
    // Category comes before page for each column, the order readColumns expects at offsets 2c and
    // 2c+1.
    for (int c = 0; c < 3; ++c) {
        l << numberLine(kCategoryHeads[c], columns[c]->columnLastSelectedCategory, kCategoryTags[c])
          << numberLine(kPageHeads[c], columns[c]->columnLastSelectedPage, kPageTags[c]);
    }
    l << QStringLiteral("    </Columns>") << QStringLiteral("</FolivoUser>");
    return l;
}

bool saveUserFile(const TUser& user, const QString& fileName, bool noWait)
{
    const QByteArray bytes = CodePage1252::joinLines(userFileLines(user));
    return replaceFileWithOneRetry(fileName, bytes, noWait, 10000);
}

QString userFileDescription()
{
    // Same two printf-style %s slots as the reminder description: the first inside the quotes, the
    // second after the error heading.
    return QStringLiteral("File \"%s\" contains many settings, for example of the layout, the fonts and the "
                          "controls, but does not contain notes or data.\r\n\r\nThis error has been found:\r\n%s");
}

/*
 * Maps page design ids 0 to kPageDesignLast to the names category files use and to the number of
 * fields each design shows, through one table indexed by the id.
 */
#include "PageDesignNames.h"

namespace {

struct TDesign
{
    const char* name;
    int fields;
};

// The position in this table is the design id, so its 26 entries cover ids 0 to 25 and their order
// must not change.
constexpr TDesign kDesigns[] = {
    {"Error! DESIGN_UNDEFINED", 0},
    {"FREEFORM", kMaxFieldsPerPage},
    {"ONE_FIELD", 1},
    {"TWO_FIELDS_HORIZONTAL", 2},
    {"TWO_FIELDS_VERTICAL", 2},
    {"THREE_FIELDS_VERTICAL", 3},
    {"THREE_FIELDS_HORIZONTAL", 3},
    {"THREE_FIELDS_BIG_LEFT", 3},
    {"THREE_FIELDS_BIG_RIGHT", 3},
    {"THREE_FIELDS_BIG_TOP", 3},
    {"THREE_FIELDS_BIG_BOTTOM", 3},
    {"FOUR_FIELDS_SQUARES", 4},
    {"FOUR_FIELDS_BIG_RIGHT", 4},
    {"FOUR_FIELDS_BIG_LEFT", 4},
    {"FOUR_FIELDS_THREE_TOP", 4},
    {"FOUR_FIELDS_ONE_BIG_TOP", 4},
    {"FIVE_FIELDS_THREE_TOP", 5},
    {"FIVE_FIELDS_TWO_TOP", 5},
    {"FIVE_FIELDS_SQUARES_BIG_RIGHT", 5},
    {"FIVE_FIELDS_TWO_BIG_LEFT", 5},
    {"FIVE_FIELDS_TWO_LEFT_TOP_BIG", 5},
    {"FIVE_FIELDS_TWO_RIGHT_BOTTOM_BIG", 5},
    {"FIVE_FIELDS_BIG_LEFT", 5},
    {"SIX_FIELDS_TWO_COLUMNS", 6},
    {"SEVEN_FIELDS_WEEK", 7},
    {"NINE_FIELDS_THREE_COLUMNS", 9},
};

}  // namespace

QString pageDesignName(int design)
{
    // An id outside the table gets a fixed error text, distinct from the name of id 0.
    if (design < 0 || design > kPageDesignLast)
        return QStringLiteral("Error Design!");
    return QLatin1String(kDesigns[design].name);
}

int pageDesignFromName(const QString& name)
{
    // The search starts at 1, so the name of id 0 never matches and any unknown name gives
    // kPageDesignUndefined.
    for (int id = 1; id <= kPageDesignLast; ++id) {
        if (name == QLatin1String(kDesigns[id].name))
            return id;
    }
    return kPageDesignUndefined;
}

int getFieldNumberByPageDesign(int design)
{
    if (design < 0 || design > kPageDesignLast)
        return 0;
    // Freeform gives kMaxFieldsPerPage, id 0 gives 0.
    return kDesigns[design].fields;
}

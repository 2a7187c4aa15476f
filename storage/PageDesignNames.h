#pragma once

#include <QString>

// Page designs as category files name them: 0 undefined, 1 freeform, 2..25 fixed arrangements.
constexpr int kPageDesignUndefined = 0;
constexpr int kPageDesignFreeform = 1;
constexpr int kPageDesignLast = 25;
constexpr int kMaxFieldsPerPage = 64;

QString pageDesignName(int design);
// Exact, case-sensitive; unknown names give 0.
int pageDesignFromName(const QString& name);
// Fields a page of the design shows: 64 for freeform, 0 for undefined or unknown ids.
int getFieldNumberByPageDesign(int design);

#pragma once

#include "pages/PageDesignCommand.h"

#include <QSize>

class TPageElements;
class TUserTalk;

// Places the elements of a notebook page by its design: fixed designs from the
// page grid of the notebook's size, freeform pages from their slots, and pages
// of a design this program does not know with their fields one below the other.
void makePageDesign(TPageElements& elements, int page, QSize notebookSize);

// Controls trade names, so each number now belongs to the other content.
void switchFieldsAndDescriptionLines(TPageElements& elements, int page, int first, int second);

// The page as the page design command sees it.
TDesignCommandPage designCommandPage(TPageElements& elements, int page);

// Gives the page the chosen design with the command's rules; true when the page changed.
bool applyPageDesign(TPageElements& elements, int page, int chosen, QSize notebookSize, TUserTalk& talk);

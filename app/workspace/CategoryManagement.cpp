/*
 * Handles the category buttons of the selected column: renaming in a line edit laid over a button,
 * the context menu's colour, delete, rename, open-folder and move commands, moving by keys, and
 * dragging a button to a new place. An application-wide event filter routes the rename box's
 * events and the buttons' mouse events into these handlers. Each change first takes locks (column,
 * category, or all columns when a move crosses into a neighbouring column), changes the column
 * records, then saves and unlocks. When a lock cannot be taken, nothing is changed. m_busy keeps a
 * move or drop from starting while another runs, and m_menuButton holds the button the menu was
 * opened on for the menu commands.
 */
#include "workspace/CategoryManagement.h"

#include "AppMessages.h"
#include "FileOperations.h"
#include "LoadSaveColumn.h"
#include "RunState.h"
#include "ScratchFiles.h"
#include "StorageContext.h"
#include "SwitchCategory.h"
#include "pages/LineTextLimits.h"
#include "pages/PageElements.h"
#include "workspace/CategoryButtons.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryStore.h"
#include "workspace/ColumnLocks.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"
#include "workspace/UserSettings.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

// Indexed by menu tag 1 to 9; tag n is stored as category colour n - 1.
const char* const kColorTitles[] = {"&Normal", "&Red",  "&Green",  "&Blue", "&Yellow",
                                    "&Orange", "&Gray", "&Purple", "&Aqua"};
const char* const kColorNames[] = {"Normal", "Red", "Green", "Blue", "Yellow", "Orange", "Gray", "Purple", "Aqua"};

}  // namespace

QString categoryWriteProtectedMessage(const QString& fileName)
{
    return QStringLiteral("Cannot access %1 because it is write protected. If you work in a network, another user may "
                          "write in this Category at this time. Wait a while and try again. If you do not work in a "
                          "network, remove the write protection manually.")
        .arg(fileName);
}

QString emptyButtonHint()
{
    return QStringLiteral("Doubleclick or right click on an empty button to create a new Category");
}

// Move up is hidden only for the first category of column 1 and move down only for the last
// category of the last column, since neither has a neighbour to exchange with. A stored colour
// outside the named range checks Normal.
TCategoryMenuState categoryMenuState(int column, int category, int color, bool freeform)
{
    TCategoryMenuState state;
    state.editable = !freeform;
    state.moveUpShown = !(column == 1 && category == 1);
    state.moveDownShown = !(column == kColumnCount && category == kCategoriesPerColumn);
    state.checkedColor = color >= CATEGORYNORMAL && color <= CATEGORYAQUA ? color : CATEGORYNORMAL;
    return state;
}

// An unnamed category is edited on white; any colour value not listed falls to the default blue.
QColor renameBoxColor(int categoryColor, bool unnamed)
{
    if (unnamed)
        return Qt::white;
    switch (categoryColor) {
    case CATEGORYRED: return QColor(255, 0, 0);
    case CATEGORYGREEN: return QColor(0, 255, 0);
    case CATEGORYBLUE: return QColor(0, 0, 255);
    case CATEGORYYELLOW: return QColor(255, 255, 0);
    case CATEGORYORANGE: return QColor(255, 128, 0);
    case CATEGORYGRAY: return QColor(192, 192, 192);
    case CATEGORYPURPLE: return QColor(255, 0, 255);
    case CATEGORYAQUA: return QColor(0, 255, 255);
    default: return QColor(0, 144, 255);
    }
}

TCategoryManagement::TCategoryManagement(const QString& dataFolder, TParts parts, QWidget* window)
    : QObject(window), m_dataFolder(dataFolder), m_parts(parts), m_window(window)
{
    // As a child of the buttons panel, the box shares the buttons' coordinates, so a button's
    // geometry can place it directly.
    m_renameBox = new QLineEdit(&m_parts.buttons);
    m_renameBox->setObjectName(QStringLiteral("edtRenameCategory"));
    m_renameBox->hide();
    LineTextLimits::applyTo(m_renameBox, QStringLiteral("a category name"));
    // One more than can be stored, so a name too long is refused with its reason.
    m_renameBox->setMaxLength(LineTextLimits::kMaxLineTextLength + 1);
    m_parts.buttons.setToolTip(emptyButtonHint());
    buildMenu();
    // Sees the box's and the buttons' events, and the keys of the whole window.
    qApp->installEventFilter(this);
}

TCategoryManagement::~TCategoryManagement()
{
    // qApp is null once the application object is gone, so removal is guarded.
    if (qApp)
        qApp->removeEventFilter(this);
}

QPushButton* TCategoryManagement::button(int number) const
{
    return m_parts.buttons.button(number);
}

void TCategoryManagement::buildMenu()
{
    // Its entries are the command table's; the window fills it.
    m_menu = new QMenu(m_window);
    m_menu->setObjectName(QStringLiteral("pmnCategoriesMenu"));
}

void TCategoryManagement::openCategoryMenu(int number, const QPoint& globalPosition)
{
    // Kept for the menu commands, which act on this button rather than on whatever is selected
    // when they run.
    m_menuButton = number;
    m_menu->popup(globalPosition);
}

TCategoryMenuState TCategoryManagement::menuState() const
{
    const int column = m_parts.columns.selectedColumn();
    const int category = m_parts.columns.selectedCategory();
    return categoryMenuState(column, category, m_parts.columns.column(column).category(category).categoryColor,
                             m_hooks.freeformOn && m_hooks.freeformOn());
}

void TCategoryManagement::moveMenuCategory(int direction)
{
    moveCategoryBy(direction, m_menuButton);
}

QString categoryColorTitle(int tag)
{
    // Any tag outside 1 to 9 gives an empty string rather than reading past the table.
    return tag >= 1 && tag <= 9 ? QString::fromLatin1(kColorTitles[tag - 1]) : QString();
}

QString categoryColorName(int tag)
{
    return tag >= 1 && tag <= 9 ? QString::fromLatin1(kColorNames[tag - 1]) : QString();
}

bool TCategoryManagement::isRenaming() const
{
    return m_renamedButton > 0;
}

void TCategoryManagement::renameCategory(int number)
{
    // A rename already open, of a category or of a page tab, is finished first, so only one box is
    // ever open.
    RenameFinished();
    m_parts.tabs.RenameFinished();
    // Only the shown category is renamed: its pages may take the name too.
    if (number != m_parts.columns.selectedCategory() || !m_parts.categoryLock.lockBoth())
        return;
    // A positive value marks renaming as active; 0 means none.
    m_renamedButton = number;
    QPushButton* site = button(number);
    const int color = m_parts.columns.column(m_parts.columns.selectedColumn()).category(number).categoryColor;
    QPalette palette = m_renameBox->palette();
    palette.setColor(QPalette::Base, renameBoxColor(color, site->text().isEmpty()));
    m_renameBox->setPalette(palette);
    const QRect place = site->geometry();
    // Example: a button at (0, 100) sized 120x30 gives the box (3, 104) sized 114x23, inside the
    // button's edge.
    m_renameBox->setGeometry(place.left() + 3, place.top() + 4, place.width() - 6, place.height() - 7);
    m_renameBox->setFont(site->font());
    m_renameBox->setText(site->text());
    m_renameBox->show();
    m_renameBox->raise();
    m_renameBox->setFocus();
    m_renameBox->selectAll();
}

void TCategoryManagement::mnuRenameCategoryClick()
{
    m_parts.navigation.btnCategoryClick(m_menuButton);
    renameCategory(m_menuButton);
}

void TCategoryManagement::RenameFinished()
{
    if (m_renamedButton <= 0)
        return;
    const int number = m_renamedButton;
    // Cleared before the box is hidden: hiding the focused box can send a FocusOut, which calls
    // this again, and that call must return at once.
    m_renamedButton = 0;
    m_renameBox->hide();
    const QString text = m_renameBox->text();
    QPushButton* site = button(number);
    // An unchanged name or one the limits refuse gives the column back unsaved.
    if (text == site->text() || !LineTextLimits::whyNotStorable(text).isEmpty()) {
        m_parts.columnLocks.unlockColumnUnchanged();
        return;
    }
    m_parts.columns.column(m_parts.columns.selectedColumn()).category(number).categoryName = text;
    site->setText(text);
    if (!text.isEmpty()) {
        QTabBar* tabs = m_parts.elements.tabs();
        // With no current tab (-1), tab 0 is used.
        const int tab = qMax(0, tabs->currentIndex());
        const QString caption = tabs->tabText(tab).trimmed();
        // Only an empty or "-" caption and a blank page title take the new name, so names the user
        // gave to a page are kept.
        if (caption.isEmpty() || caption == QLatin1String("-"))
            tabs->setTabText(tab, text);
        m_parts.tabs.showPage(tab);
        QLineEdit* title = m_parts.elements.getTitleLineOfPageIfMissingCreate(m_parts.elements.pageOfTab(tab) + 1);
        if (title && title->text().trimmed().isEmpty())
            title->setText(text);
    }
    // Saving the column stores the new name in the column record.
    m_parts.columnLocks.UNlockColumnAndSave();
    m_parts.navigation.refreshButtons();
}

void TCategoryManagement::mnuCategoryColorClick(int tag)
{
    if (tag < 1 || tag > 9 || !m_parts.categoryLock.lockBoth())
        return;
    // Colours are stored zero-based, so menu tag 1 (Normal) becomes 0.
    m_parts.columns.column(m_parts.columns.selectedColumn()).category(m_menuButton).categoryColor = uint8_t(tag - 1);
    m_parts.columnLocks.UNlockColumnAndSave();
    m_parts.navigation.refreshButtons();
}

void TCategoryManagement::mnuDeleteCategoryClick()
{
    m_parts.navigation.btnCategoryClick(m_menuButton);
    // When the menu's category could not be selected, for example because the shown one could not
    // be left, nothing is deleted.
    if (m_parts.columns.selectedCategory() != m_menuButton)
        return;
    clearCategoryButAsk();
}

void TCategoryManagement::clearCategoryButAsk()
{
    if (!m_parts.categoryLock.lockBoth())
        return;
    TCategory& entry =
        m_parts.columns.column(m_parts.columns.selectedColumn()).category(m_parts.columns.selectedCategory());
    // Asked from what the category holds, also on pages not shown since it was read.
    if (!m_parts.store.currentRecord().empty &&
        !AppMessages::askYesNo(
            QStringLiteral("Do you really want to delete the Category '%1' with all pages?").arg(entry.categoryName))) {
        m_parts.columnLocks.unlockColumnUnchanged();
        return;
    }
    // The form is emptied and the page icons updated before the name is cleared and the column
    // saved.
    m_parts.store.showEmptyForm();
    m_parts.tabs.activateOrDeactivatePageIcons();
    entry.categoryName.clear();
    m_parts.columnLocks.UNlockColumnAndSave();
    m_parts.navigation.refreshButtons();
}

void TCategoryManagement::mnuOpenFolderClick()
{
    storageContext().showInFileManager(m_parts.columns.getCategoryFileAndPath());
}

void TCategoryManagement::moveSelectedCategoryUp()
{
    moveCategoryBy(-1, 0);
}

void TCategoryManagement::moveSelectedCategoryDown()
{
    moveCategoryBy(1, 0);
}

void TCategoryManagement::moveCategoryBy(int direction, int menuButton)
{
    // Menu button 0 marks a call from the keys, which act on the selected category.
    const bool byKeys = menuButton == 0;
    // During a rename, a move key only ends the rename.
    if (byKeys && isRenaming()) {
        RenameFinished();
        return;
    }
    // The menu offers no move in freeform mode; the keys are checked here.
    if (m_busy || (byKeys && m_hooks.freeformOn && m_hooks.freeformOn()))
        return;
    // While set, button presses, drags and further moves are ignored.
    m_busy = true;
    if (byKeys) {
        m_parts.tabs.RenameFinished();
        moveSelected(direction);
    } else {
        // The menu's category is selected first; when it could not be left for it, nothing moves.
        m_parts.navigation.btnCategoryClick(menuButton);
        if (m_parts.columns.selectedCategory() == menuButton)
            moveSelected(direction);
    }
    m_busy = false;
}

void TCategoryManagement::moveSelected(int direction)
{
    const int column = m_parts.columns.selectedColumn();
    const int category = m_parts.columns.selectedCategory();
    const int index = categoryIndex1to60(column, category);
    // Stops the first category of all and the last category of all.
    if (index + direction < 1 || index + direction > kCategoryCount)
        return;
    // Example: category 20 moving down, or category 1 moving up, leaves its column; both column
    // records then change, so all columns are locked instead of one.
    const bool crossing = direction < 0 ? category == 1 : category == kCategoriesPerColumn;
    if (!(crossing ? m_parts.columnLocks.lockAllColumns() : m_parts.columnLocks.lockColumn()))
        return;
    checkThenMove(direction);
    // The category is saved and the lock given back even when the move was refused.
    call(m_hooks.SaveCategory);
    if (crossing)
        m_parts.columnLocks.UNlockAllColumnsAndSave();
    else
        m_parts.columnLocks.UNlockColumnAndSave();
}

bool TCategoryManagement::neighbourWriteProtected(int index)
{
    const QString file = m_dataFolder + m_parts.columns.getCategoryFilenameFromIndex1to60(index);
    if (!isFileReadOnly(file))
        return false;
    AppMessages::showError(categoryWriteProtectedMessage(QDir::toNativeSeparators(file)));
    return true;
}

bool TCategoryManagement::checkThenMove(int direction)
{
    // Order: leave special modes, take this category, check the neighbour is not write protected,
    // then exchange.
    call(m_hooks.leaveSpecialModes);
    if (!m_parts.categoryLock.lockActualCategory())
        return false;
    if (neighbourWriteProtected(m_parts.columns.getActualCategoryIndex1to60() + direction))
        return false;
    return moveCategory(direction);
}

bool TCategoryManagement::moveCategory(int direction)
{
    try {
        const int column = m_parts.columns.selectedColumn();
        const int category = m_parts.columns.selectedCategory();
        const int index = categoryIndex1to60(column, category);
        if (index + direction < 1 || index + direction > kCategoryCount)
            return false;
        const bool crossing = direction < 0 ? category == 1 : category == kCategoriesPerColumn;
        if (crossing) {
            // Saved before leaving the column; if it is still dirty afterwards, the save failed.
            call(m_hooks.SaveCategory);
            // Changes that could not be written stay with this file, never with the neighbour's.
            if (m_parts.state.dirty.category)
                return false;
        }
        // A scratch name from the scratch store goes with the request; a scratch file the switch
        // reports as kept is handed back to the store.
        TSwitchRequest request{m_dataFolder, m_parts.scratch.GetRenameFileName(), index, index + direction};
        const TSwitchResult result =
            switchCategory(request,
                           {&m_parts.columns.column(1), &m_parts.columns.column(2), &m_parts.columns.column(3)},
                           m_operations ? *m_operations : realCategoryFileOperations());
        if (!result.keptScratch.isEmpty())
            m_parts.scratch.keepRenameFile(result.keptScratch);
        if (result.secondLocked) {
            // Another instance took the neighbour since the check before the move.
            const QString neighbour = m_dataFolder + m_parts.columns.getCategoryFilenameFromIndex1to60(index + direction);
            AppMessages::showError(categoryWriteProtectedMessage(QDir::toNativeSeparators(neighbour)));
            return false;
        }
        if (!result.exchanged) {
            // Nothing was exchanged: the buttons are redrawn from the records as they are.
            m_parts.navigation.refreshButtons();
            return false;
        }
        if (crossing) {
            // The target column remembers the moved category at its new place (the last category
            // when moving up, the first when moving down) and the current page, one-based.
            // Selecting that column then shows it there.
            const int target = column + direction;
            TColumnPosition& position = m_parts.settings.user().column(target);
            position.columnLastSelectedCategory = uint8_t(direction < 0 ? kCategoriesPerColumn : 1);
            position.columnLastSelectedPage = uint8_t(qMax(0, m_parts.tabs.selectedTab()) + 1);
            m_parts.tabs.showPage(0);
            m_parts.navigation.selectColumn(target);
        } else {
            // Within a column, the selection follows the moved category, and the store remembers
            // its file under the new name.
            m_parts.columns.setSelection(column, category + direction);
            m_parts.store.rememberCurrentFile();
            m_parts.settings.markChanged();
            m_parts.navigation.refreshButtons();
        }
        m_parts.buttons.repaint();
        return true;
    } catch (...) {
        AppMessages::showError(couldNotMoveCategoryMessage(5));
        return false;
    }
}

void TCategoryManagement::btnCategoryMouseDown(int number, Qt::MouseButton mouse, const QPoint& globalPosition,
                                               bool doubleClick)
{
    if (m_busy)
        return;
    // Runs on every press, so a column saved by another instance is read again before the press
    // acts on it.
    m_parts.columnLocks.testColumnsTimestampAndReloadIfChanged();
    if (doubleClick) {
        if (isRenaming())
            RenameFinished();
        else
            renameCategory(number);
        return;
    }
    if (mouse == Qt::RightButton) {
        RenameFinished();
        m_parts.navigation.btnCategoryClick(number);
        if (m_parts.columns.selectedCategory() == number)
            openCategoryMenu(number, globalPosition);
        return;
    }
    if (mouse != Qt::LeftButton)
        return;
    RenameFinished();
    // The second test catches a click that did not change the selection.
    if (number != m_parts.columns.selectedCategory())
        m_parts.navigation.btnCategoryClick(number);
    // A category that could not be left keeps the selection: nothing to drag.
    if (number != m_parts.columns.selectedCategory())
        return;
    m_dragging = true;
    QPushButton* site = button(number);
    // Raised so the dragged button is drawn above its neighbours.
    site->raise();
    m_lastMouse = globalPosition;
    m_startTop = site->y();
    m_selectedLeft = site->x();
    // Centres are taken now, before anything moves, so dropSlot measures against the layout at the
    // press.
    for (int i = 1; i <= kCategoriesPerColumn; ++i)
        m_centres[size_t(i - 1)] = CategoryDrag::centreOf(button(i)->geometry());
}

void TCategoryManagement::btnCategoryMouseMove(int number, const QPoint& globalPosition)
{
    if (m_busy || !m_dragging)
        return;
    RenameFinished();
    QPushButton* site = button(number);
    const CategoryDrag::TBounds bounds =
        CategoryDrag::panelBounds(m_parts.buttons.width(), m_parts.buttons.height(), site->height());
    // The delta is taken from the last event, not the press; an axis the bounds refuse keeps its
    // place while m_lastMouse still moves on.
    site->move(CategoryDrag::dragStep(site->geometry(), globalPosition - m_lastMouse, bounds));
    m_lastMouse = globalPosition;
}

void TCategoryManagement::btnCategoryMouseUp(int number)
{
    if (m_busy || !m_dragging)
        return;
    m_busy = true;
    m_dragging = false;
    QPushButton* site = button(number);
    // Not a drop: the button snaps back to where it started.
    if (!CategoryDrag::dropCounts(site->geometry(), m_selectedLeft, m_startTop)) {
        site->move(m_selectedLeft, m_startTop);
        m_busy = false;
        return;
    }
    // A hidden arrow gives no centre, so dropSlot cannot return a crossing slot on that side.
    const auto shownCentre = [this](QToolButton* arrow) -> std::optional<int> {
        if (arrow->isHidden())
            return std::nullopt;
        return CategoryDrag::centreOf(arrow->geometry());
    };
    const int slot = CategoryDrag::dropSlot(CategoryDrag::centreOf(site->geometry()), m_centres,
                                            shownCentre(m_parts.buttons.arrowUp()),
                                            shownCentre(m_parts.buttons.arrowDown()));
    const CategoryDrag::TMoves moves = CategoryDrag::movesForDrop(slot, number);
    // The button goes back into its column at once but keeps its height until the moves are done.
    site->move(m_selectedLeft, site->y());
    storageContext().setBusyCursor(true);
    if (moves.steps > 0 &&
        (moves.crossing ? m_parts.columnLocks.lockAllColumns() : m_parts.columnLocks.lockColumn())) {
        m_parts.buttons.makeAllCategoriesVisible();
        const int index = m_parts.columns.getActualCategoryIndex1to60();
        // Every neighbour on the way is checked before any step, so a protected file further along
        // moves nothing. Example: three steps up from index 10 check 9, 8 and 7.
        bool passable = true;
        for (int step = 1; step <= moves.steps && passable; ++step)
            passable = !neighbourWriteProtected(index + step * moves.direction);
        // A step that failed ends the move where it stands.
        for (int step = 1; step <= moves.steps && passable; ++step) {
            passable = checkThenMove(moves.direction);
            m_parts.buttons.repaint();
        }
        // Saved and unlocked even when a step failed, since the earlier steps have already moved.
        call(m_hooks.SaveCategory);
        if (moves.crossing)
            m_parts.columnLocks.UNlockAllColumnsAndSave();
        else
            m_parts.columnLocks.UNlockColumnAndSave();
    }
    // Back to its starting height; refreshButtons then shows the captions at their new places.
    site->move(site->x(), m_startTop);
    m_parts.navigation.refreshButtons();
    storageContext().setBusyCursor(false);
    m_busy = false;
}

bool TCategoryManagement::eventFilter(QObject* watched, QEvent* event)
{
    // Return, Enter, a right press and losing focus all commit the name; the key and press are
    // swallowed.
    if (watched == m_renameBox) {
        switch (event->type()) {
        case QEvent::FocusOut:
            RenameFinished();
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                RenameFinished();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                RenameFinished();
                return true;
            }
            if (key == Qt::Key_Escape && isRenaming()) {
                // The name as it was.
                m_renameBox->setText(button(m_renamedButton)->text());
                RenameFinished();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Category buttons are recognised as push buttons of the panel carrying a "tag" property,
    // whose integer value is the button number; the rename box fails this test.
    if (watched->parent() == &m_parts.buttons && qobject_cast<QPushButton*>(watched) &&
        watched->property("tag").isValid()) {
        const int number = watched->property("tag").toInt();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            btnCategoryMouseDown(number, mouse->button(), mouse->globalPosition().toPoint(),
                                 event->type() == QEvent::MouseButtonDblClick);
            // Every press is consumed, so the buttons never produce their own clicks; only these
            // handlers act.
            return true;
        }
        case QEvent::MouseMove:
            btnCategoryMouseMove(number, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // Only the left button ends a drag, matching the left press that started it; other
            // releases are still swallowed.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                btnCategoryMouseUp(number);
            return true;
        default:
            return false;
        }
    }
    return false;
}

#pragma once

#include "workspace/CategoryDrag.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TCategoryButtons;
class TCategoryFileOperations;
class TCategoryLock;
class TCategoryStore;
class TColumnLocks;
class TColumns;
class TNavigation;
class TPageElements;
class TPageTabs;
class TScratchFiles;
class TUserSettings;
struct TRunState;

// Which items of the category menu are shown and usable now.
struct TCategoryMenuState
{
    bool editable = true;     // rename, delete, colour, moves: not in freeform mode
    bool moveUpShown = true;  // not for the very first category
    bool moveDownShown = true;  // not for the very last
    int checkedColor = 0;     // colour value 0..8
};
TCategoryMenuState categoryMenuState(int column, int category, int color, bool freeform);

// The category colours of the menu, tag 1..9: "&Red", and "Red" for object names.
QString categoryColorTitle(int tag);
QString categoryColorName(int tag);

// The colour of the in-place box while a category is renamed.
QColor renameBoxColor(int categoryColor, bool unnamed);

// Naming, colouring, emptying and moving categories: the category menu, the
// in-place rename on a button, dragging a button to another place, and the
// moves by menu and keys. A move exchanges the category files on disk, so the
// position of a category is always the name of its file.
class TCategoryManagement : public QObject
{
    Q_OBJECT

public:
    struct TParts
    {
        TRunState& state;
        TUserSettings& settings;
        TColumns& columns;
        TColumnLocks& columnLocks;
        TCategoryLock& categoryLock;
        TCategoryStore& store;
        TNavigation& navigation;
        TCategoryButtons& buttons;
        TPageTabs& tabs;
        TPageElements& elements;
        TScratchFiles& scratch;
    };
    struct THooks
    {
        std::function<void()> SaveCategory;
        std::function<void()> leaveSpecialModes;
        std::function<bool()> freeformOn;
    };

    TCategoryManagement(const QString& dataFolder, TParts parts, QWidget* window);
    ~TCategoryManagement() override;
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    // The file operations of the exchanges; the real ones when null.
    void setFileOperations(TCategoryFileOperations* operations) { m_operations = operations; }

    QMenu* menu() const { return m_menu; }
    QLineEdit* renameBox() const { return m_renameBox; }
    int menuButton() const { return m_menuButton; }
    bool isBusy() const { return m_busy; }
    bool isRenaming() const;

    // The category menu, opened on a button; its entries come from the command table.
    void openCategoryMenu(int button, const QPoint& globalPosition);
    TCategoryMenuState menuState() const;
    // Move up (-1) or down (+1) from the menu: the category of the menu's button.
    void moveMenuCategory(int direction);

    void renameCategory(int button);
    void mnuRenameCategoryClick();
    // Ends a running category rename; a name equal to the old one changes nothing.
    void RenameFinished();
    void mnuCategoryColorClick(int tag);
    void mnuDeleteCategoryClick();
    void clearCategoryButAsk();
    void mnuOpenFolderClick();

    // Ctrl+Alt+Up and Ctrl+Alt+Down: the selected category, or the rename ends.
    void moveSelectedCategoryUp();
    void moveSelectedCategoryDown();

    void btnCategoryMouseDown(int button, Qt::MouseButton mouse, const QPoint& globalPosition, bool doubleClick);
    void btnCategoryMouseMove(int button, const QPoint& globalPosition);
    void btnCategoryMouseUp(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    // One step towards the first (-1) or the last (+1) of the sixty categories,
    // for the category of the menu's button, or for the selected one by the
    // keys when menuButton is 0.
    void moveCategoryBy(int direction, int menuButton);
    void moveSelected(int direction);
    bool checkThenMove(int direction);
    bool moveCategory(int direction);
    bool neighbourWriteProtected(int index);
    QPushButton* button(int number) const;
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    QString m_dataFolder;
    TParts m_parts;
    THooks m_hooks;
    QWidget* m_window;
    TCategoryFileOperations* m_operations = nullptr;
    QMenu* m_menu = nullptr;
    int m_menuButton = 0;
    QLineEdit* m_renameBox = nullptr;
    int m_renamedButton = 0;
    bool m_busy = false;
    // Drag state, taken at the press.
    bool m_dragging = false;
    QPoint m_lastMouse;
    int m_startTop = 0;
    int m_selectedLeft = 0;
    std::array<int, CategoryDrag::kButtonCount> m_centres{};
};

// The box shown when a category cannot be moved because another instance holds a file it passes.
QString categoryWriteProtectedMessage(const QString& fileName);
QString emptyButtonHint();

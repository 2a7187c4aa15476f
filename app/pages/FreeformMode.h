#pragma once

#include "pages/FreeformGeometry.h"
#include "pages/FreeformPanel.h"

#include <QByteArray>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QKeyEvent;
class QTextDocument;
class QTextEdit;
class TFreeformShape;
class TPageElements;

// The freeform mode: every shown text field of the page on display gets a
// hatched frame the user moves and sizes with the mouse; fields can be
// inserted, split, deleted and their description lines switched on and off.
// "Ok" turns the page into a freeform page with the new arrangement; "Cancel"
// puts back the page exactly as it was, including the content of fields that
// were deleted or reused meanwhile: nothing is lost before "Ok".
class TFreeformMode : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        // Takes the category for editing; false keeps the mode off.
        std::function<bool()> lockActualCategory;
        // True while the category is marked as changed.
        std::function<bool()> categoryMarked;
        // Puts the page insert and delete buttons in the state the page tabs want.
        std::function<void()> restorePageButtons;
    };

    // window: the main window, whose size is frozen while the mode is on and
    // whose keys the mode takes while it is on (F5 starts it).
    TFreeformMode(TPageElements& elements, QWidget* window, QObject* parent = nullptr);
    ~TFreeformMode() override;

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    void setPageButtons(QWidget* insertPage, QWidget* deletePage);

    bool freeformModeOn() const { return m_on; }
    // The notebook page (from 1) the mode works on.
    int page() const { return m_page; }
    const TFreeformLayout* layout() const { return m_layout.get(); }
    TFreeformPanel* panel() const { return m_panel; }
    // The size and face of the panel's text, for the panel shown now and every
    // later one; 0 or an empty face leaves that part as it is.
    void setLabelPointSize(int pointSize);
    void setLabelFamily(const QString& family);
    TFreeformShape* shape(int number) const;

    void DisplayFreeformPanel();
    void HideFreeformPanel();
    void xpbFreeformOkayClick();
    void xpbFreeformCancelClick();
    // Ends the mode with Cancel; every command that saves, navigates or lays
    // out pages calls it first.
    void leaveSpecialModes();

    void imgFreeformInsertFieldClick();
    void imgFreeformSplitFieldClick();
    void imgFreeformDeleteFieldClick();
    void imgFreeformToggleDescriptionClick();

    int getNumberOfVisibleShapes() const;
    QTextEdit* getTextFieldByShapes(const QWidget* shape) const;


private:
    void applyLabelFont();

    int m_labelPointSize = 0;
    QString m_labelFamily;
    struct TElementState
    {
        QPalette fieldPalette;
        QString descriptionText;
        QPalette descriptionPalette;
        std::vector<std::pair<QByteArray, QVariant>> properties;
        // The field's content while the field is reused or deleted; back on Cancel.
        QPointer<QTextDocument> document;
    };

    void shapePressed(TFreeformShape* shape, QPoint local, QPoint global);
    void shapeMoved(TFreeformShape* shape, QPoint global);
    void shapeReleased(TFreeformShape* shape);
    void showField(int number);
    void showLayout();
    void updateButtons();
    void paintPens();
    void rememberPage();
    void restorePage();
    void forgetPage();
    // Empties field `number` for a new use, its content set aside until "Ok".
    void emptyForNewUse(int number);
    QTextEdit* fieldWidget(int number, bool create);

    TPageElements& m_elements;
    QWidget* m_window;
    THooks m_hooks;
    QPointer<QWidget> m_insertPage;
    QPointer<QWidget> m_deletePage;
    bool m_on = false;
    int m_page = 0;
    int m_existingFields = 0;
    std::unique_ptr<TFreeformLayout> m_layout;
    TFreeformPanel* m_panel = nullptr;
    std::array<TFreeformShape*, kMaxFreeformFields + 1> m_shapes{};
    QPoint m_lastMouse;
    std::map<int, TElementState> m_saved;
};

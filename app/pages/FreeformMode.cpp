/*
 * Runs the freeform editing mode over one notebook page. DisplayFreeformPanel copies the page's
 * field, description and title geometry into a TFreeformLayout and records each existing field's
 * palettes, properties and description text. It then disables the real widgets and puts a
 * TFreeformShape over each laid-out field. Mouse and panel-button handlers change only the layout,
 * and showField/showLayout copy the layout back onto the widgets. Fields emptied during the mode
 * have their documents moved aside into m_saved. Cancel puts those documents and the recorded
 * states back. Ok deletes the set-aside documents, writes relative positions into the page's
 * PageLayout slots and rebuilds the page as freeform.
 */
#include "pages/FreeformMode.h"

#include "AppMessages.h"
#include "PageDesignNames.h"
#include "StorageContext.h"
#include "pages/FreeformShape.h"
#include "pages/MakePageDesign.h"
#include "pages/PageDesignCommand.h"
#include "pages/PageElements.h"
#include "shell/CoordinatesLibrary.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QString notEmptyQuestion()
{
    return QStringLiteral("The field is not empty. Do you really want to delete it?");
}

QString noSpaceMessage()
{
    return QStringLiteral("It is not enough free space to insert a new field.\r\n"
                          "Please make new space and click the button again");
}

QString tooSmallMessage()
{
    return QStringLiteral("The field is to small to be split.\r\nPlease choose a bigger field.");
}

// Changes only the Base role, the background colour of an editable widget, and keeps the rest of
// the palette.
void setBase(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// Widgets of the page keep still while the mode rearranges them: no change
// notices, the category is taken for editing already.
class TQuietElements
{
public:
    // Saves the previous loading flag and restores it in the destructor, so nested instances, or
    // one made while loading was already on, leave the flag as they found it.
    explicit TQuietElements(TPageElements& elements) : m_elements(elements), m_was(elements.isLoading())
    {
        m_elements.setLoading(true);
    }
    ~TQuietElements() { m_elements.setLoading(m_was); }

private:
    TPageElements& m_elements;
    bool m_was;
};

}  // namespace

TFreeformMode::TFreeformMode(TPageElements& elements, QWidget* window, QObject* parent)
    : QObject(parent), m_elements(elements), m_window(window)
{
}

TFreeformMode::~TFreeformMode() = default;

void TFreeformMode::setPageButtons(QWidget* insertPage, QWidget* deletePage)
{
    m_insertPage = insertPage;
    m_deletePage = deletePage;
}

TFreeformShape* TFreeformMode::shape(int number) const
{
    // Shapes are numbered from 1, and slot 0 of m_shapes is never filled. A number outside
    // 1..kMaxFreeformFields yields nullptr.
    if (number < 1 || number > kMaxFreeformFields)
        return nullptr;
    return m_shapes[size_t(number)];
}

QTextEdit* TFreeformMode::fieldWidget(int number, bool create)
{
    if (create) {
        // When creating, the description line is made before the text field.
        m_elements.getDescriptionLineIfMissingCreate(m_page, number);
        return m_elements.getTextFieldIfMissingCreate(m_page, number);
    }
    return m_elements.textField(m_page, number);
}

void TFreeformMode::DisplayFreeformPanel()
{
    if (m_on)
        return;
    QStackedWidget* notebook = m_elements.notebook();
    // Notebook indexes start at 0 and page numbers at 1. The lock is asked only after the page is
    // known to exist, and a refusal leaves the mode off with nothing changed.
    const int page = notebook->currentIndex() + 1;
    QWidget* host = m_elements.page(page);
    if (page < 1 || !host)
        return;
    if (m_hooks.lockActualCategory && !m_hooks.lockActualCategory())
        return;
    m_on = true;
    m_page = page;
    // The window is frozen at its present size while frames are placed in its coordinates.
    // HideFreeformPanel lifts the freeze.
    m_window->setFixedSize(m_window->size());

    const TPageGrid grid(notebook->size());
    QList<TFreeformField> fields;
    // Fields are read in number order up to the first missing one. A missing description line, or
    // one with no height, gets the grid's rectangle above the field.
    for (int k = 1; k <= kMaxFreeformFields; ++k) {
        QTextEdit* field = m_elements.textField(page, k);
        if (!field)
            break;
        QLineEdit* description = m_elements.descriptionLine(page, k);
        TFreeformField f;
        f.shown = !field->isHidden();
        f.descriptionShown = description && !description->isHidden();
        f.field = field->geometry();
        f.description = description ? description->geometry() : grid.descriptionRectAbove(f.field);
        if (f.description.height() <= 0)
            f.description = grid.descriptionRectAbove(f.field);
        fields.append(f);
    }
    m_existingFields = int(fields.size());
    QLineEdit* title = m_elements.titleLine(page);
    m_layout = std::make_unique<TFreeformLayout>(grid, title ? title->geometry() : grid.titleRect(),
                                                 title && !title->isHidden(), fields);
    // Must follow setting m_page, since rememberPage reads the widgets of that page.
    rememberPage();

    m_panel = new TFreeformPanel(notebook);
    m_panel->placeOverPage(grid.contentWidth());
    applyLabelFont();
    connect(m_panel, &TFreeformPanel::okayClicked, this, &TFreeformMode::xpbFreeformOkayClick);
    connect(m_panel, &TFreeformPanel::cancelClicked, this, &TFreeformMode::xpbFreeformCancelClick);
    connect(m_panel, &TFreeformPanel::buttonClicked, this, [this](TFreeformPanel::TButton button) {
        switch (button) {
        case TFreeformPanel::TButton::Insert:
            imgFreeformInsertFieldClick();
            break;
        case TFreeformPanel::TButton::Split:
            imgFreeformSplitFieldClick();
            break;
        case TFreeformPanel::TButton::Delete:
            imgFreeformDeleteFieldClick();
            break;
        case TFreeformPanel::TButton::Toggle:
            imgFreeformToggleDescriptionClick();
            break;
        }
    });
    m_panel->show();
    m_panel->raise();

    // A shape exists for every possible number, even unused ones, so fields added later by insert
    // or split already have a hidden frame waiting.
    for (int k = 1; k <= kMaxFreeformFields; ++k) {
        auto* s = new TFreeformShape(k, host);
        s->hide();
        connect(s, &TFreeformShape::pressed, this, &TFreeformMode::shapePressed);
        connect(s, &TFreeformShape::moved, this, &TFreeformMode::shapeMoved);
        connect(s, &TFreeformShape::released, this, &TFreeformMode::shapeReleased);
        m_shapes[size_t(k)] = s;
    }
    // Only fields present on entry are disabled here. Fields created during the mode are disabled
    // by showField.
    for (int k = 1; k <= m_existingFields; ++k) {
        if (QTextEdit* field = m_elements.textField(page, k))
            field->setEnabled(false);
        if (QLineEdit* description = m_elements.descriptionLine(page, k))
            description->setEnabled(false);
    }
    if (title)
        title->setEnabled(false);
    showLayout();
    updateButtons();
    m_elements.tabs()->setEnabled(false);
    if (m_insertPage)
        m_insertPage->setEnabled(false);
    if (m_deletePage)
        m_deletePage->setEnabled(false);
    m_panel->setFocus();
}

void TFreeformMode::setLabelPointSize(int pointSize)
{
    m_labelPointSize = pointSize;
    applyLabelFont();
}

void TFreeformMode::setLabelFamily(const QString& family)
{
    m_labelFamily = family;
    applyLabelFont();
}

void TFreeformMode::applyLabelFont()
{
    if (!m_panel)
        return;
    QFont font = m_panel->label()->font();
    if (m_labelPointSize > 0)
        font.setPointSize(m_labelPointSize);
    if (!m_labelFamily.isEmpty())
        font.setFamily(m_labelFamily);
    m_panel->label()->setFont(font);
}

void TFreeformMode::HideFreeformPanel()
{
    if (!m_on)
        return;
    // The flag is cleared first so that a repeated call returns at once.
    m_on = false;
    // The panel may be what is delivering the click or key that ends the mode.
    m_panel->hide();
    // deleteLater rather than delete, because of the reason given above. Detaching the panel from
    // the notebook removes it from the page at once.
    m_panel->setParent(nullptr);
    m_panel->deleteLater();
    m_panel = nullptr;
    for (TFreeformShape*& s : m_shapes) {
        delete s;
        s = nullptr;
    }
    m_elements.tabs()->setEnabled(true);
    if (m_insertPage)
        m_insertPage->setEnabled(true);
    if (m_deletePage)
        m_deletePage->setEnabled(true);
    if (m_hooks.restorePageButtons)
        m_hooks.restorePageButtons();
    // Walks all numbers up to the first missing field, so fields created during the mode are
    // enabled as well.
    for (int k = 1; k <= kMaxFreeformFields; ++k) {
        QTextEdit* field = m_elements.textField(m_page, k);
        if (!field)
            break;
        field->setEnabled(true);
        if (QLineEdit* description = m_elements.descriptionLine(m_page, k))
            description->setEnabled(true);
    }
    if (QLineEdit* title = m_elements.titleLine(m_page))
        title->setEnabled(true);
    // Replaces the fixed size set on entry with a minimum size and no maximum.
    m_window->setMinimumSize(400, 345);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_layout.reset();
    // The page stays taken for editing: what the user did here is a change.
    if (m_hooks.categoryMarked && !m_hooks.categoryMarked() && m_hooks.lockActualCategory)
        m_hooks.lockActualCategory();
}

void TFreeformMode::xpbFreeformOkayClick()
{
    if (!m_on)
        return;
    // Page and notebook size are taken before HideFreeformPanel, which discards the layout.
    const int page = m_page;
    const QSize size = m_elements.notebook()->size();
    // From here on deleted and reused fields are really empty.
    forgetPage();
    HideFreeformPanel();
    TQuietElements quiet(m_elements);
    // The fields are renumbered into order by swapping widgets pairwise, before their geometry is
    // read into the slots below.
    TDesignCommandPage record = designCommandPage(m_elements, page);
    QList<TFieldSwap> swaps;
    bringAllTextFieldsInTheRightSequence(record, storageContext().talk(), swaps);
    for (const TFieldSwap& swap : swaps)
        switchFieldsAndDescriptionLines(m_elements, page, swap.first, swap.second);
    PageLayout& layout = m_elements.layout(page);
    for (int k = 1; k <= kMaxFreeformFields; ++k) {
        // A missing widget resets its slot. A hidden field is only marked unused and keeps its
        // stored place.
        FieldSlot& slot = layout.slots[size_t(k)];
        QTextEdit* field = m_elements.textField(page, k);
        if (!field) {
            slot = FieldSlot();
            continue;
        }
        QLineEdit* description = m_elements.descriptionLine(page, k);
        if (field->isHidden()) {
            slot.used = false;
            continue;
        }
        // A notebook without area (minimised window) keeps the stored place.
        const std::optional<QRect> relative = CoordinatesLibrary::toRelativeRect(field->geometry(), size, false);
        if (!relative)
            continue;
        const QRect r = *relative;
        slot.used = true;
        slot.left = r.x();
        slot.top = r.y();
        slot.width = r.width();
        slot.height = r.height();
        slot.descriptionShown = description && !description->isHidden();
        // A description switched off loses its text and falls back to black on white, so nothing
        // hidden is stored with the page.
        if (description && !slot.descriptionShown) {
            description->clear();
            QPalette palette = description->palette();
            palette.setColor(QPalette::Text, Qt::black);
            palette.setColor(QPalette::Base, Qt::white);
            description->setPalette(palette);
        }
    }
    layout.design = kPageDesignFreeform;
    makePageDesign(m_elements, page, size);
}

void TFreeformMode::xpbFreeformCancelClick()
{
    if (!m_on)
        return;
    const int page = m_page;
    HideFreeformPanel();
    TQuietElements quiet(m_elements);
    // Runs under TQuietElements, so putting back documents, palettes and text raises no change
    // notices before the design is rebuilt.
    restorePage();
    makePageDesign(m_elements, page, m_elements.notebook()->size());
}

void TFreeformMode::leaveSpecialModes()
{
    if (m_on)
        xpbFreeformCancelClick();
}

int TFreeformMode::getNumberOfVisibleShapes() const
{
    if (!m_on)
        return 0;
    int shown = 0;
    // Counts the shapes not hidden across all slots.
    for (const TFreeformShape* s : m_shapes)
        shown += (s && !s->isHidden()) ? 1 : 0;
    return shown;
}

QTextEdit* TFreeformMode::getTextFieldByShapes(const QWidget* shape) const
{
    QString name = shape ? shape->objectName() : QString();
    // Derives the field's object name from the shape's. For example, "MyShape3" on page 2 becomes
    // "page2rich3". Only direct children of the page widget are searched.
    name.replace(QStringLiteral("MyShape"), QStringLiteral("page%1rich").arg(m_page));
    QWidget* host = m_elements.page(m_page);
    QTextEdit* field = host ? host->findChild<QTextEdit*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    if (!field)
        AppMessages::reportUnexpectedFailure(QStringLiteral("Missing Textfield in getTextFieldByShapes"));
    return field;
}

// ---- Mouse ------------------------------------------------------------------------

void TFreeformMode::shapePressed(TFreeformShape* shape, QPoint local, QPoint global)
{
    if (!m_on || !getTextFieldByShapes(shape))
        return;
    // A zero result from the layout leaves selection, pens and buttons as they were.
    if (m_layout->press(shape->number(), local) == 0)
        return;
    shape->raise();
    // Stores the global position so each later move can be turned into a delta.
    m_lastMouse = global;
    paintPens();
    updateButtons();
}

void TFreeformMode::shapeMoved(TFreeformShape* shape, QPoint global)
{
    if (!m_on || !m_layout->dragging() || shape->number() != m_layout->selected())
        return;
    // For example, a last position of (100,50) and a new one of (104,47) drag the selected field
    // by (4,−3).
    const QPoint delta = global - m_lastMouse;
    m_lastMouse = global;
    m_layout->drag(delta.x(), delta.y());
    showField(shape->number());
}

void TFreeformMode::shapeReleased(TFreeformShape* shape)
{
    if (!m_on || !m_layout->dragging())
        return;
    m_layout->release();
    showField(shape->number());
    paintPens();
}

// ---- Buttons ----------------------------------------------------------------------

void TFreeformMode::imgFreeformInsertFieldClick()
{
    if (!m_on || !m_layout->insertActive())
        return;
    // The busy cursor covers only the layout's search for free space.
    storageContext().setBusyCursor(true);
    int number = 0;
    const TFreeformOutcome outcome = m_layout->insertField(number);
    storageContext().setBusyCursor(false);
    if (outcome == TFreeformOutcome::NoSpace) {
        storageContext().talk().showInformation(noSpaceMessage());
        return;
    }
    if (outcome != TFreeformOutcome::Done)
        return;
    TQuietElements quiet(m_elements);
    // Emptying comes before fieldWidget, so a reused number with an existing widget has its
    // content set aside. A number without a widget is created fresh.
    emptyForNewUse(number);
    if (QTextEdit* field = fieldWidget(number, true)) {
        setBase(field, Qt::white);
        if (QLineEdit* description = m_elements.descriptionLine(m_page, number))
            setBase(description, Qt::white);
    }
    showLayout();
    paintPens();
    updateButtons();
    m_panel->setFocus();
}

void TFreeformMode::imgFreeformSplitFieldClick()
{
    if (!m_on || !m_layout->splitActive())
        return;
    // The source number is read before splitting, because it is needed to copy the source's
    // colours once the split is done.
    const int split = m_layout->selected();
    int number = 0;
    const TFreeformOutcome outcome = m_layout->splitSelected(number);
    if (outcome == TFreeformOutcome::TooSmall) {
        storageContext().talk().showInformation(tooSmallMessage());
        return;
    }
    if (outcome != TFreeformOutcome::Done)
        return;
    TQuietElements quiet(m_elements);
    emptyForNewUse(number);
    QTextEdit* source = m_elements.textField(m_page, split);
    QLineEdit* sourceDescription = m_elements.descriptionLine(m_page, split);
    if (QTextEdit* field = fieldWidget(number, true)) {
        // The new field takes the source field's background. Its description takes the source
        // description's background only when the layout shows it.
        if (source)
            setBase(field, source->palette().color(QPalette::Base));
        QLineEdit* description = m_elements.descriptionLine(m_page, number);
        if (description && sourceDescription && m_layout->field(number).descriptionShown)
            setBase(description, sourceDescription->palette().color(QPalette::Base));
    }
    showLayout();
    paintPens();
    updateButtons();
    m_panel->setFocus();
}

void TFreeformMode::imgFreeformDeleteFieldClick()
{
    if (!m_on || !m_layout->deleteActive())
        return;
    const int number = m_layout->selected();
    // The question is asked only when the field or its description holds something. Answering no
    // leaves the layout untouched.
    if (!m_elements.checkIfTextFieldAndDescriptionLineAreEmpty(m_page, number)
        && !storageContext().talk().askYesNo(notEmptyQuestion()))
        return;
    int deleted = 0;
    if (m_layout->deleteSelected(deleted) != TFreeformOutcome::Done)
        return;
    TQuietElements quiet(m_elements);
    // Empty as the user sees it; the content waits aside until "Ok".
    emptyForNewUse(deleted);
    if (QTextEdit* field = m_elements.textField(m_page, deleted))
        setBase(field, Qt::white);
    if (QLineEdit* description = m_elements.descriptionLine(m_page, deleted))
        setBase(description, Qt::white);
    showLayout();
    paintPens();
    updateButtons();
}

void TFreeformMode::imgFreeformToggleDescriptionClick()
{
    if (!m_on || !m_layout->toggleActive())
        return;
    const int number = m_layout->selected();
    m_layout->toggleDescription();
    // A description just switched on takes the field's background.
    if (m_layout->field(number).descriptionShown) {
        QTextEdit* field = m_elements.textField(m_page, number);
        QLineEdit* description = m_elements.descriptionLine(m_page, number);
        if (field && description)
            setBase(description, field->palette().color(QPalette::Base));
    }
    showField(number);
}

// ---- Widgets from the arrangement -------------------------------------------------

void TFreeformMode::showField(int number)
{
    const TFreeformField& f = m_layout->field(number);
    QTextEdit* field = m_elements.textField(m_page, number);
    QLineEdit* description = m_elements.descriptionLine(m_page, number);
    TFreeformShape* s = shape(number);
    if (!field || !s)
        return;
    // Fields stay disabled throughout the mode. A field the layout no longer shows is hidden
    // together with its description and frame.
    field->setEnabled(false);
    if (!f.shown) {
        field->hide();
        if (description)
            description->hide();
        s->hide();
        return;
    }
    field->setGeometry(f.field);
    field->show();
    if (description) {
        description->setEnabled(false);
        description->setGeometry(f.description);
        description->setVisible(f.descriptionShown);
    }
    s->setGeometry(f.shape);
    s->show();
    s->raise();
}

void TFreeformMode::showLayout()
{
    for (int k = 1; k <= m_layout->fieldCount(); ++k)
        showField(k);
    // The selected frame is raised last so that it sits above any overlap.
    if (TFreeformShape* selected = shape(m_layout->selected()))
        selected->raise();
}

void TFreeformMode::paintPens()
{
    for (int k = 1; k <= kMaxFreeformFields; ++k) {
        TFreeformShape* s = m_shapes[size_t(k)];
        if (!s)
            continue;
        TFreeformShape::TPen pen = TFreeformShape::TPen::Black;
        if (k == m_layout->selected())
            pen = m_layout->dragging() ? TFreeformShape::TPen::Red : TFreeformShape::TPen::Blue;
        s->setPen(pen);
    }
}

void TFreeformMode::updateButtons()
{
    m_panel->setActive(TFreeformPanel::TButton::Insert, m_layout->insertActive());
    m_panel->setActive(TFreeformPanel::TButton::Split, m_layout->splitActive());
    m_panel->setActive(TFreeformPanel::TButton::Delete, m_layout->deleteActive());
    m_panel->setActive(TFreeformPanel::TButton::Toggle, m_layout->toggleActive());
}

// ---- What Cancel puts back --------------------------------------------------------

void TFreeformMode::rememberPage()
{
    m_saved.clear();
    // Only fields that existed on entry are recorded. Fields created in the mode have no entry, so
    // Cancel does not restore them.
    for (int k = 1; k <= m_existingFields; ++k) {
        QTextEdit* field = m_elements.textField(m_page, k);
        if (!field)
            break;
        TElementState state;
        state.fieldPalette = field->palette();
        if (QLineEdit* description = m_elements.descriptionLine(m_page, k)) {
            state.descriptionText = description->text();
            state.descriptionPalette = description->palette();
        }
        for (const QByteArray& name : field->dynamicPropertyNames())
            state.properties.emplace_back(name, field->property(name.constData()));
        m_saved[k] = std::move(state);
    }
}

void TFreeformMode::emptyForNewUse(int number)
{
    QTextEdit* field = m_elements.textField(m_page, number);
    if (!field)
        return;
    auto saved = m_saved.find(number);
    // Only the first emptying of a field moves its document. A later reuse of the same number
    // keeps the content recorded on entry, and a field without an entry is only cleared.
    if (saved != m_saved.end() && !saved->second.document) {
        // The document moves aside whole: text, pictures and the bytes it was read from.
        QTextDocument* content = field->document();
        // Reparenting to the mode keeps the document alive after the field takes the fresh one.
        // The fresh document is owned by the field and keeps the old default font.
        content->setParent(this);
        saved->second.document = content;
        auto* fresh = new QTextDocument(field);
        fresh->setDefaultFont(content->defaultFont());
        field->setDocument(fresh);
    }
    m_elements.clearTextField(field);
    if (QLineEdit* description = m_elements.descriptionLine(m_page, number))
        description->clear();
}

void TFreeformMode::restorePage()
{
    for (auto& [k, state] : m_saved) {
        QTextEdit* field = m_elements.textField(m_page, k);
        if (!field)
            continue;
        if (state.document) {
            // The editor deletes the empty stand-in, which it owns.
            field->setDocument(state.document);
            // The document is given back to the field, so it no longer depends on the mode for its
            // lifetime.
            state.document->setParent(field);
        }
        // Palettes and dynamic properties go back as recorded, and the description text is
        // restored too.
        field->setPalette(state.fieldPalette);
        for (const auto& [name, value] : state.properties)
            field->setProperty(name.constData(), value);
        if (QLineEdit* description = m_elements.descriptionLine(m_page, k)) {
            description->setText(state.descriptionText);
            description->setPalette(state.descriptionPalette);
        }
    }
    m_saved.clear();
}

void TFreeformMode::forgetPage()
{
    // Ok discards the set-aside documents. The QPointer's data() is null for an entry never
    // emptied, and deleting null does nothing.
    for (auto& [k, state] : m_saved)
        delete state.document.data();
    m_saved.clear();
}

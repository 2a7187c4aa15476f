/*
 * Finds and creates the controls of the notebook pages. These are page widgets in a
 * QStackedWidget, a title line per page, and numbered description lines and rich text fields, all
 * identified only by object name. Lookups use a per-page index that is built lazily and dropped
 * whenever a tracked control is renamed, so renaming controls renumbers them. The IfMissingCreate
 * getters make hidden, styled controls and wire them to the index, validator, event filter and
 * change handling. Tabs map to notebook pages through m_pageOrder. m_loading keeps change handling
 * quiet during bulk work.
 */
#include "pages/PageElements.h"

#include "AppMessages.h"
#include "pages/FieldContent.h"
#include "pages/LineTextLimits.h"
#include "pages/PageDesigns.h"

#include <QEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

namespace {

// These names are the only link between a control and its page and number; pageIndex and the
// number parsers below depend on them. For example, page 3, field 12 gives page3rich12 and
// page3de12, and its title is page3Title.
QString pageName(int page)
{
    return QStringLiteral("Page%1").arg(page);
}

QString titleName(int page)
{
    return QStringLiteral("page%1Title").arg(page);
}

QString descriptionName(int page, int field)
{
    return QStringLiteral("page%1de%2").arg(page).arg(field);
}

QString fieldName(int page, int field)
{
    return QStringLiteral("page%1rich%2").arg(page).arg(field);
}

// Lines are styled again whenever they are emptied: what is already so is
// left alone, since each setter updates and lays out the line again.
void styleLineEdit(QLineEdit* edit, const QString& family, bool bold)
{
    if (edit->alignment() != Qt::AlignHCenter)
        edit->setAlignment(Qt::AlignHCenter);
    if (edit->hasFrame())
        edit->setFrame(false);
    edit->setAutoFillBackground(true);
    QFont font = edit->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setBold(bold);
    // Setting the font lays the line out again, so it is set only when no font was set explicitly
    // yet or when the wanted one differs.
    if (!edit->testAttribute(Qt::WA_SetFont) || font != edit->font())
        edit->setFont(font);
    setPaletteColors(edit, {{QPalette::Base, Qt::white}, {QPalette::Text, Qt::black}});
}

bool documentHasObject(const QTextDocument* document)
{
    // An image fragment makes a field count as filled even when it holds no text.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}

}  // namespace

void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors)
{
    QPalette palette = widget->palette();
    // set stays true only if every role already has exactly this colour in all three groups. The
    // palette is assigned only when something differs.
    bool set = true;
    for (const auto& [role, color] : colors) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            set = set && palette.isBrushSet(group, role) && palette.brush(group, role) == QBrush(color);
        palette.setColor(role, color);
    }
    if (!set)
        widget->setPalette(palette);
}

TPageElements::TPageElements(QStackedWidget* notebook, QTabBar* tabs, QObject* parent)
    : QObject(parent), m_notebook(notebook), m_tabs(tabs)
{
    resetPageOrder();
}

QString TPageElements::fontFamily() const
{
    return m_fontFamily;
}

void TPageElements::createPage(int page)
{
    if (page < 1 || page > kMaxPagesPerCategory)
        return;
    // Pages are appended up to the requested number, each named after its position. The current
    // page is restored after each add, so creating pages does not change what is shown.
    while (m_notebook->count() < page) {
        auto* widget = new QWidget();
        widget->setObjectName(pageName(m_notebook->count() + 1));
        const int current = m_notebook->currentIndex();
        m_notebook->addWidget(widget);
        if (current >= 0)
            m_notebook->setCurrentIndex(current);
    }
    // The created page count only ever grows.
    m_createdPageCount = qMax(m_createdPageCount, page);
}

QWidget* TPageElements::page(int page) const
{
    if (page < 1 || page > m_notebook->count())
        return nullptr;
    return m_notebook->widget(page - 1);
}

const TPageElements::TPageIndex& TPageElements::pageIndex(int p) const
{
    // This is indexed by page number with no bounds check, so callers first check page(p). A built
    // index is returned as is; otherwise it is cleared and rebuilt from the page's children.
    TPageIndex& index = m_pageIndex[size_t(p)];
    if (index.built)
        return index;
    index = TPageIndex();
    index.built = true;
    // The prefix is lower case, so it matches title, description and field names alike.
    const QString prefix = pageName(p).toLower();
    const QString title = titleName(p);
    // The first child of a name counts, as a search by name would find it.
    for (QObject* child : page(p)->children()) {
        const QString name = child->objectName();
        if (!name.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(name).mid(prefix.size());
        if (auto* line = qobject_cast<QLineEdit*>(child)) {
            if (name == title) {
                // When two titles share the name, the first one wins.
                if (!index.title)
                    index.title = line;
            } else if (rest.startsWith(u"de")) {
                bool ok = false;
                const int f = rest.mid(2).toInt(&ok);
                // Comparing the whole name rejects numbers that toInt accepts but the name pattern
                // does not, such as page1de012 or page1de+3.
                if (ok && f >= 1 && f <= kMaxFieldsPerPage && name == descriptionName(p, f) &&
                    !index.descriptions[size_t(f)])
                    index.descriptions[size_t(f)] = line;
            }
        } else if (auto* field = qobject_cast<QTextEdit*>(child); field && rest.startsWith(u"rich")) {
            bool ok = false;
            const int f = rest.mid(4).toInt(&ok);
            if (ok && f >= 1 && f <= kMaxFieldsPerPage && name == fieldName(p, f) && !index.fields[size_t(f)])
                index.fields[size_t(f)] = field;
        }
    }
    return index;
}

void TPageElements::followName(QWidget* element, int p)
{
    // Any rename of a tracked control drops the whole index of its page, and the next lookup
    // rebuilds it.
    connect(element, &QObject::objectNameChanged, this, [this, p]() { m_pageIndex[size_t(p)].built = false; });
}

QLineEdit* TPageElements::titleLine(int p) const
{
    if (!page(p))
        return nullptr;
    return pageIndex(p).title;
}

QLineEdit* TPageElements::descriptionLine(int p, int f) const
{
    if (!page(p) || f < 1 || f > kMaxFieldsPerPage)
        return nullptr;
    return pageIndex(p).descriptions[size_t(f)];
}

QTextEdit* TPageElements::textField(int p, int f) const
{
    if (!page(p) || f < 1 || f > kMaxFieldsPerPage)
        return nullptr;
    return pageIndex(p).fields[size_t(f)];
}

QLineEdit* TPageElements::getTitleLineOfPageIfMissingCreate(int p)
{
    if (QLineEdit* existing = titleLine(p))
        return existing;
    createPage(p);
    QWidget* host = page(p);
    // host is null only for a page outside 1..kMaxPagesPerCategory, which createPage ignores.
    if (!host) {
        AppMessages::showError(QStringLiteral("Fatal Error! Could not create Title for Page %1").arg(p));
        return nullptr;
    }
    auto* edit = new QLineEdit(host);
    edit->setObjectName(titleName(p));
    // A built index gets the new control at once; an unbuilt one finds it by name on the next
    // build.
    if (m_pageIndex[size_t(p)].built)
        m_pageIndex[size_t(p)].title = edit;
    followName(edit, p);
    // New controls stay hidden until makePageDesign places and shows them.
    edit->hide();
    styleLineEdit(edit, fontFamily(), true);
    LineTextLimits::applyTo(edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &TPageElements::elementChanged);
    Q_EMIT elementCreated(edit);
    return edit;
}

QLineEdit* TPageElements::getDescriptionLineIfMissingCreate(int p, int f)
{
    if (QLineEdit* existing = descriptionLine(p, f))
        return existing;
    createPage(p);
    QWidget* host = page(p);
    // An out-of-range field number is refused after createPage has already made the host page.
    if (!host || f < 1 || f > kMaxFieldsPerPage) {
        AppMessages::showError(QStringLiteral("Fatal Error! Could not create Description for Page %1, Descriptionnr: %2")
                                   .arg(p)
                                   .arg(f));
        return nullptr;
    }
    auto* edit = new QLineEdit(host);
    edit->setObjectName(descriptionName(p, f));
    if (m_pageIndex[size_t(p)].built)
        m_pageIndex[size_t(p)].descriptions[size_t(f)] = edit;
    followName(edit, p);
    edit->hide();
    // The placeholder geometry holds until a layout places the line.
    edit->setGeometry(10, 10, 1, 1);
    styleLineEdit(edit, fontFamily(), false);
    LineTextLimits::applyTo(edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &TPageElements::elementChanged);
    Q_EMIT elementCreated(edit);
    return edit;
}

QTextEdit* TPageElements::getTextFieldIfMissingCreate(int p, int f)
{
    if (QTextEdit* existing = textField(p, f))
        return existing;
    createPage(p);
    QWidget* host = page(p);
    if (!host || f < 1 || f > kMaxFieldsPerPage) {
        AppMessages::showError(
            QStringLiteral("Fatal Error! Could not create Field for Page %1, Feldnr: %2").arg(p).arg(f));
        return nullptr;
    }
    auto* edit = new QTextEdit(host);
    edit->setObjectName(fieldName(p, f));
    if (m_pageIndex[size_t(p)].built)
        m_pageIndex[size_t(p)].fields[size_t(f)] = edit;
    followName(edit, p);
    edit->hide();
    edit->setGeometry(10, 10, 1, 1);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setAcceptRichText(true);
    edit->setTabChangesFocus(false);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wrapping follows m_wordWrap as it is when the field is created.
    edit->setLineWrapMode(m_wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (!fontFamily().isEmpty()) {
        QFont font = edit->font();
        font.setFamily(fontFamily());
        edit->document()->setDefaultFont(font);
    }
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    edit->setPalette(palette);
    edit->installEventFilter(this);
    connect(edit, &QTextEdit::textChanged, this, &TPageElements::elementChanged);
    Q_EMIT elementCreated(edit);
    return edit;
}

TElementKind TPageElements::getTypeOfFolivoElement(const QWidget* element)
{
    if (!element)
        return TElementKind::Unknown;
    if (qobject_cast<const QTextEdit*>(element))
        return TElementKind::TextField;
    // Any widget that is not a QTextEdit is a title if its name contains "Title", and a
    // description line otherwise.
    return element->objectName().contains(QLatin1String("Title")) ? TElementKind::TitleLine
                                                                   : TElementKind::DescriptionLine;
}

int TPageElements::getPageNumberOfFolivoElement(const QWidget* element)
{
    if (!element)
        return -1;
    const QString name = element->objectName();
    // Page digits start after the four-letter "page" or "Page", one or two of them. For example,
    // page12rich3 gives 12 and page3de4 gives 3. Anything else gives -1.
    if (name.size() < 5 || !name[4].isDigit())
        return -1;
    if (name.size() > 5 && name[5].isDigit())
        return name.mid(4, 2).toInt();
    return name.mid(4, 1).toInt();
}

int TPageElements::getNumberOfFolivoElement(const QWidget* element)
{
    if (!element)
        return -1;
    // A title counts as number 1, so it maps to field 1 and description 1.
    if (getTypeOfFolivoElement(element) == TElementKind::TitleLine)
        return 1;
    const QString name = element->objectName();
    if (name.isEmpty() || !name.back().isDigit()) {
        AppMessages::showError(QStringLiteral("FATAL ERROR! getNumberOfFolivoElement"));
        return -1;
    }
    int digits = 1;
    // Up to three trailing digits are read. For example, page2rich15 gives 15 and page1rich100
    // gives 100.
    while (digits < 3 && name.size() > digits && name[name.size() - digits - 1].isDigit())
        ++digits;
    return name.right(digits).toInt();
}

int TPageElements::pageCount() const
{
    // The page count is the tab count; the notebook may hold more created pages.
    return m_tabs->count();
}

void TPageElements::setPageCount(int count)
{
    // The count is clamped to 1..kMaxPagesPerCategory. Signals are blocked, so adding and removing
    // tabs sends no tab bar notifications. New tabs get the "-" placeholder caption.
    count = qBound(1, count, kMaxPagesPerCategory);
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() < count)
        m_tabs->addTab(QStringLiteral("-"));
    while (m_tabs->count() > count)
        m_tabs->removeTab(m_tabs->count() - 1);
}

void TPageElements::resetPageOrder()
{
    // Tab i shows notebook page i again, counting from 0.
    for (int i = 0; i < kMaxPagesPerCategory; ++i)
        m_pageOrder[size_t(i)] = i;
}

void TPageElements::swapPages(int a, int b)
{
    if (a < 0 || b < 0 || a >= kMaxPagesPerCategory || b >= kMaxPagesPerCategory || a == b)
        return;
    // Only the order entries swap, and the page widgets stay put. Captions swap only when both
    // tabs exist, so captions follow their pages.
    std::swap(m_pageOrder[size_t(a)], m_pageOrder[size_t(b)]);
    if (a < m_tabs->count() && b < m_tabs->count()) {
        const QSignalBlocker blocker(m_tabs);
        const QString caption = m_tabs->tabText(a);
        m_tabs->setTabText(a, m_tabs->tabText(b));
        m_tabs->setTabText(b, caption);
    }
}

void TPageElements::movePageOrder(int from, int to)
{
    if (from < 0 || to < 0 || from >= kMaxPagesPerCategory || to >= kMaxPagesPerCategory || from == to)
        return;
    // This moves one entry and shifts the others. For example, order [0,1,2,3] moved from 0 to 2
    // becomes [1,2,0,3].
    const int page = m_pageOrder[size_t(from)];
    const int step = to > from ? 1 : -1;
    for (int tab = from; tab != to; tab += step)
        m_pageOrder[size_t(tab)] = m_pageOrder[size_t(tab + step)];
    m_pageOrder[size_t(to)] = page;
}

int TPageElements::notebookToTab(int v) const
{
    // The search runs from the last tab, and 0 is returned when no tab holds notebook page v.
    for (int i = kMaxPagesPerCategory - 1; i >= 0; --i) {
        if (m_pageOrder[size_t(i)] == v)
            return i;
    }
    return 0;
}

bool TPageElements::checkIfTextFieldIsEmpty(const QTextEdit* field)
{
    if (!field)
        return true;
    // Text of only whitespace counts as empty, while any embedded image counts as content.
    return field->document()->toPlainText().trimmed().isEmpty() && !documentHasObject(field->document());
}

bool TPageElements::checkIfTextFieldAndDescriptionLineAreEmpty(int p, int f) const
{
    const QLineEdit* description = descriptionLine(p, f);
    // A missing or hidden description counts as empty whatever its text.
    const bool descriptionEmpty =
        !description || description->isHidden() || description->text().trimmed().isEmpty();
    return checkIfTextFieldIsEmpty(textField(p, f)) && descriptionEmpty;
}

bool TPageElements::checkIfPageIsEmpty(int p, const QString& tabCaption) const
{
    const QLineEdit* title = titleLine(p);
    if (title && !title->isHidden() && !title->text().trimmed().isEmpty())
        return false;
    // "-" is the placeholder caption that setPageCount and clearPage give, so it counts as no
    // caption.
    if (!tabCaption.trimmed().isEmpty() && tabCaption != QLatin1String("-"))
        return false;
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        if (!textField(p, f))
            break;
        if (!checkIfTextFieldAndDescriptionLineAreEmpty(p, f))
            return false;
    }
    return true;
}

bool TPageElements::checkIfWholeCategoryIsEmpty(const QString& categoryName) const
{
    if (!categoryName.trimmed().isEmpty())
        return false;
    for (int tab = 0; tab < pageCount(); ++tab) {
        // pageOfTab counts from 0, while page numbers start at 1.
        if (!checkIfPageIsEmpty(pageOfTab(tab) + 1, m_tabs->tabText(tab)))
            return false;
    }
    return true;
}

void TPageElements::clearTextField(QTextEdit* field)
{
    if (!field)
        return;
    // Emptying a document costs about as much as filling it: one emptied
    // before and untouched since keeps its content.
    if (!FieldContent::isClearedAndUntouched(field)) {
        FieldContent::clear(field);
        field->setAlignment(Qt::AlignLeft);
        field->document()->setModified(false);
    }
    setPaletteColors(field, {{QPalette::Base, Qt::white}});
    // Resetting the char format keeps the next typed text from taking the formatting of the
    // cleared content.
    field->setCurrentCharFormat(QTextCharFormat());
}

void TPageElements::clearLine(QLineEdit* line, bool bold)
{
    if (!line)
        return;
    // The line is cleared only when it has text, so an already empty line sends no textChanged.
    if (!line->text().isEmpty())
        line->clear();
    styleLineEdit(line, fontFamily(), bold);
}

void TPageElements::clearCategoryFields()
{
    for (int p = 1; p <= m_notebook->count(); ++p) {
        for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
            QTextEdit* field = textField(p, f);
            // Fields of a page are visited only up to the first missing number.
            if (!field)
                break;
            clearTextField(field);
        }
    }
}

void TPageElements::clearCategoryTitlesAndDescriptions()
{
    for (int p = 1; p <= m_notebook->count(); ++p) {
        clearTitleLine(titleLine(p));
        // Description lines are passed for every number up to the maximum, without stopping at a
        // gap.
        for (int f = 1; f <= kMaxFieldsPerPage; ++f)
            clearDescriptionLine(descriptionLine(p, f));
    }
}

void TPageElements::clearPage(int tab)
{
    if (tab < 0 || tab >= m_tabs->count())
        return;
    m_tabs->setTabText(tab, QStringLiteral("-"));
    const int p = pageOfTab(tab) + 1;
    clearTitleLine(titleLine(p));
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QLineEdit* description = descriptionLine(p, f);
        QTextEdit* field = textField(p, f);
        // The page's numbers end where neither a description nor a field exists.
        if (!description && !field)
            break;
        clearDescriptionLine(description);
        clearTextField(field);
    }
}

void TPageElements::ClearWholeCategory()
{
    // The previous loading state is put back, not simply false, so this also works when called
    // during a load.
    const bool wasLoading = m_loading;
    m_loading = true;
    clearCategoryFields();
    clearCategoryTitlesAndDescriptions();
    m_loading = wasLoading;
    // A cleared category is left with two tabs, both with empty captions.
    setCategoryTabs({QString(), QString()});
}

void TPageElements::setCategoryTabs(const QStringList& captions)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    // Straight to the new number of tabs: every tab taken away or added lays out the tab bar.
    setPageCount(int(captions.size()));
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        // Tabs beyond the given captions get empty text, and a caption is set only when it
        // differs.
        const QString caption = tab < captions.size() ? captions[tab] : QString();
        if (m_tabs->tabText(tab) != caption)
            m_tabs->setTabText(tab, caption);
    }
    // A new set of tabs starts again with tab i showing page i.
    resetPageOrder();
    m_tabs->setCurrentIndex(0);
    if (m_notebook->count() > 0)
        m_notebook->setCurrentIndex(0);
    m_loading = wasLoading;
}

void TPageElements::makeAllFollowingPageElementsInvisible(int p, int firstField)
{
    for (int f = qMax(1, firstField); f <= kMaxFieldsPerPage; ++f) {
        if (QTextEdit* field = textField(p, f))
            field->hide();
        if (QLineEdit* description = descriptionLine(p, f))
            description->hide();
        // Slot flags are changed only for valid page numbers. Freeform and unknown layouts stop at
        // the first unused slot, so these fields stay hidden when the page is laid out again.
        if (p >= 1 && p <= kMaxPagesPerCategory) {
            layout(p).slots[size_t(f)].descriptionShown = false;
            layout(p).slots[size_t(f)].used = false;
        }
    }
}

QWidget* TPageElements::firstElementOfShownPage()
{
    // With no current tab (-1), tab 0 is used.
    return getFirstElementOfPage(pageOfTab(qMax(0, tabs()->currentIndex())) + 1);
}

QTextEdit* TPageElements::firstVisibleFieldOfShownPage() const
{
    QTextEdit* field = textField(pageOfTab(qMax(0, tabs()->currentIndex())) + 1, 1);
    return field && field->isVisible() ? field : nullptr;
}

QWidget* TPageElements::getFirstElementOfPage(int p)
{
    QLineEdit* title = titleLine(p);
    if (title && !title->isHidden())
        return title;
    return getFirstBodyElementOfPage(p);
}

QWidget* TPageElements::getFirstBodyElementOfPage(int p)
{
    QLineEdit* description = descriptionLine(p, 1);
    if (description && !description->isHidden())
        return description;
    // Field 1 is created when missing, so any valid page yields a control.
    return getTextFieldIfMissingCreate(p, 1);
}

QTextEdit* TPageElements::getLastVisibleTextField(int p) const
{
    QTextEdit* last = nullptr;
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = textField(p, f);
        if (!field)
            break;
        if (!field->isHidden())
            last = field;
    }
    return last;
}

QWidget* TPageElements::getNextElementAfterTextField(QTextEdit* field) const
{
    const int p = getPageNumberOfFolivoElement(field);
    const int f = getNumberOfFolivoElement(field);
    // The last visible field, or a control whose name gives no page or number, has no next
    // element.
    if (p < 1 || f < 1 || field == getLastVisibleTextField(p))
        return nullptr;
    // The next field's shown description comes first, then the next field itself.
    if (QLineEdit* description = descriptionLine(p, f + 1); description && !description->isHidden())
        return description;
    if (QTextEdit* next = textField(p, f + 1); next && !next->isHidden())
        return next;
    return nullptr;
}

QWidget* TPageElements::getNextElementInReadingOrder(QWidget* element)
{
    const int p = getPageNumberOfFolivoElement(element);
    switch (getTypeOfFolivoElement(element)) {
    case TElementKind::TitleLine:
        return getFirstBodyElementOfPage(p);
    case TElementKind::DescriptionLine:
        // A description line leads to the field with the same number, which is created when
        // missing.
        return getTextFieldIfMissingCreate(p, getNumberOfFolivoElement(element));
    case TElementKind::TextField:
        return getNextElementAfterTextField(static_cast<QTextEdit*>(element));
    case TElementKind::Unknown:
        break;
    }
    return nullptr;
}

bool TPageElements::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only the last focused control of either kind is kept, and the other is cleared. The
        // event is not consumed.
        if (auto* field = qobject_cast<QTextEdit*>(watched)) {
            m_activeTextField = field;
            m_activeLineEdit = nullptr;
        } else if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            m_activeLineEdit = line;
            m_activeTextField = nullptr;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TPageElements::elementChanged()
{
    // Changes made while loading are not reported.
    if (m_loading)
        return;
    QObject* element = sender();
    // Exceptions from the handler or the limit check are caught here, so they never reach Qt's
    // signal dispatch.
    try {
        if (m_changeHandler)
            m_changeHandler(qobject_cast<QWidget*>(element));
        checkTextLimit(element);
    } catch (...) {
        // The typed text stays; the failure is told once per run.
        if (!m_changeFailureReported) {
            m_changeFailureReported = true;
            AppMessages::reportUnexpectedFailure(QStringLiteral("ctlOnChangeSaveTest"));
        }
    }
}

void TPageElements::checkTextLimit(QObject* element)
{
    const auto* line = qobject_cast<const QLineEdit*>(element);
    // Only line edits are checked. A line at its maximum length, 252 when applyTo set it, shows
    // the notice on every change while it stays full.
    if (line && line->maxLength() > 0 && line->text().size() >= line->maxLength())
        AppMessages::showError(LineTextLimits::textFieldFullText());
}

QLineEdit* TPageElements::getDescriptionByTextFieldIfMissingCreate(QWidget* element)
{
    const int p = getPageNumberOfFolivoElement(element);
    const int f = getNumberOfFolivoElement(element);
    if (p < 1 || f < 1)
        return nullptr;
    QLineEdit* description = getDescriptionLineIfMissingCreate(p, f);
    // This gives null when the element is itself that description. For example, page2de3 maps to
    // page 2, number 3, which is the same control.
    return static_cast<QWidget*>(description) == element ? nullptr : description;
}

QTextEdit* TPageElements::getTextFieldByDescriptionOrTitleIfMissingCreate(QWidget* element)
{
    const int p = getPageNumberOfFolivoElement(element);
    const int f = getNumberOfFolivoElement(element);  // a title line maps to field 1
    if (p < 1 || f < 1)
        return nullptr;
    QTextEdit* field = getTextFieldIfMissingCreate(p, f);
    return static_cast<QWidget*>(field) == element ? nullptr : field;
}

QLineEdit* TPageElements::getTitleOfFolivoElementIfMissingCreate(QWidget* element)
{
    const int p = getPageNumberOfFolivoElement(element);
    if (p < 1)
        return nullptr;
    QLineEdit* title = getTitleLineOfPageIfMissingCreate(p);
    return static_cast<QWidget*>(title) == element ? nullptr : title;
}

void TPageElements::placeDescriptionLineAboveField(QTextEdit* field, const TPageGrid& grid)
{
    if (QLineEdit* description = getDescriptionByTextFieldIfMissingCreate(field)) {
        // The line is shown only when it exists or can be created; its position comes from the
        // field's current geometry.
        description->setGeometry(grid.descriptionRectAbove(field->geometry()));
        description->show();
    }
}

void TPageElements::hideDescriptionLineOfField(QTextEdit* field)
{
    if (QLineEdit* description = getDescriptionByTextFieldIfMissingCreate(field))
        description->hide();
}

void TPageElements::copyDescriptionLineToTitleLineInSpecialCases(int p, QTextEdit* field)
{
    QLineEdit* description = field ? descriptionLine(p, getNumberOfFolivoElement(field)) : nullptr;
    QLineEdit* title = titleLine(p);
    // The copy happens only if the description has text and the title is shown and still empty, so
    // typed titles are never overwritten.
    if (description && title && !description->text().trimmed().isEmpty() && !title->isHidden() &&
        title->text().trimmed().isEmpty())
        title->setText(description->text());
}

bool TPageElements::checkIfFieldsEmptyOnPageBeginningWith(int p, int first, int last) const
{
    // The range is clamped to 1..kMaxFieldsPerPage and stops at the first missing field. An empty
    // range gives true.
    for (int f = qMax(1, first); f <= qMin(last, kMaxFieldsPerPage); ++f) {
        if (!textField(p, f))
            break;
        if (!checkIfTextFieldAndDescriptionLineAreEmpty(p, f))
            return false;
    }
    return true;
}

void TPageElements::activateNextTextField(QWidget* element)
{
    if (!element)
        return;
    if (auto* field = qobject_cast<QTextEdit*>(element)) {
        QTextCursor cursor = field->textCursor();
        // Entering a text field puts the caret at its start, while a line edit gets it at the end
        // with no selection.
        cursor.movePosition(QTextCursor::Start);
        field->setTextCursor(cursor);
    } else if (auto* line = qobject_cast<QLineEdit*>(element)) {
        line->deselect();
        line->setCursorPosition(int(line->text().size()));
    }
    element->setFocus();
}

/*
 * Runs the window's text search. A word typed in either of two synced boxes is looked for element
 * by element through the pages of the shown category, then through the other categories of all
 * three columns, until the round comes back to where it began. A round goes from idle to running
 * and ends either at found (the hit is selected and the top box turns green) or back at idle
 * (nothing found, red boxes, a beep). StartSearchClick and mnuSearchShortClick start a round;
 * continueSearch repeats performSearchInFields, which takes the next element or page from
 * getNextFindFieldForSearch and calls findAndSelectNextCategory once every page has been passed.
 * Categories, their files, tabs and the window are reached through the hooks in m_hooks, and an
 * application-wide event filter blocks user input while a round runs.
 */
#include "pages/Search.h"

#include "pages/FreeformShape.h"
#include "pages/PageElements.h"
#include "LoadSaveColumn.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QThread>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

namespace {

// Base colour of the box that mnuFindClick focuses; the filter's FocusOut handling turns it white
// again.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

QTextEdit* asField(QWidget* element)
{
    return qobject_cast<QTextEdit*>(element);
}

QLineEdit* asLine(QWidget* element)
{
    return qobject_cast<QLineEdit*>(element);
}

// Sets only text and base. Palette::setColor without a group sets every colour group, so the
// colours also hold while the box is inactive or disabled.
void setColours(QLineEdit* box, const QColor& text, const QColor& base)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    box->setPalette(palette);
}

// A caret at 0 with no selection makes selectSearchWord start at the beginning of the element the
// next time it is searched.
void placeCaretAtStart(QWidget* element)
{
    if (QTextEdit* field = asField(element)) {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(0);
        field->setTextCursor(cursor);
    } else if (QLineEdit* line = asLine(element)) {
        line->setCursorPosition(0);
    }
}

// A title line, description line or text field of a page, known by its name.
bool isPageElement(const QWidget* widget)
{
    // Both casts are needed because getPageNumberOfFolivoElement judges by name alone, and a page
    // number of 0 means the widget is not a page element.
    return (asField(const_cast<QWidget*>(widget)) || asLine(const_cast<QWidget*>(widget))) &&
           TPageElements::getPageNumberOfFolivoElement(widget) > 0;
}

bool isTitleOrDescriptionLine(const QWidget* widget)
{
    return isPageElement(widget) && qobject_cast<const QLineEdit*>(widget);
}

// The events that the running-search branch of eventFilter blocks; events of any other type, such
// as paint or timer events, still pass.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Builds two rows: a top bar (box plus Go button) and a find panel (box, progress bar, Find and
// stop buttons); both rows are parented to the given widget. The buttons start disabled until a
// box holds text, and they never take focus, so a click leaves focus where it was (for example in
// the element that holds a hit).
TSearch::TSearch(TPageElements& elements, QWidget* parent) : QObject(parent), m_elements(elements)
{
    m_topBar = new QWidget(parent);
    m_topBar->setObjectName(QStringLiteral("pnlTopSearch"));
    auto* topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    m_topBox = new QLineEdit(m_topBar);
    m_topBox->setObjectName(QStringLiteral("edtSearchTop"));
    m_startButton = new QToolButton(m_topBar);
    m_startButton->setObjectName(QStringLiteral("btnStartSearch"));
    m_startButton->setText(QStringLiteral("Go"));
    // F3 searches and goes on searching; F4 only takes the user to the box.
    m_startButton->setToolTip(QStringLiteral("Search for the word in the box [F3]"));
    m_startButton->setProperty("command", QStringLiteral("mnuFindNext"));
    m_startButton->setEnabled(false);
    m_startButton->setFocusPolicy(Qt::NoFocus);
    topLayout->addWidget(m_topBox, 1);
    topLayout->addWidget(m_startButton);

    m_findPanel = new QWidget(parent);
    m_findPanel->setObjectName(QStringLiteral("pnlFind"));
    auto* findLayout = new QHBoxLayout(m_findPanel);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->setSpacing(2);
    m_toolbarBox = new QLineEdit(m_findPanel);
    m_toolbarBox->setObjectName(QStringLiteral("edtSearch"));
    m_toolbarBox->setToolTip(QStringLiteral("Enter text to search for it and press Return"));
    m_findButton = new QToolButton(m_findPanel);
    m_findButton->setObjectName(QStringLiteral("btnFind"));
    m_findButton->setText(QStringLiteral("Find"));
    m_findButton->setToolTip(QStringLiteral("Search for the word in the box or continue search [F3]"));
    m_findButton->setProperty("command", QStringLiteral("mnuFindNext"));
    m_findButton->setEnabled(false);
    m_findButton->setFocusPolicy(Qt::NoFocus);
    m_progress = new QProgressBar(m_findPanel);
    m_progress->setObjectName(QStringLiteral("pgbSearch"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());
    m_progress->hide();
    m_stopButton = new QToolButton(m_findPanel);
    m_stopButton->setObjectName(QStringLiteral("JvImageQuitSearch"));
    m_stopButton->setText(QStringLiteral("\u2715"));
    m_stopButton->setToolTip(QStringLiteral("Stop the running search (ESC)"));
    m_stopButton->setProperty("command", QStringLiteral("keyStopSearch"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->hide();
    findLayout->addWidget(m_toolbarBox, 1);
    findLayout->addWidget(m_progress, 1);
    findLayout->addWidget(m_findButton);
    findLayout->addWidget(m_stopButton);

    // Only textEdited is used, so text set by program (setText) does not reach boxEdited;
    // setSearchText calls it itself.
    for (QLineEdit* box : {m_topBox, m_toolbarBox})
        connect(box, &QLineEdit::textEdited, this, [this, box]() { boxEdited(box); });
    // Keys and input are seen before any widget: the search keys of the window,
    // and while a search runs nothing but the stop acts.
    qApp->installEventFilter(this);
    connect(m_startButton, &QToolButton::clicked, this, &TSearch::StartSearchClick);
    connect(m_findButton, &QToolButton::clicked, this, &TSearch::StartSearchClick);
    connect(m_stopButton, &QToolButton::clicked, this, &TSearch::JvImageQuitSearchClick);
}

TSearch::~TSearch()
{
    qApp->removeEventFilter(this);
}

void TSearch::setSearchText(const QString& text)
{
    m_topBox->setText(text);
    boxEdited(m_topBox);
}

// Copies the word into the other box and resets both boxes to black on white. A changed word ends
// a found state, so the next start begins a new round rather than continuing; a running round
// keeps its state. The buttons are enabled only while the box holds text.
void TSearch::boxEdited(QLineEdit* box)
{
    if (m_syncing)
        return;
    m_syncing = true;
    QLineEdit* other = box == m_topBox ? m_toolbarBox : m_topBox;
    if (other->text() != box->text())
        other->setText(box->text());
    m_syncing = false;
    colourText(Qt::black, Qt::white, true);
    if (m_state != kSearchRunning)
        m_state = kSearchIdle;
    const bool hasText = !box->text().isEmpty();
    m_findButton->setEnabled(hasText);
    m_startButton->setEnabled(hasText);
}

// With both false only the top box changes, as markFound does.
void TSearch::colourText(const QColor& text, const QColor& base, bool both)
{
    setColours(m_topBox, text, base);
    if (both)
        setColours(m_toolbarBox, text, base);
}

void TSearch::setIdle()
{
    if (m_state == kSearchFound)
        m_state = kSearchIdle;
}

// A running state does nothing here. From idle a fresh round starts at the first element of the
// shown page; from found the round continues after the hit, because selectSearchWord starts at the
// end of the current selection.
void TSearch::StartSearchClick()
{
    call(m_hooks.testColumnsTimestampAndReloadIfChanged);
    if (m_state == kSearchIdle) {
        initNewSearch();
        continueSearch();
    } else if (m_state == kSearchFound) {
        continueSearch();
    }
}

// Text fields of a page are numbered from 1 without gaps, so the first missing number ends the
// walk over that page.
void TSearch::resetCaretsOfCategory()
{
    for (int p = 1; p <= m_elements.createdPageCount(); ++p) {
        for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
            QTextEdit* field = m_elements.textField(p, f);
            if (!field)
                break;
            placeCaretAtStart(field);
        }
    }
}

// Resets every counter of a round and remembers where it starts (column, category, tab) so that
// backAtStart can return there. An empty box becomes a single space so the matcher always has a
// word. Pages count from 1 while pageOfTab answers from 0, hence the +1.
void TSearch::initNewSearch()
{
    call(m_hooks.leaveSpecialModes);
    call(m_hooks.saveCategoryIfChanged);
    if (m_topBox->text().isEmpty())
        m_topBox->setText(QStringLiteral(" "));
    m_syncing = true;
    m_toolbarBox->setText(m_topBox->text());
    m_syncing = false;
    m_matcher = TSearchMatcher(m_topBox->text());
    m_stopRequested = false;
    m_closeRequested = false;
    const int tab = qMax(0, m_elements.tabs()->currentIndex());
    m_current = m_elements.getFirstElementOfPage(m_elements.pageOfTab(tab) + 1);
    m_pagesVisited = 0;
    m_columnSwitches = 0;
    m_counted = 0;
    m_visited = 0;
    m_newPage = false;
    m_startColumn = m_column = m_hooks.selectedColumn ? m_hooks.selectedColumn() : 1;
    m_startCategory = m_category = m_hooks.selectedCategory ? m_hooks.selectedCategory() : 1;
    m_startTab = tab;
    m_unreadableNamed.clear();
    m_restoreName.clear();
    m_scanAhead.reset();
    // The scan-ahead is given the other categories' file names in visiting order, so
    // findAndSelectNextCategory can ask for a result by position in that list.
    if (m_hooks.categoryFileName) {
        // The other 59 categories in the order the round visits them.
        QStringList files;
        for (int step = 1; step < kCategoryCount; ++step) {
            // The 0-based index is split back into column and category. For example, if the start
            // has index 5, step 1 names index 6 and the last step wraps round to index 4.
            const int index = (categoryIndex1to60(m_startColumn, m_startCategory) - 1 + step) % kCategoryCount;
            files << m_hooks.categoryFileName(index / kCategoriesPerColumn + 1, index % kCategoriesPerColumn + 1);
        }
        m_scanAhead = std::make_unique<TScanAhead>(files, m_matcher, QThread::idealThreadCount());
    }
    m_progress->setValue(0);
    resetCaretsOfCategory();
}

// Without a toolbarShown hook the toolbar counts as shown. When the toolbar is shown, the bar and
// stop button take the place of the toolbar box and Find button. When it is hidden, the bar
// carries the search word as its text, and the top box and Go button are hidden while the round
// runs.
void TSearch::placeProgress(bool running)
{
    const bool toolbar = !m_hooks.toolbarShown || m_hooks.toolbarShown();
    m_progress->setFormat(toolbar ? QString() : m_topBox->text());
    m_progress->setVisible(running);
    m_stopButton->setVisible(running);
    m_toolbarBox->setVisible(!running || !toolbar);
    m_findButton->setVisible(!running || !toolbar);
    if (!toolbar) {
        m_topBox->setVisible(!running);
        m_startButton->setVisible(!running);
    }
}

// Runs to the end without returning to the event loop. Only processEvents inside the hooks lets a
// stop click or a close come through. A close deferred by eventFilter is carried out only after
// the widgets are put back.
void TSearch::continueSearch()
{
    placeProgress(true);
    m_state = kSearchRunning;
    while (m_state == kSearchRunning)
        performSearchInFields();
    placeProgress(false);
    if (m_closeRequested) {
        m_closeRequested = false;
        call(m_hooks.closeWindow);
    }
}

// One step of the round. If the current element holds the word, the round stops as found;
// otherwise the next element is taken. Once the pages visited exceed pageCount()-1, every page of
// the category has been passed and the next category is selected.
void TSearch::performSearchInFields()
{
    if (!m_current) {
        m_state = kSearchIdle;
        return;
    }
    if (searchInElement(m_current)) {
        m_state = kSearchFound;
        return;
    }
    m_state = kSearchRunning;
    m_newPage = false;
    m_current = getNextFindFieldForSearch(m_current);
    if (m_stopRequested) {
        m_state = kSearchIdle;
        return;
    }
    placeCaretAtStart(m_current);
    if (m_pagesVisited > m_elements.pageCount() - 1) {
        m_pagesVisited = 0;
        findAndSelectNextCategory();
        m_newPage = true;
    }
    // A caption counts as a hit on arrival at its page, but only while still running: a
    // category-name hit or a return to the start has already changed the state.
    if (m_newPage && m_state == kSearchRunning) {
        const int tab = m_elements.tabs()->currentIndex();
        if (tab >= 0 && m_matcher.matches(m_elements.tabs()->tabText(tab)))
            markFound();
    }
}

void TSearch::markFound()
{
    m_state = kSearchFound;
    colourText(Qt::darkGreen, Qt::white, false);
}

// Answers the next element on the same page. At the end of the page it turns to the next tab, and
// processEvents gives the stop button a chance first.
QWidget* TSearch::getNextFindFieldForSearch(QWidget* element)
{
    QWidget* next = element ? m_elements.getNextElementInReadingOrder(element) : nullptr;
    call(m_hooks.processEvents);
    if (m_stopRequested || next)
        return next;
    const int count = qMax(1, m_elements.pageCount());
    int tab = qMax(0, m_elements.tabs()->currentIndex());
    // Pages not shown yet are looked at in their stored form first; only a page
    // that may hold the text is turned into widgets and shown.
    while (true) {
        tab = (tab + 1) % count;
        ++m_pagesVisited;
        if (m_pagesVisited > count - 1 || !m_hooks.pageMayHold || m_matcher.matches(m_elements.tabs()->tabText(tab)) ||
            m_hooks.pageMayHold(m_elements.pageOfTab(tab) + 1, m_matcher))
            break;
    }
    if (m_hooks.showTab)
        m_hooks.showTab(tab);
    m_newPage = true;
    return m_elements.getFirstElementOfPage(m_elements.pageOfTab(tab) + 1);
}

// Walks the categories in order. Past the last category of a column it wraps to category 1 of the
// next column (1 to 2, 2 to 3, 3 to 1). After the third column switch the walk is back in the
// starting column, and reaching the starting category ends the round through backAtStart.
void TSearch::findAndSelectNextCategory()
{
    while (m_state == kSearchRunning && !m_stopRequested) {
        ++m_category;
        if (m_category > kCategoriesPerColumn) {
            m_category = 1;
            if (m_columnSwitches < 3) {
                m_column = m_column % 3 + 1;
                ++m_columnSwitches;
            }
            call(m_hooks.processEvents);
            if (m_stopRequested)
                break;
        }
        if (m_columnSwitches < 3 || m_category != m_startCategory) {
            ++m_visited;
            // Each category counted adds 1.6 percent: the 56th gives lround(89.6) = 90, and every
            // later one shows 100.
            if (m_progress->value() >= 90) {
                m_progress->setValue(100);
            } else {
                ++m_counted;
                m_progress->setValue(int(std::lround(m_counted * 1.6)));
            }
            const QString name = m_hooks.categoryName ? m_hooks.categoryName(m_column, m_category) : QString();
            const bool nameHit = m_matcher.matches(name);
            TScanResult scan = TScanResult::PossibleHit;
            // A category whose name matches is entered without reading its file; otherwise its
            // stored form decides whether it is worth loading.
            if (!nameHit && m_hooks.categoryFileName) {
                // Position in the round's list, which starts right after the starting category.
                const int step = (categoryIndex1to60(m_column, m_category) - categoryIndex1to60(m_startColumn, m_startCategory) -
                                  1 + kCategoryCount) %
                                 kCategoryCount;
                scan = m_scanAhead ? m_scanAhead->result(step)
                                   : checkCategoryForSearchWord(m_hooks.categoryFileName(m_column, m_category), m_matcher);
            }
            // Each unreadable file is reported once per round, and the round goes on with the next
            // category.
            if (scan == TScanResult::Unreadable) {
                const QString file = m_hooks.categoryFileName(m_column, m_category);
                if (!m_unreadableNamed.contains(file)) {
                    m_unreadableNamed.insert(file);
                    if (m_hooks.tellUnreadable)
                        m_hooks.tellUnreadable(file);
                }
                continue;
            }
            if (scan == TScanResult::NoHit)
                continue;
            if (m_hooks.goToCategory && !m_hooks.goToCategory(m_column, m_category, 0)) {
                // The shown category could not be left: the search ends where it is.
                m_state = kSearchIdle;
                return;
            }
            // goToCategory was asked for tab 0, so the search resumes at the first element of the
            // page that tab shows.
            m_current = m_elements.getFirstElementOfPage(m_elements.pageOfTab(0) + 1);
            placeCaretAtStart(m_current);
            // A matching category name is itself the hit; its first element is searched when the
            // user starts again.
            if (nameHit)
                markFound();
            return;
        }
        backAtStart();
        return;
    }
    if (m_stopRequested)
        m_state = kSearchIdle;
}

// Ends a round that found nothing. It releases the scan-ahead, shows the starting tab again (tab 0
// if the category now has fewer pages) and goes back to the starting category when another one is
// shown.
void TSearch::backAtStart()
{
    m_scanAhead.reset();
    const bool shown = m_hooks.selectedColumn && m_hooks.selectedCategory &&
                       m_hooks.selectedColumn() == m_startColumn && m_hooks.selectedCategory() == m_startCategory;
    const int tab = m_startTab < m_elements.pageCount() ? m_startTab : 0;
    if (shown) {
        if (m_hooks.showTab)
            m_hooks.showTab(tab);
    } else if (m_hooks.goToCategory) {
        m_hooks.goToCategory(m_startColumn, m_startCategory, tab);
    }
    const int shownTab = qMax(0, m_elements.tabs()->currentIndex());
    m_current = m_elements.getFirstElementOfPage(m_elements.pageOfTab(shownTab) + 1);
    call(m_hooks.beep);
    m_state = kSearchIdle;
    // Puts back the selection the user searched from (see mnuSearchShortClick). The element is
    // found again by name, and for a text field the end is clamped to characterCount()-1, the last
    // cursor position, with the start never past the end.
    if (!m_restoreName.isEmpty()) {
        QWidget* element = m_elements.notebook()->findChild<QWidget*>(m_restoreName);
        if (QTextEdit* field = asField(element)) {
            QTextCursor cursor = field->textCursor();
            const int end = qMin(m_restoreEnd, field->document()->characterCount() - 1);
            cursor.setPosition(qMin(m_restoreStart, end));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            field->setTextCursor(cursor);
        } else if (QLineEdit* line = asLine(element)) {
            line->setSelection(m_restoreStart, m_restoreEnd - m_restoreStart);
        }
        m_restoreName.clear();
    }
    showNothingFound();
}

void TSearch::showNothingFound()
{
    // The red text is the answer; a selection over it would hide the colour.
    colourText(Qt::red, Qt::white, true);
    for (QLineEdit* box : {m_topBox, m_toolbarBox}) {
        box->deselect();
        box->setCursorPosition(int(box->text().size()));
    }
    if (!m_topBox->window()->isVisible())
        return;
    // Focus goes to the top box when its bar is shown, otherwise to the toolbar box.
    QLineEdit* box = !m_topBox->isHidden() && m_topBar->isVisibleTo(m_topBar->window()) ? m_topBox : m_toolbarBox;
    box->setFocus();
}

// Searches from the end of the current selection, or from 0 without one, so repeated starts step
// from hit to hit. toRawText keeps paragraph separators as single characters, so its positions
// match cursor positions. The selected length is the length of the search word.
bool TSearch::selectSearchWord(QWidget* element, const TSearchMatcher& matcher)
{
    if (QTextEdit* field = asField(element)) {
        const QTextCursor cursor = field->textCursor();
        const int from = cursor.hasSelection() ? cursor.selectionEnd() : 0;
        const QString text = field->document()->toRawText();
        const qsizetype at = matcher.indexIn(text, from);
        if (at < 0)
            return false;
        field->setFocus();
        QTextCursor hit(field->document());
        hit.setPosition(int(at));
        hit.setPosition(int(at + matcher.text().size()), QTextCursor::KeepAnchor);
        field->setTextCursor(hit);
        field->ensureCursorVisible();
        return true;
    }
    if (QLineEdit* line = asLine(element)) {
        const int from = line->hasSelectedText() ? line->selectionEnd() : 0;
        const qsizetype at = matcher.indexIn(line->text(), from);
        if (at < 0)
            return false;
        line->setFocus();
        line->setSelection(int(at), int(matcher.text().size()));
        return true;
    }
    return false;
}

bool TSearch::searchInElement(QWidget* element)
{
    // isHidden is true only for an element hidden explicitly, so elements on a page that is not on
    // screen are still searched.
    if (!element || element->isHidden() || !selectSearchWord(element, m_matcher))
        return false;
    markFound();
    return true;
}

// Only sets flags. The running loop in continueSearch sees the idle state at its next test, and
// the walk loops check m_stopRequested after processEvents.
void TSearch::JvImageQuitSearchClick()
{
    m_stopRequested = true;
    m_state = kSearchIdle;
}

void TSearch::mnuFindClick()
{
    if (m_state == kSearchRunning)
        return;
    QLineEdit* box = m_topBar->isVisibleTo(m_topBar->window()) && !m_topBox->isHidden() ? m_topBox : m_toolbarBox;
    box->setFocus();
    box->selectAll();
    setColours(box, Qt::black, kSkyBlue);
}

// Searches for the selected text of a page element. Paragraph and line separators and line breaks
// become spaces, because the boxes hold one line.
void TSearch::mnuSearchShortClick(QWidget* element)
{
    if (m_state == kSearchRunning)
        return;
    QString selection;
    int start = -1;
    int end = -1;
    if (QTextEdit* field = asField(element)) {
        const QTextCursor cursor = field->textCursor();
        selection = cursor.selectedText();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    } else if (QLineEdit* line = asLine(element)) {
        selection = line->selectedText();
        start = line->selectionStart();
        end = line->selectionEnd();
    }
    if (selection.isEmpty())
        return;
    selection.replace(QChar(0x2029), u' ').replace(QChar(0x2028), u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    setSearchText(selection);
    // The search goes on right after the user's own selection.
    initNewSearch();
    if (QTextEdit* field = asField(element)) {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
    } else if (QLineEdit* line = asLine(element)) {
        line->setSelection(start, end - start);
    }
    m_current = element;
    m_restoreName = element->objectName();
    m_restoreStart = start;
    m_restoreEnd = end;
    continueSearch();
    // When a hit was found, the user's old selection is not restored later.
    if (m_state == kSearchFound)
        m_restoreName.clear();
}

// Tells whether a key reaches the focused element as typing. Lone modifiers, Escape, F1 to F12 and
// any combination the window claims through isWindowKey do not. Backtab is compared as Tab, so
// Shift+Tab matches a Shift+Tab command. The mask drops keypad and group-switch modifiers.
bool TSearch::keyReachesElement(int key, Qt::KeyboardModifiers modifiers) const
{
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr)
        return false;  // a modifier on its own is no key yet
    if (key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12))
        return false;  // the window's keys, whether a command has them yet or not
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const Qt::Key pressed = key == Qt::Key_Backtab ? Qt::Key_Tab : Qt::Key(key);
    return !(m_hooks.isWindowKey && m_hooks.isWindowKey(QKeyCombination(mods, pressed)));
}

bool TSearch::isSearchBox(const QWidget* widget) const
{
    return widget && (widget == m_topBox || widget == m_toolbarBox);
}

// A hit waits while the state is found and focus is on a page element.
bool TSearch::hitWaitsIn(const QWidget* widget) const
{
    return m_state == kSearchFound && widget && isPageElement(const_cast<QWidget*>(widget));
}

void TSearch::searchFromBox(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !edit->text().isEmpty())
        StartSearchClick();
}

void TSearch::focusFirstElement()
{
    const int tab = qMax(0, m_elements.tabs()->currentIndex());
    if (QWidget* first = m_elements.getFirstElementOfPage(m_elements.pageOfTab(tab) + 1))
        first->setFocus();
}

void TSearch::keyTyped(int key, Qt::KeyboardModifiers modifiers, QWidget* focus)
{
    // Typing in the element of a hit leaves the hit; the window's own keys
    // leave it waiting for the next start.
    if (hitWaitsIn(focus) && keyReachesElement(key, modifiers))
        m_state = kSearchIdle;
}

// The filter sees every event of the application before its receiver.
bool TSearch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // While a round runs, a close of the search's own window is deferred and turned into a stop.
    // Input is swallowed, except mouse input on the stop button; keys are swallowed even there.
    if (m_state == kSearchRunning && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Close && widget->isWindow() && widget == m_topBar->window()) {
            // Closing waits for the search to stop; the window then closes as usual.
            m_stopRequested = true;
            m_state = kSearchIdle;
            m_closeRequested = true;
            event->ignore();
            return true;
        }
        if (isUserInput(type)) {
            if (widget == m_stopButton && type != QEvent::KeyPress && type != QEvent::KeyRelease)
                return false;
            return true;  // nothing else acts inside a search step
        }
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = m_topBar->window();
    // A key event is seen once for each widget it propagates to, so only its delivery to the focus
    // widget (or to the window when nothing has focus) is counted.
    if (type == QEvent::KeyPress && widget->window() == window) {
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus ? focus : window))
            return false;  // the same key again on its way up to the parents
        auto* key = static_cast<QKeyEvent*>(event);
        keyTyped(key->key(), key->modifiers(), focus);
        return false;
    }
    if (type == QEvent::MouseButtonPress && m_state == kSearchFound &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A press on a title or description line, or on a freeform shape, drops the hit;
        // a press in a text field leaves it, so that the next start goes on from there.
        if (isTitleOrDescriptionLine(widget) || qobject_cast<TFreeformShape*>(widget))
            setIdle();
    }
    // The first click after a box gains focus selects its whole text. Losing focus gives the box a
    // white base again but keeps its text colour, so a red or green result stays visible.
    if (widget == m_topBox || widget == m_toolbarBox) {
        auto* box = static_cast<QLineEdit*>(widget);
        if (type == QEvent::FocusIn) {
            box->setProperty("fvSelectOnClick", true);
        } else if (type == QEvent::MouseButtonRelease && box->property("fvSelectOnClick").toBool()) {
            box->setProperty("fvSelectOnClick", false);
            box->selectAll();
        } else if (type == QEvent::FocusOut) {
            setColours(m_topBox, m_topBox->palette().color(QPalette::Text), Qt::white);
            setColours(m_toolbarBox, m_toolbarBox->palette().color(QPalette::Text), Qt::white);
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "workspace/CategoryStore.h"

#include "AppMessages.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "SearchScan.h"
#include "GeneralHelperLibrary.h"
#include "PageDesignNames.h"
#include "Rtf.h"
#include "SafeSave.h"
#include "XMLHelperLibrary.h"
#include "pages/CategoryDesigns.h"
#include "pages/FieldContent.h"
#include "pages/PageElements.h"
#include "workspace/SaveFailurePolicy.h"

#include <QFile>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <chrono>
#include <future>

namespace {

// On a field widget: the number of the field as read, while the design has not shown it.
const char* const kKeptUnshownField = "keptUnshownField";

QColor qColor(TColor color)
{
    return QColor::fromRgb(colorToRgb(color));
}

TColor vclColor(const QColor& color)
{
    return colorFromRgb(color.rgb() & 0xFFFFFF);
}

void setLineColors(QLineEdit* edit, TColor font, TColor background)
{
    setPaletteColors(edit, {{QPalette::Text, qColor(font)}, {QPalette::Base, qColor(background)}});
}

// Tabs a record shows: its pages, or those of the empty form.
int tabCountOf(const TCategoryRecord& record)
{
    if (record.empty || record.pages.empty())
        return int(defaultCategoryPages().size());
    return qMin<int>(int(record.pages.size()), kMaxPagesPerCategory);
}

}  // namespace

QString categorySavedByAnotherMessage(const QString& keptIn)
{
    if (keptIn.isEmpty())
        return QStringLiteral("This category's file was changed on disk while you changed the category (saved by "
                              "another Folivo window or changed by another program), and your changes could not be "
                              "kept in a file of their own. They are still shown here: copy what you need before "
                              "you leave the category.");
    return QStringLiteral("This category's file was changed on disk while you changed the category (saved by "
                          "another Folivo window or changed by another program). The file's version is shown now; "
                          "your changes are kept in this file:\r\n") +
           keptIn;
}

std::vector<TCategoryPage> defaultCategoryPages()
{
    return makeCategoryDesign(kDefaultCategoryDesign);
}

// What a save on leaving the category works from and leaves: the background
// thread writes bytes and result; the window's thread reads them after done.
struct TCategoryStore::TLeavingSave
{
    QString file;
    TCategoryRecord record;
    int tab = 0;
    double timestamp = -1;
    TFileVersion version;  // of the file the category was read from
    QByteArray bytes;
    TSafeSaveResult result;
    std::future<void> done;
    bool shown = false;  // the next category was loaded meanwhile
};

TCategoryStore::TCategoryStore(TRunState& state, TPageElements& elements, QObject* parent)
    : QObject(parent), m_state(state), m_elements(elements)
{
}

TCategoryStore::~TCategoryStore() = default;

bool TCategoryStore::pageMayHold(int page, const TSearchMatcher& matcher) const
{
    if (page < 1 || page > kMaxPagesPerCategory || m_realized[size_t(page)])
        return true;
    return SearchScan::pageMayContain(m_pages[size_t(page)], matcher);
}

int TCategoryStore::realizedPageCount() const
{
    int count = 0;
    for (bool realized : m_realized)
        count += realized ? 1 : 0;
    return count;
}

void TCategoryStore::emergency(bool showMessage)
{
    if (m_hooks.emergencyExit)
        m_hooks.emergencyExit(showMessage);
}

void TCategoryStore::LoadCategory()
{
    loadCategory(false);
}

bool TCategoryStore::loadCategoryIfSound()
{
    return loadCategory(true);
}

bool TCategoryStore::loadCategory(bool onlyIfSound)
{
    if (m_saving) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("LoadCategory: Already saving!"));
        emergency(true);
        return false;
    }
    m_loading = true;
    m_elements.setLoading(true);
    const QString file = m_hooks.fileName ? m_hooks.fileName() : QString();
    QByteArray bytes;
    m_fileVersion = TFileVersion();
    // Only a file that reads at once is shown without asking; the usual load
    // after it does the waiting for a file another instance holds.
    TInternalLoadSaveState state = readXmlBytes(file, m_state.firstStart || onlyIfSound ? 1 : 10000, bytes,
                                                &m_fileTimestamp, &m_fileVersion);
    // Nothing but a sound file is shown without asking: the rest waits for a load of the usual kind.
    const auto notSound = [this, onlyIfSound](TInternalLoadSaveState read) {
        if (!onlyIfSound || read == RESULT_LOADSAVEOKAY)
            return false;
        m_earlyPage = 0;
        m_elements.setLoading(false);
        m_loading = false;
        return true;
    };
    if (notSound(state))
        return false;
    TCategoryRecord record;
    TCreateResult created = TCreateResult::Exists;
    switch (state) {
    case RESULT_ERRORLOCKED:
        AppMessages::showLoadErrorFileLocked(file);
        emergency(false);
        m_elements.setLoading(false);
        m_loading = false;
        return false;
    case RESULT_ERRORNOTEXISTS:
        created = createEmptyCategoryFile(file);
        // Another instance may have saved it in the meantime: then read what it wrote.
        if (created == TCreateResult::Exists && !m_reloadedAfterRace) {
            m_reloadedAfterRace = true;
            m_elements.setLoading(false);
            m_loading = false;
            const bool loaded = loadCategory(false);
            m_reloadedAfterRace = false;
            return loaded;
        }
        break;
    case RESULT_LOADSAVEOKAY:
        state = readWhileShowing(bytes, record);
        break;
    default:
        break;
    }
    if (notSound(state))
        return false;
    if (state == RESULT_ERRORINDEX || state == RESULT_ERRORPARSE || state == RESULT_ERROREMPTY) {
        // While the user is asked, neither the category shown before nor a page
        // of this one shown early stands under this category's name.
        m_earlyPage = 0;
        applyRecord(TCategoryRecord());
        m_elements.tabs()->setCurrentIndex(0);
        showTab(0);
        if (!repairDamagedFile(file, QFileInfo(file).fileName(), categoryFileDescription(), state,
                               QStringLiteral("Category"))) {
            m_elements.setLoading(false);
            m_loading = false;
            return false;
        }
        // The damaged file is set aside: the user goes on with what could be read.
        const TCategoryRecord readable = std::move(record);
        record = TCategoryRecord();
        if (!readable.empty && !readable.pages.empty()) {
            record = readable;
            const TSafeSaveResult saved = safeSaveBytes(file, writeCategoryFile(record));
            created = saved.ok() ? TCreateResult::Created : TCreateResult::Failed;
            if (saved.ok()) {
                m_fileTimestamp = saved.timestamp;
                m_fileVersion = saved.version;
            }
        } else {
            created = createEmptyCategoryFile(file);
        }
    }
    const bool unwritten = created == TCreateResult::Failed;
    const int pageCount = tabCountOf(record);
    int tab = 0;
    if (m_state.windowBeingCreated && m_hooks.rememberedPage) {
        const int remembered = m_hooks.rememberedPage();
        if (remembered >= 1 && remembered <= pageCount)
            tab = remembered - 1;
    }
    // The page order starts as the identity: tab t shows notebook page t + 1.
    const bool earlyPageTaken = m_earlyPage == tab + 1 && state == RESULT_LOADSAVEOKAY && !unwritten &&
                                int(record.pages.size()) >= m_earlyPage &&
                                record.pages[size_t(m_earlyPage - 1)] == m_pages[size_t(m_earlyPage)];
    if (earlyPageTaken)
        applyRecordAroundShownPage(std::move(record), m_earlyPage);
    else
        applyRecord(std::move(record));
    m_earlyPage = 0;
    m_elements.tabs()->setCurrentIndex(tab);
    if (!earlyPageTaken)
        showTab(tab);
    else if (QWidget* host = m_elements.page(tab + 1))
        m_elements.notebook()->setCurrentWidget(host);  // laid out a moment ago, in the same notebook
    focusFirstElementOfTab(tab);
    // An empty form that could not be created stays marked for the next save.
    m_state.dirty.category = unwritten;
    m_elements.setLoading(false);
    m_loading = false;
    if (m_leaving)
        m_leaving->shown = true;
    return true;
}

TInternalLoadSaveState TCategoryStore::readWhileShowing(const QByteArray& bytes, TCategoryRecord& record)
{
    m_earlyPage = 0;
    // The whole file is split and read on a second thread while this one fills
    // the widgets of the page to show, read by itself. Only the whole read says
    // whether the file is sound, and only its page counts: LoadCategory takes
    // the early page when the whole read gave the same one.
    // Where no thread can be started, the whole read runs at get() instead.
    std::future<std::pair<TInternalLoadSaveState, TCategoryRecord>> whole =
        std::async(std::launch::async | std::launch::deferred, [&bytes] {
            TCategoryRecord read;
            const CodePage1252::TByteLines lines(bytes);
            int bodyLine = 0;
            TInternalLoadSaveState state = locateXmlBody(lines, QStringLiteral("FolivoCategory"), bodyLine);
            if (state == RESULT_LOADSAVEOKAY)
                state = readCategoryLines(lines, bodyLine, read);
            return std::make_pair(state, std::move(read));
        });
    int page = 1;
    if (m_state.windowBeingCreated && m_hooks.rememberedPage)
        page = qBound(1, m_hooks.rememberedPage(), kMaxPagesPerCategory);
    TCategoryPage early;
    if (readCategoryPage(bytes, page, early)) {
        m_earlyPage = page;
        m_realized.fill(false);
        setPageData(page, std::move(early));
        realizePage(page);
    }
    auto [state, read] = whole.get();
    record = std::move(read);
    return state;
}

void TCategoryStore::focusFirstElementOfTab(int tab)
{
    if (QWidget* first = m_elements.getFirstElementOfPage(m_elements.pageOfTab(tab) + 1))
        first->setFocus();
}

void TCategoryStore::setPageData(int p, TCategoryPage page)
{
    m_realized[size_t(p)] = false;
    m_pages[size_t(p)] = std::move(page);
    PageLayout& layout = m_elements.layout(p);
    const std::vector<TCategoryField>& fields = m_pages[size_t(p)].fields;
    layout.design = uint8_t(m_pages[size_t(p)].design);
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        FieldSlot& slot = layout.slots[size_t(f)];
        slot = FieldSlot();
        if (f <= int(fields.size())) {
            const TCategoryField& field = fields[size_t(f - 1)];
            slot.descriptionShown = field.descriptionShown;
            slot.used = true;
            slot.left = field.left;
            slot.top = field.top;
            slot.width = field.width;
            slot.height = field.height;
        }
    }
}

// The pages of a record, or the default ones for an empty record; each page
// goes to setPageData, except keptPage (from 1; 0: none), already in place.
QStringList TCategoryStore::setAllPageData(TCategoryRecord record, int keptPage)
{
    std::vector<TCategoryPage> pages = record.empty ? defaultCategoryPages() : std::move(record.pages);
    if (pages.empty())
        pages = defaultCategoryPages();
    const int count = qMin<int>(int(pages.size()), kMaxPagesPerCategory);
    QStringList captions;
    captions.reserve(count);
    for (int p = 1; p <= kMaxPagesPerCategory; ++p) {
        if (p <= count)
            captions.append(pages[size_t(p - 1)].name);
        if (p != keptPage)
            setPageData(p, p <= count ? std::move(pages[size_t(p - 1)]) : TCategoryPage());
    }
    return captions;
}

void TCategoryStore::applyRecord(TCategoryRecord record)
{
    m_elements.setCategoryTabs(setAllPageData(std::move(record), 0));
}

void TCategoryStore::applyRecordAroundShownPage(TCategoryRecord record, int shownPage)
{
    m_elements.setCategoryTabs(setAllPageData(std::move(record), shownPage));
}

void TCategoryStore::showEmptyForm()
{
    makeCategoryDesign(kDefaultCategoryDesign);
}

void TCategoryStore::makeCategoryDesign(int design)
{
    std::vector<TCategoryPage> pages = ::makeCategoryDesign(design);
    if (pages.empty())
        return;
    const bool wasLoading = m_elements.isLoading();
    m_loading = true;
    m_elements.setLoading(true);
    // Every page gives up its design and content, those beyond the design's
    // pages too: a later page insertion must find them empty.
    QStringList captions;
    for (int p = 1; p <= kMaxPagesPerCategory; ++p) {
        const bool used = p <= int(pages.size());
        if (used)
            captions.append(pages[size_t(p - 1)].name);
        setPageData(p, used ? std::move(pages[size_t(p - 1)]) : TCategoryPage());
    }
    // The first tab is current before the tabs shrink to the design's pages,
    // so no tab on the way is shown.
    m_elements.tabs()->setCurrentIndex(0);
    m_elements.setCategoryTabs(captions);
    showTab(0);
    m_elements.setLoading(wasLoading);
    m_loading = false;
}

void TCategoryStore::rememberCurrentFile()
{
    const QString file = m_hooks.fileName ? m_hooks.fileName() : QString();
    m_fileTimestamp = getFileTimestamp(file);
    m_fileVersion = getFileVersion(file);
}

void TCategoryStore::showTab(int tab)
{
    const int page = m_elements.pageOfTab(tab) + 1;
    if (page >= 1 && page <= kMaxPagesPerCategory && m_realized[size_t(page)]) {
        // Laid out again: the notebook may have changed its size since.
        const bool wasLoading = m_elements.isLoading();
        m_elements.setLoading(true);
        if (m_hooks.layoutPage)
            m_hooks.layoutPage(page);
        m_elements.setLoading(wasLoading);
    }
    realizePage(page);
    if (QWidget* host = m_elements.page(page))
        m_elements.notebook()->setCurrentWidget(host);
}

void TCategoryStore::prepareNewPage(int p)
{
    if (p < 1 || p > kMaxPagesPerCategory)
        return;
    TCategoryPage page;
    page.name = QStringLiteral("-");
    page.design = pageDesignFromName(QStringLiteral("ONE_FIELD"));
    page.fields.resize(1);
    m_pages[size_t(p)] = page;
    m_realized[size_t(p)] = false;
    PageLayout& layout = m_elements.layout(p);
    layout.design = uint8_t(page.design);
    for (FieldSlot& slot : layout.slots)
        slot = FieldSlot();
    layout.slots[1].used = true;
    if (m_elements.createdPageCount() >= p)
        m_elements.makeAllFollowingPageElementsInvisible(p, 2);
    realizePage(p);
}

void TCategoryStore::realizePage(int p)
{
    if (p < 1 || p > kMaxPagesPerCategory || m_realized[size_t(p)])
        return;
    const bool wasLoading = m_elements.isLoading();
    m_elements.setLoading(true);
    m_elements.createPage(p);
    const TCategoryPage& page = m_pages[size_t(p)];
    QLineEdit* title = m_elements.getTitleLineOfPageIfMissingCreate(p);
    if (title) {
        title->setText(page.titleText);
        setLineColors(title, page.titleFontColor, page.titleBackgroundColor);
        title->setVisible(page.titleShown);
    }
    for (size_t i = 0; i < page.fields.size(); ++i) {
        const int f = int(i) + 1;
        const TCategoryField& data = page.fields[i];
        QLineEdit* description = m_elements.getDescriptionLineIfMissingCreate(p, f);
        QTextEdit* field = m_elements.getTextFieldIfMissingCreate(p, f);
        if (!description || !field)
            continue;
        description->setText(data.descriptionShown ? data.descriptionText : QString());
        description->setVisible(data.descriptionShown);
        setLineColors(description, data.descriptionFontColor, data.descriptionBackgroundColor);
        setPaletteColors(field, {{QPalette::Base, qColor(data.backgroundColor)}});
        if (data.empty || data.rtf.isEmpty())
            m_elements.clearTextField(field);
        else
            FieldContent::setFromRtf(field, data.rtf);
        field->document()->clearUndoRedoStacks();
    }
    // What the widgets held beyond this page's fields, for another page or
    // category, must not show through, not even once a design shows more fields.
    for (int f = int(page.fields.size()) + 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = m_elements.textField(p, f);
        QLineEdit* description = m_elements.descriptionLine(p, f);
        if (!field && !description)
            break;
        if (field) {
            m_elements.clearTextField(field);
            field->hide();
        }
        if (description) {
            m_elements.clearDescriptionLine(description);
            description->hide();
        }
    }
    m_realized[size_t(p)] = true;
    if (m_hooks.layoutPage)
        m_hooks.layoutPage(p);
    markFieldsTheDesignDoesNotShow(p);
    m_elements.setLoading(wasLoading);
}

// Fields the file holds beyond what the page's design shows stay hidden and are
// written back as read, until something shows them (a design with more fields):
// from then on they are fields like any other.
void TCategoryStore::markFieldsTheDesignDoesNotShow(int p)
{
    const int shown = fieldsToWrite(m_pages[size_t(p)].design);
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* edit = m_elements.textField(p, f);
        if (!edit)
            break;
        const bool kept = f > shown && f <= int(m_pages[size_t(p)].fields.size());
        edit->setProperty(kKeptUnshownField, kept ? QVariant(f) : QVariant());
        if (kept)
            edit->installEventFilter(this);
    }
}

bool TCategoryStore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShowToParent)
        watched->setProperty(kKeptUnshownField, QVariant());
    return QObject::eventFilter(watched, event);
}

TCategoryPage TCategoryStore::pageFromWidgets(int p, const QString& caption)
{
    TCategoryPage page;
    page.name = caption;
    page.design = m_elements.layout(p).design;
    if (page.design == m_pages[size_t(p)].design)
        page.designName = m_pages[size_t(p)].designName;
    if (QLineEdit* title = m_elements.titleLine(p)) {
        page.titleShown = !title->isHidden();
        page.titleText = title->text();
        page.titleFontColor = vclColor(title->palette().color(QPalette::Text));
        page.titleBackgroundColor = vclColor(title->palette().color(QPalette::Base));
    }
    const int count = fieldsToWrite(page.design);
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* edit = m_elements.textField(p, f);
        if (!edit)
            break;
        const int kept = edit->property(kKeptUnshownField).toInt();
        if (kept >= 1 && kept <= int(m_pages[size_t(p)].fields.size())) {
            page.fields.push_back(m_pages[size_t(p)].fields[size_t(kept - 1)]);
            continue;
        }
        if (f > count)
            continue;
        // Hidden fields are not written; the ones that stay are numbered densely.
        if (edit->isHidden())
            continue;
        TCategoryField field;
        const FieldSlot& slot = m_elements.layout(p).slots[size_t(f)];
        QLineEdit* description = m_elements.descriptionLine(p, f);
        field.descriptionShown = description && !description->isHidden();
        if (description) {
            field.descriptionText = description->text();
            field.descriptionFontColor = vclColor(description->palette().color(QPalette::Text));
            field.descriptionBackgroundColor = vclColor(description->palette().color(QPalette::Base));
        }
        field.backgroundColor = vclColor(edit->palette().color(QPalette::Base));
        field.left = slot.left;
        field.top = slot.top;
        field.width = slot.width;
        field.height = slot.height;
        field.empty = TPageElements::checkIfTextFieldIsEmpty(edit);
        if (!field.empty) {
            const bool untouched = FieldContent::keepsOriginal(edit);
            field.rtf = FieldContent::toRtf(edit);
            if (!untouched)
                m_pendingRtf.push_back({edit, field.rtf});
        }
        page.fields.push_back(std::move(field));
    }
    return page;
}

TCategoryRecord TCategoryStore::currentRecord()
{
    TCategoryRecord record;
    record.name = m_hooks.categoryName ? m_hooks.categoryName() : QString();
    for (int tab = 0; tab < m_elements.pageCount(); ++tab) {
        const int p = m_elements.pageOfTab(tab) + 1;
        const QString caption = m_elements.tabs()->tabText(tab);
        if (m_realized[size_t(p)]) {
            record.pages.push_back(pageFromWidgets(p, caption));
        } else {
            TCategoryPage page = m_pages[size_t(p)];
            page.name = caption;
            record.pages.push_back(std::move(page));
        }
    }
    // Unnamed and without any content: the empty form.
    bool empty = record.name.trimmed().isEmpty();
    for (const TCategoryPage& page : record.pages) {
        if (!empty)
            break;
        if ((page.titleShown && !page.titleText.trimmed().isEmpty()) ||
            (!page.name.trimmed().isEmpty() && page.name != QLatin1String("-")))
            empty = false;
        for (const TCategoryField& field : page.fields) {
            if (!field.empty || (field.descriptionShown && !field.descriptionText.trimmed().isEmpty()))
                empty = false;
        }
    }
    record.empty = empty;
    if (empty)
        record.pages.clear();
    return record;
}

void TCategoryStore::SaveCategory()
{
    saveCategory(nullptr);
}

bool TCategoryStore::beginSaveOnLeaving()
{
    // In a streak of failed saves the usual save decides, without a detour over the next category.
    if (!m_state.dirty.category || m_saving || m_leaving || m_state.SaveErrorShown || m_state.sessionEnding)
        return false;
    auto job = std::make_unique<TLeavingSave>();
    job->file = m_hooks.fileName ? m_hooks.fileName() : QString();
    job->record = currentRecord();
    job->tab = m_elements.tabs()->currentIndex();
    job->timestamp = m_fileTimestamp;
    job->version = m_fileVersion;
    // The widgets are filled with the next category before the save ends, so
    // no field is marked as matching the file: the next read marks them.
    m_pendingRtf.clear();
    TLeavingSave* save = job.get();
    // Where no thread can be started, the save runs when it is waited for.
    job->done = std::async(std::launch::async | std::launch::deferred, [save] {
        save->bytes = writeCategoryFile(save->record);
        save->result = safeSaveBytes(save->file, save->bytes, &save->version);
    });
    m_leaving = std::move(job);
    return true;
}

bool TCategoryStore::finishSaveOnLeaving()
{
    if (!m_leaving)
        return true;
    // The flush to the disk takes longest, on a network share by far: what the
    // window shows now is painted while it runs, not after it.
    if (m_leaving->shown && m_leaving->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (QWidget* window = m_elements.notebook()->window(); window->isVisible())
            window->repaint();
    }
    try {
        m_leaving->done.get();
    } catch (...) {
        // As in the usual save: an attempt that threw counts as a write that failed.
        m_leaving->result = TSafeSaveResult();
        m_leaving->result.failedStep = TSafeSaveResult::TStep::WriteTemp;
    }
    if (!m_leaving->result.ok())
        return false;
    m_leaving.reset();
    // As after any save that went through; a category shown meanwhile was read
    // as it is in its file, and one not shown yet sets this again as it loads.
    m_state.dirty.category = false;
    m_state.SaveErrorShown = false;
    if (m_hooks.showSavingIndication)
        m_hooks.showSavingIndication();
    return true;
}

void TCategoryStore::takeBackLeftCategory()
{
    if (!m_leaving)
        return;
    std::unique_ptr<TLeavingSave> left = std::move(m_leaving);
    m_loading = true;
    m_elements.setLoading(true);
    m_earlyPage = 0;
    m_fileTimestamp = left->timestamp;
    m_fileVersion = left->version;
    const int tab = left->tab >= 0 && left->tab < tabCountOf(left->record) ? left->tab : 0;
    // The record is in tab order: tab t shows page t + 1 again.
    applyRecord(std::move(left->record));
    m_elements.tabs()->setCurrentIndex(tab);
    showTab(tab);
    focusFirstElementOfTab(tab);
    m_elements.setLoading(false);
    m_loading = false;
    m_state.dirty.category = true;
    saveCategory(std::move(left));
}

void TCategoryStore::saveCategory(std::unique_ptr<TLeavingSave> failedAttempt)
{
    m_pendingRtf.clear();
    if (!m_state.dirty.category)
        return;
    if (m_saving) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("SaveCategory: Already saving!"));
        emergency(true);
        return;
    }
    m_saving = true;
    const QString file = m_hooks.fileName ? m_hooks.fileName() : QString();
    TSafeSaveResult result;
    using TStep = TSafeSaveResult::TStep;
    // Writing the new content is retried as every writer does; a failed move into
    // place names the files that hold the notes and ends the program.
    QByteArray bytes;
    const bool saved = saveWithFailurePolicy(m_state, file, m_state.dirty.category, [&](bool) {
        if (failedAttempt) {
            // Made while the next category was shown: it counts as the first attempt.
            bytes = std::move(failedAttempt->bytes);
            result = failedAttempt->result;
            failedAttempt.reset();
        } else {
            m_pendingRtf.clear();
            bytes = writeCategoryFile(currentRecord());
            result = safeSaveBytes(file, bytes, &m_fileVersion);
        }
        return result.failedStep != TStep::CreateTemp && result.failedStep != TStep::WriteTemp;
    });
    if (!saved) {
        m_saving = false;
        return;
    }
    switch (result.failedStep) {
    case TStep::Done:
    case TStep::CreateTemp:
    case TStep::WriteTemp:
        break;
    case TStep::Replaced:
        m_saving = false;
        keepAfterConflict(file, bytes);
        return;
    case TStep::RenameOriginal:
        AppMessages::showError(QStringLiteral("Exception in SaveCategory: rename original category. But Your "
                                              "category may be saved correctly in this temporary file: ") +
                               result.tempFile);
        m_saving = false;
        emergency(true);
        return;
    case TStep::RenameTemp:
    case TStep::RestoreOriginal: {
        QString text = QStringLiteral("Exception in SaveCategory: rename temp category. But your category may be "
                                      "saved correctly in this file: ") +
                       result.tempFile;
        if (result.failedStep == TStep::RestoreOriginal)
            text += QStringLiteral("\r\nThe category as it was before is in this file: ") + result.backupFile;
        AppMessages::showError(text);
        m_saving = false;
        emergency(true);
        return;
    }
    case TStep::DeleteBackup:
        AppMessages::reportUnexpectedFailure(QStringLiteral("SaveCategory"));
        m_saving = false;
        emergency(true);
        return;
    }
    m_fileTimestamp = result.timestamp;
    m_fileVersion = result.version;
    // Fields now match the file: the next save may keep their bytes again.
    for (const TPendingRtf& pending : m_pendingRtf)
        FieldContent::markSaved(pending.field, pending.rtf);
    m_pendingRtf.clear();
    if (m_hooks.showSavingIndication)
        m_hooks.showSavingIndication();
    m_saving = false;
}

TCreateResult TCategoryStore::createEmptyCategoryFile(const QString& fileName)
{
    applyRecord(TCategoryRecord());
    const TCreateResult created = createFileExclusively(
        fileName, CodePage1252::joinLines(emptyCategoryFileLines(true)), &m_fileTimestamp);
    m_fileVersion = created == TCreateResult::Created ? getFileVersion(fileName) : TFileVersion();
    // Not written: the empty category stays marked, so the next save writes it.
    m_state.dirty.category = created == TCreateResult::Failed;
    if (created == TCreateResult::Created) {
        if (m_hooks.showSavingIndication)
            m_hooks.showSavingIndication();
        if (m_hooks.completeAllMissingFiles)
            m_hooks.completeAllMissingFiles();
    }
    return created;
}

bool TCategoryStore::keepChangesBesideNewerFile()
{
    if (!m_state.dirty.category)
        return true;
    const QString file = m_hooks.fileName ? m_hooks.fileName() : QString();
    m_pendingRtf.clear();
    keepAfterConflict(file, writeCategoryFile(currentRecord()));
    return !m_state.dirty.category;
}

// The file on disk is another instance's newer save. Neither is given up: this
// instance's content goes into a file of its own beside it, and the category
// is read again with what the other instance wrote.
void TCategoryStore::keepAfterConflict(const QString& file, const QByteArray& bytes)
{
    const QString kept = keepBesideDataFile(file, bytes);
    if (kept.isEmpty()) {
        // Nowhere to keep it: the changes stay in the window, marked, and are not replaced.
        m_state.dirty.category = true;
        AppMessages::showError(categorySavedByAnotherMessage(QString()));
        return;
    }
    m_state.dirty.category = false;
    m_pendingRtf.clear();
    if (m_hooks.savedByAnother)
        m_hooks.savedByAnother(kept);
    else
        LoadCategory();
}

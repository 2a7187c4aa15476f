#pragma once

#include "CategoryFile.h"
#include "FileOperations.h"
#include "RunState.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TPageElements;

// The selected category between its file and the page elements. Pages are
// turned into widgets when they are first shown; pages nobody looked at are
// written back from what was read, and a field nobody changed keeps its RTF bytes.
class TSearchMatcher;

class TCategoryStore : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<QString()> fileName;            // full name of the selected category's file
        std::function<QString()> categoryName;        // the column's name of the selected category
        std::function<void(int page)> layoutPage;     // places the elements of a notebook page by its design
        std::function<void(bool showMessage)> emergencyExit;
        std::function<void()> completeAllMissingFiles;
        std::function<void()> showSavingIndication;   // after a save and after the file was created
        // Another instance saved the category while this one changed it: this
        // instance's content is in keptIn, the category is to be read again.
        std::function<void(const QString& keptIn)> savedByAnother;
        std::function<int()> rememberedPage;          // tab (1-based) to show while the program starts
    };

    TCategoryStore(TRunState& state, TPageElements& elements, QObject* parent = nullptr);
    ~TCategoryStore() override;

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    void LoadCategory();
    void SaveCategory();
    // LoadCategory for a file that reads as sound; for any other (missing,
    // locked, damaged) nothing is asked or written, and the result is false.
    bool loadCategoryIfSound();

    // Leaving the category, its save runs beside the reading and showing of
    // the next one. beginSaveOnLeaving starts it when the category holds
    // changes; finishSaveOnLeaving waits for it and is true when the file was
    // written. When it was not, takeBackLeftCategory shows the category left
    // again as it was, marked, and goes on with its save the usual way, the
    // attempt that failed counting as the first.
    bool beginSaveOnLeaving();
    bool finishSaveOnLeaving();
    void takeBackLeftCategory();
    // Writes the empty form only where no file of that name exists.
    TCreateResult createEmptyCategoryFile(const QString& fileName);

    // Shows the page of a tab (0-based), turning it into widgets first if needed.
    void showTab(int tab);
    // Notebook page p (from 1) becomes an empty page of one field, shown as widgets.
    void prepareNewPage(int page);
    // The file is newer than what the window shows, which holds unsaved
    // changes: they go into a file of their own beside it and the category is
    // read again. False when no such file could be written; then nothing changes.
    bool keepChangesBesideNewerFile();
    // Everything the category holds now, in tab order, as it would be written.
    TCategoryRecord currentRecord();
    // Shows the pages of an empty category in place of what it held; the file
    // follows at the next save.
    void showEmptyForm();
    // Shows the empty pages of a category design (1..11) in place of what the
    // category held, the first tab current; any other id changes nothing.
    void makeCategoryDesign(int design);
    // The file now under the category's name is the one shown: it changed
    // places with another, its content verified.
    void rememberCurrentFile();

    bool isSaving() const { return m_saving; }
    bool isLoading() const { return m_loading; }
    double fileTimestamp() const { return m_fileTimestamp; }
    const TFileVersion& fileVersion() const { return m_fileVersion; }
    int realizedPageCount() const;
    // Whether notebook page p (from 1) may hold the search text: a page with widgets
    // always may (its text may have changed); any other is scanned as read.
    bool pageMayHold(int page, const TSearchMatcher& matcher) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TLeavingSave;
    bool loadCategory(bool onlyIfSound);
    void saveCategory(std::unique_ptr<TLeavingSave> failedAttempt);
    void markFieldsTheDesignDoesNotShow(int page);
    // Widgets of pages shown before keep what they held, out of sight and never
    // destroyed, until their page is shown again: realizePage then fills every
    // element of it in place. That spares emptying and hiding the widgets of
    // every page ever shown at each change of category.
    void applyRecord(TCategoryRecord record);
    // The same, when shownPage is already filled with the record's own page.
    void applyRecordAroundShownPage(TCategoryRecord record, int shownPage);
    TInternalLoadSaveState readWhileShowing(const QByteArray& bytes, TCategoryRecord& record);
    void focusFirstElementOfTab(int tab);
    void setPageData(int page, TCategoryPage data);
    QStringList setAllPageData(TCategoryRecord record, int keptPage);
    void realizePage(int page);
    TCategoryPage pageFromWidgets(int page, const QString& caption);
    void emergency(bool showMessage);
    void keepAfterConflict(const QString& file, const QByteArray& bytes);

    TRunState& m_state;
    TPageElements& m_elements;
    THooks m_hooks;
    bool m_saving = false;
    bool m_loading = false;
    bool m_reloadedAfterRace = false;
    double m_fileTimestamp = -1;
    // The file the page shows, so a save never replaces one it has not seen.
    TFileVersion m_fileVersion;
    // Per notebook page (1..50): the page as read and whether its widgets show it.
    std::array<TCategoryPage, kMaxPagesPerCategory + 1> m_pages{};
    std::array<bool, kMaxPagesPerCategory + 1> m_realized{};
    int m_earlyPage = 0;  // filled while the whole file was still being read
    struct TPendingRtf
    {
        QPointer<QTextEdit> field;
        QByteArray rtf;
    };
    std::vector<TPendingRtf> m_pendingRtf;  // written by the save in progress
    std::unique_ptr<TLeavingSave> m_leaving;  // the save of the category being left
};

// What the user is told when a save found the category saved by another instance.
QString categorySavedByAnotherMessage(const QString& keptIn);

// The pages an empty category starts with: those of the default category design.
std::vector<TCategoryPage> defaultCategoryPages();

#pragma once

#include "LoadSaveReminderConfig.h"
#include "reminder/ReminderRows.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QTableView;
class QToolButton;
class TReminderGridModel;

// pnlReminder: the movable, resizable panel with the appointment grid
// stgReminder and its buttons. It shows rows and widths and reports what the
// user asks for; the commands themselves belong to TReminderView.
class TReminderPanel : public QWidget
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void()> newDate;
        // Grid rows: 1 is the first data row.
        std::function<void(int row)> changeDate;
        std::function<void(int row)> deleteDate;
        std::function<void(int row)> rowDoubleClicked;
        std::function<void()> headerDoubleClicked;
        std::function<void()> toggleCalendar;
        std::function<void()> closePanel;
        std::function<void()> configuration;
        std::function<void(int orientation)> print;
        std::function<bool()> freeformOn;
        // The notebook area in the panel's parent's coordinates.
        std::function<QRect()> notebookRect;
        // Position, size or columns changed by the user.
        std::function<void()> layoutChanged;
    };

    explicit TReminderPanel(QWidget* parent = nullptr);
    ~TReminderPanel() override;

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    QTableView* grid() const { return m_grid; }
    TReminderGridModel& model() const { return *m_model; }

    void setRows(std::vector<TReminderRow> rows);
    int recordCount() const;
    TReminderColumnWidths columnWidths() const;
    void setColumnWidths(const TReminderColumnWidths& widths);
    bool columnVisible(int column) const;
    // adjustAllColumnWidthsWithEvenSpace on the grid, only while the panel is visible.
    void spreadColumnsEvenly();
    // adjustAllColumnWidths: fits the columns to their texts.
    void fitColumns();
    // Fresh settings: the other columns fit their texts, the subject takes the rest.
    void fitColumnsAroundTheSubject();
    // The column menu's command.
    void toggleColumn(int column, bool show);
    void setGridLines(bool on);
    void setCalendarPressed(bool pressed);
    void setFontPointSize(int points);

    // 0 when no data row is current.
    int currentRow() const;
    // Selects a grid row and answers the current row afterwards.
    int selectRow(int row);
    void clearReminderSelection();
    // Enabled when the list is not empty and a data row is current.
    void updateDeleteButton();
    bool deleteButtonEnabled() const;
    QString subjectOfRow(int row) const;

    // The panel menu, with its entries enabled as the state asks.
    QMenu* createPanelMenu(QWidget* parent);
    void showPanelMenu(QPoint globalPosition);

    void placeFrom(const TRelativeRect& stored);
    TRelativeRect storedPosition() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The widest text of each column, its header included.
    TReminderColumnWidths widestTexts() const;
    TReminderColumnWidths headerWidths() const;
    void setReadableColumnWidths(const TReminderColumnWidths& widths);
    void layoutInside();
    void changeCurrent();
    void deleteCurrent();
    QRect notebook() const;
    void beginDrag(QPoint globalPosition, int zone);
    void dragTo(QPoint globalPosition);
    void endDrag();
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    THooks m_hooks;
    QWidget* m_header = nullptr;
    QTableView* m_grid = nullptr;
    TReminderGridModel* m_model = nullptr;
    QToolButton* m_newDate = nullptr;
    QToolButton* m_deleteDate = nullptr;
    QToolButton* m_calendar = nullptr;
    QToolButton* m_close = nullptr;
    bool m_gridLines = true;
    int m_dragZone = 0;
    QPoint m_dragStart;
    QRect m_dragRect;
};

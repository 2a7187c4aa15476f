#pragma once

#include "reminder/ReminderRows.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

// The rows of stgReminder. Grid row r (1 is the first data row) is model row
// r - 1; the header is the view's header. There is always at least one row.
class TReminderGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<TReminderRow> rows);
    const std::vector<TReminderRow>& rows() const { return m_rows; }
    // An empty row past the records.
    const TReminderRow& rowAt(int modelRow) const;
    int recordCount() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TReminderRow> m_rows;
    TReminderRow m_empty;
};

// stgReminderDrawCell: paints one cell from the row's look, with the icons of
// column 0 and the priority bar of column 5 instead of their texts.
class TReminderGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TReminderGridDelegate(const TReminderGridModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void stgReminderDrawCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const TReminderGridModel& m_model;
    mutable bool m_failureShown = false;
};

#pragma once

#include <QObject>

#include <functional>

class QWidget;
class TCommandTable;

// Sees every key pressed in the main window before the element with the focus
// and runs the command the table has for it. Until the window is fully
// created, and while another part holds the keyboard (a running search), it
// lets every key pass.
class TKeyDispatcher : public QObject
{
    Q_OBJECT

public:
    TKeyDispatcher(TCommandTable& table, QWidget& window, std::function<bool()> keysHeldElsewhere);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCommandTable& m_table;
    QWidget& m_window;
    std::function<bool()> m_keysHeldElsewhere;
};

/*
 * Shows a countdown window set up from the command-line arguments and runs the event loop.
 */
#include "TimerTool.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TTimerToolWindow window(parseTimerToolArguments(QApplication::arguments().mid(1)));
    window.show();
    return application.exec();
}

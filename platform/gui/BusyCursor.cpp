#include "BusyCursor.h"

#include <QApplication>
#include <QWidget>

TBusyCursor::TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The paint events queued by the closed dialog, and the new cursor, reach the
    // screen now; the user's input waits until the work is done.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

// CWaitCursor: the wait cursor for as long as a handler blocks the dialog on the
// network (an ONVIF request, an FTP connection test).
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CWaitCursor {
public:
    // Qt::BusyCursor where the window still takes a click (a test that can be cancelled).
    explicit CWaitCursor(Qt::CursorShape shape = Qt::WaitCursor) { QGuiApplication::setOverrideCursor(shape); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Qt-side access to the layer's handles and texts, for code that works with Qt
// directly (the window layer and the program's own controls).
#pragma once

#include <QIcon>
#include <QString>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

namespace platform {

QIcon IconOf(HICON hIcon);
QString ToQ(const char* s);
CString FromQ(const QString& s);
inline QString ToQ(const CString& s) { return ToQ(s.GetString()); }
// The key modifiers GetKeyState reports (set by the key filter for each key event).
void SetKeyModifiers(Qt::KeyboardModifiers mods);

} // namespace platform

// Qt-side access to the layer's handles and texts, for code that works with Qt
// directly (the window layer and the program's own controls).
#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

namespace platform {

QIcon IconOf(HICON hIcon);
// Narrow text is shown as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise
// (the older data files hold the latter); text coming back from Qt is UTF-8.
QString ToQ(const char* s);
CString FromQ(const QString& s);
inline QString ToQ(const CString& s) { return ToQ(s.GetString()); }

// A control keeps the bytes it was given beside the text it shows (a widget property,
// an item role), so that text the user left alone goes back byte for byte and still
// matches the stored text; text that was changed goes back as UTF-8.
inline constexpr const char* kTextBytesProperty = "norvantaTextBytes";
inline constexpr int kTextBytesRole = Qt::UserRole + 16;
inline QVariant KeptBytes(const char* s) { return QByteArray(s ? s : ""); }
bool KeptMatches(const QVariant& kept, const QString& shown);
CString TextBack(const QString& shown, const QVariant& kept);

// The key modifiers GetKeyState reports (set by the key filter for each key event).
void SetKeyModifiers(Qt::KeyboardModifiers mods);

} // namespace platform

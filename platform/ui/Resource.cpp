/*
 * Fills the header's static tables with registration calls and answers string and icon lookups
 * from them. An HICON wraps a QIcon that is cached per id and unwrapped by IconOf.
 */
#include "platform/ui/Resource.h"

#include <map>
#include <memory>

#include <QIcon>

#include "platform/ui/QtInterop.h"

namespace platform {

// Only the address is kept, so the template must stay alive.
void RegisterDialogTemplate(const DialogTemplate& t) { DialogTemplates()[t.id] = &t; }
void RegisterMenu(UINT id, std::vector<MenuTemplate> items) { MenuTemplates()[id] = std::move(items); }
void RegisterAccelerators(UINT id, std::vector<ACCEL> entries) { AccelTemplates()[id] = std::move(entries); }
void RegisterStrings(std::initializer_list<std::pair<UINT, const char*>> strings)
{
    for (const auto& s : strings) StringTable()[s.first] = s.second;
}

} // namespace platform

BOOL AfxLoadString(UINT nID, CString& rString)
{
    auto it = platform::StringTable().find(nID);
    // A string registered as null counts the same as a missing one.
    if (it == platform::StringTable().end() || !it->second) {
        rString.Empty();
        return FALSE;
    }
    rString = it->second;
    return TRUE;
}

struct HICON__ {
    QIcon icon;
};

HICON LoadIconResource(UINT nID)
{
    // Icons are shared for the life of the program, as the system's shared icons are.
    static std::map<UINT, std::unique_ptr<HICON__>> cache;
    auto it = cache.find(nID);
    if (it != cache.end()) return it->second.get();
    QIcon icon(QStringLiteral(":/res/icons/%1.png").arg(nID));
    // A PNG that is missing gives an icon with no sizes. This failure is not cached, so a later
    // call tries the file again.
    if (icon.availableSizes().isEmpty()) return nullptr;
    auto h = std::make_unique<HICON__>(HICON__{icon});
    HICON raw = h.get();
    cache.emplace(nID, std::move(h));
    return raw;
}

namespace platform {
// A null handle gives a null QIcon.
QIcon IconOf(HICON hIcon) { return hIcon ? hIcon->icon : QIcon(); }
} // namespace platform

/*
 * Ties the life of GDI+ to one object: the constructor starts it, and the destructor clears the
 * registered users and then shuts it down. Users are held as raw pointers, so a user destroyed
 * before the token must call RemoveUser first.
 */
#include "foundation/image/cGDIpToken.h"

#include "platform/gdiplus/GdiPlus.h"

#include <algorithm>

namespace gdip = platform::gdiplus;

namespace {
QString identityKey(const cGDIpUser* user) {
    return QString::number(reinterpret_cast<quintptr>(user));
}
} // namespace

cGDIpToken::cGDIpToken() {
    if (m_lngToken != 0) {
        return;
    }
    gdip::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    std::int32_t token = 0;
    // A failed start leaves the token at 0, and the destructor then skips both the Clear calls and
    // the shutdown.
    if (gdip::GdiplusStartup(&token, &input, nullptr) == gdip::Ok) {
        m_lngToken = token;
    }
}

cGDIpToken::~cGDIpToken() {
    if (m_lngToken == 0) {
        return;
    }
    if (m_blnHasUsers) {
        // Last to first; Clear may not unregister, so walk a copy.
        const auto users = m_colUsers;
        for (auto it = users.rbegin(); it != users.rend(); ++it) {
            it->second->Clear();
        }
        m_colUsers.clear();
        m_blnHasUsers = false;
    }
    // Comes after the Clear calls because GDI+ objects have to be released while GDI+ still runs.
    gdip::GdiplusShutdown(m_lngToken);
    m_lngToken = 0;
}

void cGDIpToken::AddUser(cGDIpUser* user) {
    m_blnHasUsers = true;
    if (!user) {
        return;
    }
    const QString key = identityKey(user);
    const bool known =
        std::any_of(m_colUsers.begin(), m_colUsers.end(), [&](const auto& e) { return e.first == key; });
    if (!known) {
        m_colUsers.emplace_back(key, user);
    }
}

void cGDIpToken::RemoveUser(cGDIpUser* user) {
    if (!m_blnHasUsers || !user) {
        return;
    }
    const QString key = identityKey(user);
    std::erase_if(m_colUsers, [&](const auto& e) { return e.first == key; });
}

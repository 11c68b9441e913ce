#pragma once

// Starts GDI+ when created and stops it when the last reference lets go.
// One token object lives in the program state (objGdipToken) for the whole
// run; every image object holds a counted reference to it and registers as a
// user, so GDI+ stops only after the last image has released its resources.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// What a registered user offers the token: releasing its GDI+ resources.
class cGDIpUser {
public:
    virtual void Clear() = 0;

protected:
    ~cGDIpUser() = default;
};

class cGDIpToken final {
public:
    cGDIpToken();
    ~cGDIpToken();
    cGDIpToken(const cGDIpToken&) = delete;
    cGDIpToken& operator=(const cGDIpToken&) = delete;

    // The GDI+ token; 0 when GDI+ is not running.
    [[nodiscard]] std::int32_t Token() const { return m_lngToken; }

    // Remembers a user by its identity (the list holds no reference).
    void AddUser(cGDIpUser* user);
    void RemoveUser(cGDIpUser* user);

private:
    std::int32_t m_lngToken = 0;
    bool m_blnHasUsers = false; // the collection exists once the first user came
    std::vector<std::pair<QString, cGDIpUser*>> m_colUsers;
};

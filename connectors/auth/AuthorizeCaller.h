#pragma once

namespace connectors {

// The connector that opens a two-step authorization window. The window only
// ever answers through OK: true when the user pressed its main button, false
// for every other way of closing it.
class AuthorizeCaller {
public:
    virtual void OK(bool value) = 0;
    [[nodiscard]] virtual bool OK() const = 0;

protected:
    AuthorizeCaller() = default;
    AuthorizeCaller(const AuthorizeCaller&) = default;
    AuthorizeCaller& operator=(const AuthorizeCaller&) = default;
    ~AuthorizeCaller() = default;
};

} // namespace connectors

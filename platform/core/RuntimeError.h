#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace platform {

// A run-time error as the system's procedures raise and handle it: a number,
// a description and the source that raised it. Library failures are turned
// into this type inside the platform layers; it never crosses a Qt event
// handler.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::int64_t number, QString description, QString source = {});

    [[nodiscard]] std::int64_t number() const noexcept { return number_; }
    [[nodiscard]] const QString& description() const noexcept { return description_; }
    [[nodiscard]] const QString& source() const noexcept { return source_; }

private:
    std::int64_t number_;
    QString description_;
    QString source_;
};

// Standard error numbers of the run-time library.
namespace errors {
inline constexpr std::int64_t InvalidCall = 5;
inline constexpr std::int64_t Overflow = 6;
inline constexpr std::int64_t SubscriptOutOfRange = 9;
inline constexpr std::int64_t TypeMismatch = 13;
inline constexpr std::int64_t FileNotFound = 53;
inline constexpr std::int64_t PermissionDenied = 70;
inline constexpr std::int64_t PathFileAccess = 75;
inline constexpr std::int64_t PathNotFound = 76;
inline constexpr std::int64_t ObjectNotSet = 91;
inline constexpr std::int64_t CannotCreateObject = 429;
inline constexpr std::int64_t KeyAlreadyExists = 457;
} // namespace errors

} // namespace platform

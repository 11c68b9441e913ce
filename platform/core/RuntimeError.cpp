/*
 * Builds the exception; the base copies the text before it is moved into description_.
 */
#include "platform/core/RuntimeError.h"

namespace platform {

RuntimeError::RuntimeError(std::int64_t number, QString description, QString source)
    : std::runtime_error(description.toStdString()), number_(number), description_(std::move(description)),
      source_(std::move(source)) {}

} // namespace platform

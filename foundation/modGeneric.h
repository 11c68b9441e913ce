#pragma once

#include <QString>
#include <cstdint>

namespace modGeneric {

inline constexpr std::int32_t vbNormal = 0;
inline constexpr std::int32_t vbDirectory = 16;

// "#RRGGBB" of a colour in blue-green-red form (red in the low byte); an
// 8-digit value (a system colour) gives its digits 7-8, 3-4 and 1-2.
[[nodiscard]] QString ColorToHTML(std::int32_t lngColor);

// Kind 0: a file (hidden ones too; folders do not count; a path ending in the
// separator never does; wildcards match as a pattern). Kind 16: a folder.
// Never raises: a path the file system rejects gives False.
[[nodiscard]] bool FileExists(const QString& strPath, std::int32_t lngType = vbNormal);

} // namespace modGeneric

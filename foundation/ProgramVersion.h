#pragma once

// The program's own major and minor version numbers (the build's project version).
[[nodiscard]] int ProgramMajorVersion();
[[nodiscard]] int ProgramMinorVersion();

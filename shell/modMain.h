#pragma once

#include <QString>

namespace modMain {

// The main program's start routine: fills the program state, refuses a second
// copy, reads the start-up settings and brings up the program. Returns false
// when the program ended during start-up (the message loop must not run).
bool Main(const QString& strCommandLine);

} // namespace modMain

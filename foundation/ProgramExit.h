#pragma once

#include <functional>

// The program's exit steps as the tray menu's exit command takes them after
// its Yes, reachable from code below the shell. The tray host fills the hook
// when it loads and empties it when it is unloaded; without it the program
// simply ends.
namespace ProgramExit {

// Runs the exit steps (without asking); callers return right after.
void ExitProgram();

// Sets the steps (an empty hook restores the default: platform::ui::End).
// Returns the hook set before.
using ExitHook = std::function<void()>;
ExitHook setExitHook(ExitHook hook);

} // namespace ProgramExit

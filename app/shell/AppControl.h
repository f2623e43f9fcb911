#pragma once

#include <functional>

// Ends the program at once (no exit sequence), as the login's Cancel and a critical update
// do. Tests replace the action to see that it happened.
namespace appcontrol {

void EndProgram();
// True once EndProgram ran: start-up stops instead of going on to the login.
bool EndRequested();
void setEndProgramAction(std::function<void()> action); // nullptr restores the default

} // namespace appcontrol

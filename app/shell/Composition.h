#pragma once

namespace app {
class AppContext;
}

// The program's table of contents: registers the classes the program creates by class
// name and installs every part of the program with the one context, in the order below.
// main() calls it first; the end-to-end tests call it the same way.
void composeProgram(app::AppContext& context);

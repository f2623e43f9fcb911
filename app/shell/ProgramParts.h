#pragma once

// The program's composition root: registers every class the program creates by class
// name, so that the libraries that define them are loaded and creatable. main() calls it
// first; the end-to-end tests call it the same way.
void installProgramParts();

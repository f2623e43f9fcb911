#pragma once

// Makes the login load frmMain. The program gets this at start-up by linking the library
// whole; tests call it themselves.
void installMainWindowLoader();

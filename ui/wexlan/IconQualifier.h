#pragma once

// The kind of a status line; the value is also the index of the line's icon.
enum IconQualifier : int {
    icqNone = 0, // no icon, bold text: a heading
    icqOK = 1,
    icqRun = 2,
    icqWarn = 3,
    icqStop = 4,
    icqTime = 5,
};

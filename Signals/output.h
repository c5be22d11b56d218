// Whole lines to standard output, which may stall, be non-blocking, fill
// up or fail; and the one line on standard error that ends the program.
#pragma once

#include <string_view>

// Writes the whole line after the rest of the one before, if a failed
// write cut that. A failed write has no one to tell. Only a line that was
// cut part-way keeps its rest; a line of which nothing was written is
// lost, so that what comes once there is room again is the current line,
// never a stale one, and what is written is whole lines in order. Safe
// inside a signal handler. The line must be one of the program's constant
// lines, since the rest of a cut one is kept to be written later.
void writeLine(std::string_view line);

// Ends the program with status 1 after one line on standard error that
// names the call and the error in errno, for a call it cannot do without,
// which only a filter or a broken system makes fail. Safe inside a signal
// handler.
[[noreturn]] void endWithError(const char *call);

// Whole lines to standard output, which may stall, be non-blocking, fill
// up or fail; and the one line on standard error that ends the program.
#pragma once

#include <string_view>

// Writes the whole line after the rest of the one before, if a failed
// write, which has no one to tell, cut that. A line of which nothing was
// written is lost, so that once there is room again the current line
// comes, never a stale one: whole lines in order. Safe in a signal
// handler. The line must be one of the program's constant lines, since
// the rest of a cut one is kept to be written later.
void writeLine(std::string_view line);

// For a call the program cannot do without, which only a filter or a
// broken system makes fail: writes one line on standard error naming it
// and the error in errno, and ends with status 1. Safe in a signal handler.
[[noreturn]] void endWithError(const char *call);

// The end of the program: every window of the set destroyed at once.
#pragma once

#include "ProgramWindows.h"

// Destroys every window of `windows` at once, without the closing steps of
// any of them: the program is ending. Kept apart from ProgramWindows, which
// the windows themselves include, so that the set needs no window's header.
void DestroyWindows(ProgramWindows& windows);

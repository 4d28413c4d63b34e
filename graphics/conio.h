// SPDX-License-Identifier: MIT
// The console library's keyboard calls, over the host's DOS keyboard buffer.
#pragma once

// True when a key is waiting.
int kbhit();
// The next key's character code, without echo, waiting for one; an extended key gives 0 and then
// its scan code.
int getch();

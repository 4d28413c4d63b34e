// SPDX-License-Identifier: MIT
// The program's command line (lumora --help tells it all). Internal to the host; the boots use it.
#pragma once

#include "host/host.h"

namespace host {

// The options that argv asks for. --help prints the help text and ends the program with status
// 0; a bad command line ends it with status 2 after one line that says what is wrong.
Options parse_command_line(int argc, char** argv);

}  // namespace host

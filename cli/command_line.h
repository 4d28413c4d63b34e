// SPDX-License-Identifier: MIT
// The command line as every program of the game reads it: long options, with their values as the
// next argument or after '='; -h as --help; --version; '--' ends the options. A bad command line
// ends the program with one line on the error stream and status 2.
//
// Safe to use before static objects are constructed (the game's boot runs that early).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace cli {

// An option a program takes besides --help, -h and --version.
struct Option {
    const char* name;   // "--data"
    const char* value;  // what it needs, for the error line ("a directory"); null for a flag
};

// An option as given, in the order given.
struct Given {
    std::string name;
    std::string value;  // empty for a flag
};

struct CommandLine {
    std::vector<Given> options;
    std::vector<std::string> operands;
};

// Reads the arguments against `options`. Only when the whole line is good: --help (or -h) writes
// `help` to standard output and --version the version, and either ends the program with status
// 0 (kStatusStandardOutput when standard output could not take it). Anything wrong ends it
// through usage_error. `program` names it in every line. From here on standard output is
// checked when the program exits (standard_output.h).
CommandLine read(int argc, char** argv, const char* program, const char* help,
                 std::initializer_list<Option> options);

// "PROGRAM: WHAT; try 'PROGRAM --help'" on the error stream, and status 2.
[[noreturn]] void usage_error(const char* program, const std::string& what);

// The project's version, as the build knows it ("1.0.0").
const char* version();

}  // namespace cli

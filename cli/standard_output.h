// SPDX-License-Identifier: MIT
// Standard output, checked as every file the programs write is: what a program prints there (a
// help, the version, a table, a line about a file) and could not be written is a failure, said
// in one line on the error stream, with a status of its own, the same in every program.
#pragma once

namespace cli {

// The exit status of a program that would have ended well but lost what it wrote to standard
// output.
constexpr int kStatusStandardOutput = 8;

// Flushes and closes standard output. Returns false, after "PROGRAM: cannot write to standard
// output: WHY; ..." on the error stream, when anything written there was lost. Only the first
// call does so; later ones return true. Standard output closed from the start, with nothing
// written to it, is no failure. `lost` is the errno of a write that failed before, when the
// caller saw it (the rest of a long text that never reached the buffer): the line says why.
bool close_standard_output(const char* program, int lost = 0);

// Has close_standard_output run when the program exits, and ends it with kStatusStandardOutput
// instead of 0 when it failed. cli::read does this for every program.
void check_standard_output_at_exit(const char* program);

}  // namespace cli

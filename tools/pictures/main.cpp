// SPDX-License-Identifier: MIT
// lumora-pictures: for people who make replacement pictures for the game.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "tools/pictures/picture_files.h"

namespace {

constexpr char kProgram[] = "lumora-pictures";

const char kHelp[] =
    "Usage: lumora-pictures COMMAND FILE...\n"
    "\n"
    "The pictures of Lumora's KENO.DAT, for people who make replacements.\n"
    "\n"
    "  unpack KENO.DAT DIR   the 11 pictures as PNG files of the 16 default colours\n"
    "                        in DIR (made when missing)\n"
    "  pack DIR KENO.DAT     KENO.DAT from such pictures (the 16 default colours)\n"
    "  check KENO.DAT        every rule the game relies on: a line a fault, or 'ok'\n"
    "  screens KENO.DAT DIR  title.png and playing.png as the game shows them\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "Exit status: 0 done (check: the file is good), 1 a file could not be read or\n"
    "written (check: the file breaks a rule), 2 a bad command line (check: the file\n"
    "cannot be read), 8 standard output could not be written.\n"
    "\n"
    "More in lumora-pictures(6).\n";

struct Command {
    const char* name;
    const char* operands;  // for the error line
    // Operands after the command's name, which is not counted.
    size_t count;
};

// main looks names up here and then picks the function by name again, so a new command needs a row
// here and a line there. With the row alone, `done` stays false and the program fails with an
// empty message.
constexpr Command kCommands[] = {
    {"unpack", "KENO.DAT and a folder", 2},
    {"pack", "a folder and KENO.DAT", 2},
    {"check", "KENO.DAT", 1},
    {"screens", "KENO.DAT and a folder", 2},
};

// Returns the exit status as well as printing, so that main can return its result directly.
int fail(const std::string& error) {
    std::cerr << kProgram << ": " << error << '\n';
    return 1;
}

}  // namespace

// The checks run in order: a command is given, it is known, its operand count is right. Only then
// are args[1] and args[2] read. The code after each usage_error relies on that call not returning.
int main(int argc, char** argv) {
    const cli::CommandLine line = cli::read(argc, argv, kProgram, kHelp, {});
    const std::vector<std::string>& args = line.operands;
    if (args.empty()) cli::usage_error(kProgram, "no command");
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (args[0] == c.name) command = &c;
    }
    if (!command) cli::usage_error(kProgram, "unknown command '" + cli::quote(args[0]) + "'");
    // The extra one is the command's own name: unpack, with 2 operands, needs 3 entries in args.
    if (args.size() != command->count + 1)
        cli::usage_error(kProgram, args[0] + " takes " + command->operands);

    std::string error;
    // check has three exit statuses and prints its own messages, so it bypasses `done` and fail.
    if (args[0] == "check") return pictures::check_file(args[1], std::cout, std::cerr);
    bool done = false;
    if (args[0] == "unpack") done = pictures::unpack(args[1], args[2], error);
    if (args[0] == "pack") done = pictures::pack(args[1], args[2], error);
    if (args[0] == "screens") done = pictures::screens(args[1], args[2], error);
    return done ? 0 : fail(error);
}

// SPDX-License-Identifier: MIT
// lumora-pictures: for people who make replacement pictures for the game.
#include <cstring>
#include <iostream>
#include <string>

#include "tools/pictures/picture_files.h"

namespace {

const char kUsage[] =
    "usage: lumora-pictures unpack KENO.DAT DIR   the 11 pictures as PNG files in DIR\n"
    "       lumora-pictures pack DIR KENO.DAT     the file from such pictures (16 default colours)\n"
    "       lumora-pictures check KENO.DAT        every rule the game relies on; status 0 when\n"
    "                                             good, 1 with faults, 2 when unreadable\n"
    "       lumora-pictures screens KENO.DAT DIR  title.png and playing.png as the game shows "
    "them\n";

int fail(const std::string& error) {
    std::cerr << "lumora-pictures: " << error << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::string error;
    if (command == "check" && argc == 3) return pictures::check_file(argv[2], std::cout, std::cerr);
    if (command == "unpack" && argc == 4)
        return pictures::unpack(argv[2], argv[3], error) ? 0 : fail(error);
    if (command == "pack" && argc == 4)
        return pictures::pack(argv[2], argv[3], error) ? 0 : fail(error);
    if (command == "screens" && argc == 4)
        return pictures::screens(argv[2], argv[3], error) ? 0 : fail(error);
    std::cerr << "lumora-pictures: " << (command.empty() ? "no command" : "bad command line")
              << "; run lumora-pictures --help for the commands\n";
    return 2;
}

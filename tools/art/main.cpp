// SPDX-License-Identifier: MIT
// lumora-art: draws every picture of the game and writes KENO.DAT, the desktop icons and the
// window's icon as a source file for the program.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "formats/output_file.h"
#include "formats/png_file.h"
#include "tools/art/art.h"
#include "tools/pictures/picture_files.h"
#include "tools/pictures/rules.h"

namespace {

// Draws the pictures in memory, joins their encoded bytes into one data file and checks that
// against the game's rules before anything reaches the disk. Sizes are parsed first, so a bad one
// is reported before any drawing. Once the check passes, the data file goes out, then the folder
// is made, then the desktop icons, the maskable ones and the window's icon as C++ source. The
// writing helpers return false and fill `error`, and main carries that result through one flag to
// the exit status.
constexpr char kProgram[] = "lumora-art";
// What a person does about an output that cannot be written.
constexpr char kWhatToDo[] = "check that the folder can be written and has room";

// The window's icon as colour indices, compiled into the program so that it needs no file.
bool write_window_icon(const std::string& path, int size, std::string& error) {
    const art::Canvas icon = art::icon(size);
    std::ostringstream out;
    // The names are defined with `host::` in front, which C++ accepts only if the included header
    // has already declared them in that namespace.
    out << "// The window's icon, drawn by lumora-art.\n"
           "#include \"host/window_icon.h\"\n\n"
           "const int host::window_icon_size = "
        << size << ";\n"
        << "const uint8_t host::window_icon[" << size * size << "] = {\n";
    for (int y = 0; y < icon.height(); ++y) {
        out << "   ";
        // Without the cast to int, a uint8_t would be streamed as a raw character instead of a
        // number. Pixels outside the balls come out as 16, the value of `clear`.
        for (int x = 0; x < icon.width(); ++x) out << ' ' << int(icon.at(x, y)) << ',';
        out << '\n';
    }
    out << "};\n";
    const std::string text = out.str();
    std::string why;
    if (!host::files::write_whole(path, text.data(), text.size(), why)) {
        error = "cannot write '" + cli::quote_path(path) + "': " + why + "; " + kWhatToDo;
        return false;
    }
    return true;
}

// An icon as a palette PNG of the 16 default colours, its `clear` pixels transparent.
bool write_icon(const std::string& path, const art::Canvas& icon, std::string& error) {
    // Seventeen entries: 0 to 15 take the palette's colours, and 16 stays 0 as the slot for
    // `clear`, whose index is also passed on as the transparent one.
    std::vector<uint32_t> palette(art::clear + 1, 0);
    for (int i = 0; i < art::clear; ++i) palette[i] = pictures::rgb_of(i);
    std::string why;
    if (!host::png::write_indexed(path, icon.width(), icon.height(), icon.picture().pixels.data(),
                                  palette, why, art::clear)) {
        error = "cannot write '" + cli::quote_path(path) + "': " + why + "; " + kWhatToDo;
        return false;
    }
    return true;
}

// A size of an icon, as the command line gives it.
int icon_size(const std::string& text) {
    char* end = nullptr;
    long size = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "64x" leaves `end` on the x and is
    // refused. A number too large for long comes back as the type's limit and fails the range
    // test.
    if (text.empty() || *end != '\0' || size < 16 || size > 1024)
        cli::usage_error(kProgram, "icon size '" + cli::quote(text) +
                                       "' is not a number of pixels from 16 to 1024");
    return static_cast<int>(size);
}

const char kHelp[] =
    "Usage: lumora-art [--maskable SIZE]... KENO.DAT ICON_DIR WINDOW_SIZE [SIZE...]\n"
    "\n"
    "Draws every picture of Lumora and writes them as KENO.DAT; in ICON_DIR, the\n"
    "window's icon (WINDOW_SIZE pixels square) as window_icon.cpp and the desktop\n"
    "icons as lumora-SIZE.png. Nothing is written when a picture breaks a rule the\n"
    "game relies on.\n"
    "\n"
    "  --maskable SIZE  also the web page's icon for launchers that cut their own\n"
    "                   shape out of it, as lumora-maskable-SIZE.png\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 done, 1 a picture broke a rule or a file could not be written,\n"
    "2 a bad command line, 8 standard output could not be written.\n";

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine line = cli::read(argc, argv, kProgram, kHelp,
                                            {{"--maskable", "an icon size"}});
    if (line.operands.size() < 3)
        cli::usage_error(kProgram, "give the KENO.DAT, the icon folder and the icon sizes");
    // The window's icon size, then those of the desktop's icons.
    std::vector<int> sizes;
    // The third operand lands in sizes[0], the window's icon; any further ones are desktop icons.
    for (size_t i = 2; i < line.operands.size(); ++i) sizes.push_back(icon_size(line.operands[i]));
    std::vector<int> maskable;
    // `--maskable` is the one option declared above, so every value is taken as a size without
    // looking at the option's name. A second option would need a test here.
    for (const cli::Given& option : line.options) maskable.push_back(icon_size(option.value));
    // The order must match kBlockTable in layout.h: title, four strips, panel, then the buttons
    // from play to erase.
    std::vector<art::Canvas> blocks;
    blocks.push_back(art::title_picture());
    for (art::Canvas& strip : art::board_strips()) blocks.push_back(std::move(strip));
    blocks.push_back(art::side_panel());
    for (art::Button b : {art::Button::play, art::Button::quit, art::Button::coin,
                          art::Button::max_bet, art::Button::erase})
        blocks.push_back(art::button(b));

    std::vector<uint8_t> file;
    for (const art::Canvas& block : blocks) {
        std::vector<uint8_t> bytes = image_block::encode(block.picture());
        // Blocks are joined with no header or padding, so each starts at the sum of the encoded
        // sizes before it.
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::string> faults = pictures::check(file.data(), file.size());
    for (const std::string& fault : faults) std::cerr << "lumora-art: " << fault << '\n';
    if (!faults.empty()) {
        std::cerr << "lumora-art: the pictures break the rules above; nothing written\n";
        return 1;
    }
    std::string error;
    bool written = pictures::write_file(line.operands[0], file, error);
    const std::string dir = line.operands[1] + "/";
    std::error_code made;
    // With an error_code this overload reports failure instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(line.operands[1], made);
    // Testing `written` first keeps an earlier message about the data file from being replaced.
    if (written && made) {
        error = "cannot make the folder '" + cli::quote_path(line.operands[1]) +
                "': " + made.message() + "; give another";
        written = false;
    }
    // Starts at 1 to pass over the window's size: operands ending in 32 48 64 give lumora-48.png
    // and lumora-64.png here, and 32 is used below.
    for (size_t i = 1; i < sizes.size(); ++i) {
        const int size = sizes[i];
        // After a failure && skips both drawing and writing, so `error` still holds the first
        // cause. Files written before it stay in place.
        written = written && write_icon(dir + "lumora-" + std::to_string(size) + ".png",
                                        art::icon(size), error);
    }
    for (int size : maskable) {
        written = written && write_icon(dir + "lumora-maskable-" + std::to_string(size) + ".png",
                                        art::maskable_icon(size), error);
    }
    written = written && write_window_icon(dir + "window_icon.cpp", sizes[0], error);
    if (!written) {
        std::cerr << "lumora-art: " << error << '\n';
        return 1;
    }
    return 0;
}

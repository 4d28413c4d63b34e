// lumora-art: draws every picture of the game and writes KENO.DAT and the desktop icon.
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tools/art/art.h"
#include "tools/pictures/picture_files.h"
#include "tools/pictures/rules.h"

namespace {

constexpr char kProgram[] = "lumora-art";

const char kHelp[] =
    "Usage: lumora-art KENO.DAT ICON.png\n"
    "\n"
    "Draws every picture of Lumora and writes them as KENO.DAT, and the desktop icon\n"
    "(128 x 128) as ICON.png. Nothing is written when a picture breaks a rule the\n"
    "game relies on.\n"
    "\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 done, 1 a picture broke a rule or a file could not be written,\n"
    "2 a bad command line.\n";

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine line = cli::read(argc, argv, kProgram, kHelp, {});
    if (line.operands.size() != 2)
        cli::usage_error(kProgram, "give the KENO.DAT and the icon to write");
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
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::string> faults = pictures::check(file.data(), file.size());
    for (const std::string& fault : faults) std::cerr << "lumora-art: " << fault << '\n';
    if (!faults.empty()) {
        std::cerr << "lumora-art: the pictures break the rules above; nothing written\n";
        return 1;
    }
    std::string error;
    if (!pictures::write_file(line.operands[0], file, error) ||
        !pictures::write_png(line.operands[1], art::icon().picture(), error)) {
        std::cerr << "lumora-art: " << error << '\n';
        return 1;
    }
    return 0;
}

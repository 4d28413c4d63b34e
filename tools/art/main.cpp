// lumora-art: draws every picture of the game and writes KENO.DAT and the desktop icon.
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/art.h"
#include "tools/pictures/picture_files.h"
#include "tools/pictures/rules.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "lumora-art: usage: lumora-art KENO.DAT ICON.png (the picture file and a "
                     "128 x 128 icon to write)\n";
        return 2;
    }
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
    if (!pictures::write_file(argv[1], file, error) ||
        !pictures::write_png(argv[2], art::icon().picture(), error)) {
        std::cerr << "lumora-art: " << error << '\n';
        return 1;
    }
    return 0;
}

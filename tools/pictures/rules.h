// The rules the game relies on in KENO.DAT, checked over the file's bytes, and the two screens
// the game builds from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_block.h"
#include "tools/pictures/layout.h"

namespace pictures {

struct Blocks {
    std::array<image_block::Picture, kBlocks> picture;
    std::array<bool, kBlocks> present{};  // read in full with a header that matches its size
    std::array<bool, kBlocks> shaped{};   // present, and of the shape the game relies on
};

// Splits a file into its blocks; every block that is cut short, disagrees with its header or has
// the wrong shape adds one line to `faults`.
Blocks read_blocks(const uint8_t* data, size_t size, std::vector<std::string>& faults);

// What is wrong with the shape of a picture for block `index`; empty when it fits.
std::string shape_fault(int index, int width, int height);

// 640 x 480 colour indices as the game leaves them after building a screen: red, then every
// well-shaped block at its place. `owner`, when given, gets the block index that set each pixel
// (-1 for the background).
std::vector<uint8_t> title_screen(const Blocks& blocks);
std::vector<uint8_t> playing_screen(const Blocks& blocks, std::vector<int8_t>* owner = nullptr);

// Every rule the game relies on, one line a violation (empty when the file is good).
std::vector<std::string> check(const uint8_t* data, size_t size);

}  // namespace pictures

// SPDX-License-Identifier: MIT
#include "tools/pictures/picture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "cli/quote.h"
#include "formats/ega_palette.h"
#include "formats/output_file.h"
#include "formats/png_file.h"
#include "formats/read_file.h"
#include "tools/pictures/layout.h"
#include "tools/pictures/rules.h"

namespace pictures {
namespace fs = std::filesystem;

// Turns a picture data file into PNG files and back, draws two whole screens from it, and lists
// the rules it breaks. Pixels travel as colour indices 0 to 15; the two colour functions convert
// them to RGB and back, and the PNG writer and reader are built on them. Unpacking and drawing
// screens read the data file before they touch the output folder, while packing gathers its
// pictures first and writes last. These steps return false with a message in `error`; the check
// prints its findings and returns a status instead.
uint32_t rgb_of(int index) {
    return host::ega_rgb(host::kDefaultPalette[index & 15]);
}

// Searches from 0 up, so if two entries shared a colour the lower index would win. The mask drops
// the top byte: 0xFF0000AA is looked up as 0x0000AA.
int index_of(uint32_t rgb) {
    for (int i = 0; i < 16; ++i)
        if (rgb_of(i) == (rgb & 0xFFFFFF)) return i;
    return -1;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::string text;
    host::files::ReadFailure failure;
    if (!host::files::read_whole(path, host::files::kReadLimit, text, failure)) {
        const std::string why = host::files::describe(failure, host::files::kReadLimit);
        // The folder case is picked out by its errno value and tested first, then the size limit;
        // what remains gets the general message with the reason from describe.
        error = cli::quote_path(path) +
                (failure.code == EISDIR ? ": is a folder, not a file; give the path of the file"
                 : failure.kind == host::files::ReadFailure::too_large
                     ? ": is " + why + ", far too large for a picture file; check the path"
                     : ": cannot read it (" + why + "); check the path");
        return false;
    }
    // Reached only after a complete read, so a failure leaves the caller's `bytes` as they were.
    // The conversion to uint8_t brings each char into 0 to 255, whether or not char is signed.
    bytes.assign(text.begin(), text.end());
    return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string why;
    // Folders come before the file, which could not be created in a folder that does not exist.
    if (!host::files::make_folders_for(path, why)) {
        error = cli::quote_path(path) + ": cannot make its folder (" + why + "); choose another";
        return false;
    }
    if (!host::files::write_whole(path, bytes.data(), bytes.size(), why)) {
        error = cli::quote_path(path) + ": cannot write it (" + why +
                "); check that its folder is writable and has room";
        return false;
    }
    return true;
}

bool write_png(const std::string& path, const image_block::Picture& picture, std::string& error) {
    std::vector<uint32_t> palette(16);
    for (int i = 0; i < 16; ++i) palette[i] = rgb_of(i);
    std::vector<uint8_t> indices(picture.pixels.size());
    // Keeps the low four bits so that each index has an entry in the 16-colour palette: 17 becomes
    // 1.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = picture.pixels[i] & 15;
    std::string why;
    if (!host::png::write_indexed(path, picture.width, picture.height, indices.data(), palette,
                                  why)) {
        error = cli::quote_path(path) + ": cannot write it (" + why +
                "); check that the folder is writable";
        return false;
    }
    return true;
}

bool read_png(const std::string& path, image_block::Picture& picture, std::string& error) {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    std::string why;
    if (!host::png::read_rgb(path, width, height, rgb, why)) {
        error = cli::quote_path(path) + ": cannot read it (" + why +
                "); unpack a KENO.DAT to see the pictures "
                "it needs";
        return false;
    }
    // Filled apart from the caller's picture and moved into it at the end, so a bad pixel halfway
    // through leaves `picture` unchanged.
    image_block::Picture read;
    read.width = width;
    read.height = height;
    read.pixels.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        int index = index_of(rgb[i]);
        if (index < 0) {
            // Exactly room for '#', six hex digits and the closing null. The mask on the next line
            // keeps the number to six digits.
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%06X", rgb[i] & 0xFFFFFF);
            // Pixels lie row by row, so the remainder is the column and the quotient the row, both
            // from 0: at width 640, i = 1283 is pixel (3, 2).
            error = cli::quote_path(path) + ": pixel (" + std::to_string(i % width) + ", " +
                    std::to_string(i / width) + ") is " + colour +
                    ", not one of the 16 default colours; paint it with one of them";
            return false;
        }
        read.pixels[i] = static_cast<uint8_t>(index);
    }
    picture = std::move(read);
    return true;
}

namespace {

// The blocks of a file the game could draw, or the first reason it could not.
bool read_keno_dat(const std::string& dat, Blocks& blocks, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_file(dat, bytes, error)) return false;
    std::vector<std::string> faults;
    blocks = read_blocks(bytes.data(), bytes.size(), faults);
    // Only presence counts here: a block that is whole but has the wrong shape still passes. Each
    // absent block has added a line to `faults`, so front() has something to return.
    for (int i = 0; i < kBlocks; ++i)
        if (!blocks.present[i]) {
            error = cli::quote_path(dat) + ": " + faults.front() +
                    "; run lumora-pictures check on it";
            return false;
        }
    return true;
}

bool make_dir(const std::string& dir, std::string& error) {
    std::error_code failed;
    // A folder that already exists is no error, though the call then returns false; that is why
    // the error code is tested and not the result.
    fs::create_directories(dir, failed);
    if (failed) {
        error = cli::quote_path(dir) + ": cannot make the folder (" + failed.message() +
                "); choose another";
        return false;
    }
    return true;
}

}  // namespace

bool unpack(const std::string& dat, const std::string& dir, std::string& error) {
    Blocks blocks;
    // The order matters: a data file that cannot be used stops here before the folder is made.
    if (!read_keno_dat(dat, blocks, error) || !make_dir(dir, error)) return false;
    // Stops at the first picture that fails; those written before it stay in the folder.
    for (int i = 0; i < kBlocks; ++i)
        if (!write_png((fs::path(dir) / kBlockTable[i].file).string(), blocks.picture[i], error))
            return false;
    return true;
}

bool pack(const std::string& dir, const std::string& dat, std::string& error) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kFileSize);
    // Blocks are joined in table order with nothing added between them, so the table's order fixes
    // where each picture lands in the file.
    for (int i = 0; i < kBlocks; ++i) {
        std::string path = (fs::path(dir) / kBlockTable[i].file).string();
        image_block::Picture picture;
        if (!read_png(path, picture, error)) return false;
        // Tested before encoding, since a picture of another size would change its block's length
        // and shift the blocks after it.
        std::string fault = shape_fault(i, picture.width, picture.height);
        if (!fault.empty()) {
            error = cli::quote_path(path);
            error += " is " + fault;
            return false;
        }
        std::vector<uint8_t> block = image_block::encode(picture);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    // Written only once all the pictures have been read and encoded, so one bad picture leaves an
    // existing data file untouched.
    return write_file(dat, bytes, error);
}

bool screens(const std::string& dat, const std::string& dir, std::string& error) {
    Blocks blocks;
    if (!read_keno_dat(dat, blocks, error) || !make_dir(dir, error)) return false;
    auto write = [&](const char* name, std::vector<uint8_t> pixels) {
        image_block::Picture screen{kScreenWidth, kScreenHeight, std::move(pixels)};
        return write_png((fs::path(dir) / name).string(), screen, error);
    };
    // The && skips the second screen when the first cannot be written, which also keeps the first
    // message in `error`.
    return write("title.png", title_screen(blocks)) && write("playing.png", playing_screen(blocks));
}

int check_file(const std::string& dat, std::ostream& out, std::ostream& err) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_file(dat, bytes, error)) {
        err << "lumora-pictures: " << error << '\n';
        return 2;
    }
    // Works on the raw bytes and not through read_keno_dat, which gives up with a single reason;
    // this way a damaged file gets its full list of faults.
    std::vector<std::string> faults = check(bytes.data(), bytes.size());
    for (const std::string& fault : faults) out << cli::quote_path(dat) << ": " << fault << '\n';
    if (faults.empty()) out << cli::quote_path(dat) << ": ok\n";
    return faults.empty() ? 0 : 1;
}

}  // namespace pictures

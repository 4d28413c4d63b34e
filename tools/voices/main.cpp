// SPDX-License-Identifier: MIT
// lumora-voices: writes the game's voice files, or the voice driver image.
//
//   lumora-voices DIR              KNODATA1.DAT .. KNODATA4.DAT into DIR
//   lumora-voices --driver FILE    the voice driver image (CT-VOICE.DRV)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "formats/output_file.h"
#include "formats/voc.h"
#include "formats/voice_driver.h"
#include "tools/voices/synth.h"

namespace {

// Writes the synthesised voice files into a folder, or a driver image to one named file. Both ways
// end in the same helper, which makes the folders, writes the bytes and prints its own message on
// failure, so the caller only has to turn its result into an exit status.
constexpr char kProgram[] = "lumora-voices";

// Whole or not at all: a full disk leaves no voice file cut short.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    // The folders have to exist before the file can be created. This matters most for the driver
    // image, as its path has had no folder made for it earlier.
    if (!host::files::make_folders_for(path, error)) {
        std::fprintf(stderr, "%s: cannot make the folder of '%s': %s; choose another\n", kProgram,
                     cli::quote_path(path).c_str(), error.c_str());
        return false;
    }
    if (!host::files::write_whole(path, bytes.data(), bytes.size(), error)) {
        std::fprintf(stderr,
                     "%s: cannot write '%s': %s; check that the folder can be written and has "
                     "room\n",
                     kProgram, cli::quote_path(path).c_str(), error.c_str());
        return false;
    }
    return true;
}

const char kHelp[] =
    "Usage: lumora-voices DIR\n"
    "       lumora-voices --driver FILE\n"
    "\n"
    "Synthesises Lumora's own voice files KNODATA1.DAT to KNODATA4.DAT into DIR\n"
    "(made when missing), or writes the image of its voice driver (CT-VOICE.DRV) to\n"
    "FILE.\n"
    "\n"
    "  --driver FILE  write the voice driver image instead of the voice files\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be written, 2 a bad command line,\n"
    "8 standard output could not be written.\n"
    "\n"
    "More in lumora-voices(6).\n";

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine line = cli::read(argc, argv, kProgram, kHelp,
                                            {{"--driver", "a file to write"}});
    if (!line.options.empty()) {
        if (!line.operands.empty())
            cli::usage_error(kProgram, "--driver takes no folder besides its file");
        // --driver is the one option declared above, so a second entry in the list can only be a
        // repeat of it.
        if (line.options.size() > 1) cli::usage_error(kProgram, "--driver is given twice");
        return write_file(line.options[0].value, host::sound_card::driver_image()) ? 0 : 1;
    }
    if (line.operands.empty()) cli::usage_error(kProgram, "no folder to write the voices to");
    if (line.operands.size() > 1)
        cli::usage_error(kProgram, "unexpected argument '" + cli::quote(line.operands[1]) + "'");
    std::string dir = line.operands[0];
    // Also guards dir.back() further down, which is undefined on an empty string.
    if (dir.empty()) cli::usage_error(kProgram, "the folder's name is empty");
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    // Tests the error code and not the call's result, which is false for a folder that already
    // exists.
    if (failed) {
        std::fprintf(stderr, "%s: cannot make the folder '%s': %s; choose another\n", kProgram,
                     cli::quote_path(dir).c_str(), failed.message().c_str());
        return 1;
    }
    // The file names are appended directly: "out" becomes "out/", while "out/" stays as it is.
    if (dir.back() != '/') dir += '/';
    for (const voices::Cue& cue : voices::cues()) {
        // The samples were computed at 1000000 / (256 - 211), about 22222 Hz, so the file must
        // carry the same time constant; another would change pitch and length. The first failure
        // ends the run, and files already written stay.
        if (!write_file(dir + cue.file, host::voc::encode(cue.samples, voices::kTimeConstant)))
            return 1;
    }
    return 0;
}

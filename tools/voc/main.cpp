// SPDX-License-Identifier: MIT
// lumora-voc: voice files to and from WAV, and what a voice file holds.
//
//   lumora-voc towav IN.voc OUT.wav   the sound, 16-bit mono at the voice's own rate
//   lumora-voc tovoc IN.wav OUT.voc   8-bit unsigned mono at the WAV's rate
//   lumora-voc info FILE.voc          one line: the blocks, the length and the rate
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/quote.h"
#include "dsp/resample.h"
#include "formats/output_file.h"
#include "formats/read_file.h"
#include "formats/voc.h"
#include "formats/wav_file.h"

namespace {

// Converts voice files to WAV and back, and sums one up in a line of text. The two commands that
// take a voice file load it whole, check its header and walk the blocks from the offset it names;
// the third reads a WAV and encodes it in memory before it touches the output. Each command
// returns the exit status, and failures pass through one helper that prints the message and yields
// 1. Mistakes in the command line are caught before a command runs.
constexpr char kName[] = "lumora-voc";

// Returns the exit status as well as printing, so that a command can report and leave in one
// statement: return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    return 1;
}

// An output that cannot be had: its folder cannot be made, or the file cannot be created or
// written.
int cannot_make_folder(const std::string& out, const std::string& error) {
    return fail("cannot make the folder of '" + cli::quote_path(out) + "': " + error +
                "; choose another");
}
// `what` opens the message, so the same helper serves a file that cannot be created and one that
// cannot be written.
int cannot_write(const std::string& what, const std::string& out, const std::string& error) {
    return fail(what + " '" + cli::quote_path(out) + "': " + error +
                "; check that the folder can be written and has room");
}

// On failure `error` gets only the reason, without the path; the commands put the path in front of
// it.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::string text;
    host::files::ReadFailure failure;
    if (!host::files::read_whole(path, host::files::kReadLimit, text, failure)) {
        error = host::files::describe(failure, host::files::kReadLimit);
        if (failure.kind == host::files::ReadFailure::too_large)
            error += ", far beyond a voice file";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// A voice file's data blocks: from the offset its header names (26 in every file we write).
bool load_voc(const std::string& path, std::vector<uint8_t>& bytes, size_t& data,
              std::string& error) {
    if (!read_file(path, bytes, error)) return false;
    // The size is tested first, so that a short file fails here and the comparison and the header
    // fields read later stay inside the buffer.
    if (bytes.size() < host::voc::kHeaderSize ||
        std::memcmp(bytes.data(), host::voc::kHeader, 20) != 0) {
        error = "not a voice file (no \"Creative Voice File\" header)";
        return false;
    }
    // Stored low byte first: the bytes 1A 00 give 0x001A, which is 26.
    data = bytes[20] | bytes[21] << 8;
    // An offset equal to the file size is allowed and means no blocks at all. A larger one must be
    // refused, because the callers subtract it from the size and the unsigned result would wrap to
    // a huge length.
    if (data < host::voc::kHeaderSize || data > bytes.size()) {
        error = "the header's data offset " + std::to_string(data) + " lies outside the file";
        return false;
    }
    return true;
}

int towav(const std::string& in, const std::string& out) {
    std::vector<uint8_t> bytes;
    size_t data = 0;
    std::string error;
    if (!load_voc(in, bytes, data, error))
        return fail("cannot read '" + cli::quote_path(in) + "': " + error);
    host::voc::Sound sound = host::voc::walk(bytes.data() + data, bytes.size() - data);
    // Must come before the rate is taken, as front() on an empty list is undefined. It also means
    // a silent input creates no output file.
    if (sound.runs.empty())
        return fail("'" + cli::quote_path(in) + "' plays no sound; nothing to write");
    // Everything at the rate of the first sound (one rate in nearly every file).
    uint32_t rate = sound.runs.front().rate;
    host::wav::Writer w;
    if (!host::files::make_folders_for(out, error)) return cannot_make_folder(out, error);
    if (!w.open(out, rate, error)) return cannot_write("cannot create", out, error);
    // A WAV file has a single rate in its header, so each run is brought to the rate of the first
    // before it is appended. Without this, a run at 8000 Hz after one at 16000 Hz would play twice
    // as fast.
    for (const host::voc::Run& r : sound.runs) {
        std::vector<int16_t> s = dsp::resample(r.samples, r.rate, rate, 1.0f);
        w.write(s.data(), s.size());
    }
    // The writer is closed by hand so that an error can still be reported; this result decides
    // whether the command succeeds.
    if (!w.close(error)) return cannot_write("cannot write", out, error);
    return 0;
}

int tovoc(const std::string& in, const std::string& out) {
    host::wav::Sound wav;
    std::string error;
    if (!host::wav::read(in, wav, error))
        return fail("cannot read '" + cli::quote_path(in) + "': " + error);
    // A rate outside the limits is refused, not converted, and this happens before the output is
    // touched.
    if (wav.rate < host::voc::kMinRate || wav.rate > host::voc::kMaxRate)
        return fail("'" + cli::quote_path(in) + "' is sampled at " + std::to_string(wav.rate) +
                    " Hz; the game plays " + std::to_string(host::voc::kMinRate) + " to " +
                    std::to_string(host::voc::kMaxRate) + " Hz, so resample it first");
    std::vector<uint8_t> samples(wav.samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Scales 16 bits to 8 and moves silence from 0 to 128. The upper clamp is needed: 32767 /
        // 256 rounds to 128, and adding 128 gives 256, which would wrap to 0 in a byte.
        long v = std::lround(wav.samples[i] / 256.0) + 128;
        samples[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    // A rate a time constant gives exactly goes in a type-1 block, which every player knows.
    std::vector<uint8_t> file;
    bool exact = false;
    // The counter is wider than a byte so that the loop can end at 256, and the divisor 256 - tc
    // runs from 256 down to 1, never 0.
    for (unsigned tc = 0; tc < 256 && !exact; ++tc) {
        // Equal rates are not enough, since the division may have been rounded. Constant 156 gives
        // 1000000 / 100 = 10000 Hz exactly and is taken; constant 211 gives 1000000 / 45, about
        // 22222.2, and is passed over.
        if (host::voc::rate_of(static_cast<uint8_t>(tc)) == wav.rate &&
            1000000u % (256 - tc) == 0) {
            file = host::voc::encode(samples, static_cast<uint8_t>(tc));
            exact = true;
        }
    }
    // Here the second argument is a rate in hertz, where the call above passes a time constant;
    // the argument's type tells them apart.
    if (!exact) file = host::voc::encode(samples, wav.rate);
    if (!host::files::make_folders_for(out, error)) return cannot_make_folder(out, error);
    if (!host::files::write_whole(out, file.data(), file.size(), error))
        return cannot_write("cannot write", out, error);
    return 0;
}

int info(const std::string& path) {
    std::vector<uint8_t> bytes;
    size_t data = 0;
    std::string error;
    if (!load_voc(path, bytes, data, error))
        return fail("cannot read '" + cli::quote_path(path) + "': " + error);
    host::voc::Sound sound = host::voc::walk(bytes.data() + data, bytes.size() - data);
    // The version is stored low byte first, so the major number is in byte 23 and the minor in
    // byte 22: 0A 01 prints as 1.10.
    std::string line = cli::quote_path(path) + ": VOC " + std::to_string(bytes[23]) + "." +
                       std::to_string(bytes[22]) + ":";
    for (size_t i = 0; i < sound.blocks.size(); ++i) line += (i ? ", " : " ") + sound.blocks[i];
    if (sound.blocks.empty()) line += " no blocks";
    if (!sound.stopped.empty()) line += " (stopped: " + sound.stopped + ")";
    char tail[96];
    size_t frames = 0;
    // Runs may differ in rate, so this total does not give the length by itself; the seconds come
    // from the sound.
    for (const host::voc::Run& r : sound.runs) frames += r.samples.size();
    std::snprintf(tail, sizeof tail, "; %zu frames, %.3f s", frames, sound.seconds());
    // The line holds the path, so it is passed as an argument and not as the format, where a '%'
    // in it would be acted on.
    std::printf("%s%s\n", line.c_str(), tail);
    return 0;
}

const char kHelp[] =
    "Usage: lumora-voc COMMAND FILE...\n"
    "\n"
    "Lumora's voice files (KNODATA1.DAT to KNODATA4.DAT) to and from WAV.\n"
    "\n"
    "  towav IN.voc OUT.wav  the sound as 16-bit mono WAV at the voice's own rate\n"
    "  tovoc IN.wav OUT.voc  a voice file, 8-bit unsigned mono at the WAV's rate\n"
    "  info FILE.voc         one line: the blocks, the length and the rate\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a bad command\n"
    "line, 8 standard output could not be written.\n"
    "\n"
    "More in lumora-voc(6).\n";

}  // namespace

int main(int argc, char** argv) {
    const cli::CommandLine line = cli::read(argc, argv, kName, kHelp, {});
    const std::vector<std::string>& args = line.operands;
    // The code after each usage_error relies on it not returning; args[0] would otherwise be read
    // from an empty list.
    if (args.empty()) cli::usage_error(kName, "no command");
    const std::string& command = args[0];
    if (command != "towav" && command != "tovoc" && command != "info")
        cli::usage_error(kName, "unknown command '" + cli::quote(command) + "'");
    if (command == "info") {
        if (args.size() != 2) cli::usage_error(kName, "info takes one voice file");
        return info(args[1]);
    }
    if (args.size() != 3) cli::usage_error(kName, command + " takes an input and an output file");
    return command == "towav" ? towav(args[1], args[2]) : tovoc(args[1], args[2]);
}

// lumora-voices: writes the game's voice files, or the voice driver image.
//
//   lumora-voices DIR              KNODATA1.DAT .. KNODATA4.DAT into DIR
//   lumora-voices --driver FILE    the voice driver image (CT-VOICE.DRV)
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/voc.h"
#include "formats/voice_driver.h"
#include "tools/voices/synth.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int code = errno;
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        std::fprintf(stderr, "lumora-voices: cannot write '%s': %s; check that the directory exists and can be written\n",
                     path.c_str(), std::strerror(code));
    }
    return ok;
}

int usage() {
    std::fprintf(stderr, "usage: lumora-voices DIR | lumora-voices --driver FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--driver") == 0) {
        return write_file(argv[2], host::sound_card::driver_image()) ? 0 : 1;
    }
    if (argc != 2 || argv[1][0] == '-') return usage();
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (const voices::Cue& cue : voices::cues()) {
        if (!write_file(dir + cue.file, host::voc::encode(cue.samples, voices::kTimeConstant))) return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Sound Blaster voice output: the voice driver CT-VOICE.DRV, called through its entry point at
// offset 0 of the loaded image, and voice files held whole in far memory.
#include "sound/BLASTER.H"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "graphics/alloc.h"
#include "graphics/dos.h"
#include "graphics/runtime.h"
#include "host/host.h"

unsigned char* voice_drv = nullptr;
status_type voice_stat{0};

namespace {

// The block load_drv allocated, as allocated: voice_drv lies up to 15 bytes into it.
void* drv_block = nullptr;

constexpr unsigned kChunk = 16384;  // bytes a read or write
constexpr unsigned kHeader = 26;    // a voice file's header; its data blocks follow

unsigned driver(unsigned function, host::Registers& regs) {
    regs.bx = static_cast<uint16_t>(function);
    host::far_call(voice_drv, regs);
    return regs.ax;
}

unsigned driver(unsigned function) {
    host::Registers regs;
    return driver(function, regs);
}

unsigned driver_ax(unsigned function, unsigned ax) {
    host::Registers regs;
    regs.ax = static_cast<uint16_t>(ax);
    return driver(function, regs);
}

// The file's length, or -1 when it has none (not a plain file).
long file_length(int fd) {
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return -1;
    return static_cast<long>(end);
}

// Reads up to `size` bytes into `p` a chunk at a time, until the end of the file or the end of
// the space; false on a read error. No chunk reaches past the space, whatever the file does.
bool read_chunks(int fd, unsigned char* p, unsigned long size) {
    unsigned long done = 0;
    while (done < size) {
        unsigned long want = size - done < kChunk ? size - done : kChunk;
        ssize_t n = ::read(fd, p + done, want);
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<unsigned long>(n);
    }
    return true;
}

}  // namespace

unsigned char* align_drv(void* block) {
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    return static_cast<unsigned char*>(block) + ((16 - (a & 15)) & 15);
}

int get_vers(void) {
    return static_cast<int>(driver(0));
}
void set_base_io(unsigned value) {
    driver_ax(1, value);
}
void set_interrupt_num(unsigned value) {
    driver_ax(2, value);
}
int init_drv(void) {
    return static_cast<int>(driver(3));
}
void set_speaker(unsigned value) {
    driver_ax(4, value);
}

void set_status(status_type* status) {
    host::Registers regs;
    regs.far_data = status;
    driver(5, regs);
}

void play_snd(sbvoc_type buffer) {
    host::Registers regs;
    regs.far_data = buffer + kHeader;
    driver(6, regs);
}

void record_snd(sbvoc_type buffer, uint32_t length, unsigned value) {
    host::Registers regs;
    regs.far_data = buffer + kHeader;
    regs.dx = static_cast<uint16_t>(length >> 16);
    regs.cx = static_cast<uint16_t>(length & 0xFFFF);
    regs.ax = static_cast<uint16_t>(value);
    driver(7, regs);
}

void stop_snd(void) {
    driver(8);
}

void uninstall_drv(void) {
    driver(9);
    farfree(drv_block);
    drv_block = nullptr;
    voice_drv = nullptr;
}

int pause_snd(void) {
    return static_cast<int>(driver(10));
}
int cont_snd(void) {
    return static_cast<int>(driver(11));
}
int brk_repeat(unsigned value) {
    return static_cast<int>(driver_ax(12, value));
}

int load_drv(void) {
    // The driver sits under the Sound Blaster directory that "SOUND" names, else in the current
    // directory. A value too long for the path buffer names no driver that could be opened.
    static const char kUnder[] = "/DRV/CT-VOICE.DRV";
    char path[128];
    const char* sound = std::getenv("SOUND");
    if (sound) {
        if (std::strlen(sound) + sizeof kUnder > sizeof path) return 2;
        std::snprintf(path, sizeof path, "%s%s", sound, kUnder);
    } else {
        std::snprintf(path, sizeof path, "CT-VOICE.DRV");
    }

    int fd = dos::open(path, O_RDONLY);
    if (fd < 0) return 2;
    long length = file_length(fd);
    if (length < 0) {
        ::close(fd);
        return 2;
    }
    // The image, plus room to move it to a paragraph boundary, must fit a 16-bit size.
    if (length + 15 > 0xFFFF) {
        ::close(fd);
        return 1;
    }
    void* block = farmalloc(static_cast<uint32_t>(length + 15));
    if (!block) {
        ::close(fd);
        return 1;
    }
    unsigned char* image = align_drv(block);
    bool ok = read_chunks(fd, image, static_cast<unsigned long>(length));
    ::close(fd);
    // A driver that could not be read whole is as good as none.
    if (!ok) {
        farfree(block);
        return 2;
    }
    drv_block = block;
    voice_drv = image;
    return 0;
}

int load_snd(const char* name, sbvoc_type* buffer) {
    *buffer = nullptr;
    int fd = dos::open(name, O_RDONLY);
    if (fd < 0) return 1;
    long length = file_length(fd);
    if (length < 0) {
        ::close(fd);
        return 1;
    }
    if (static_cast<unsigned long>(length) > 0xFFFFFFFFul) {
        ::close(fd);
        return 2;
    }
    auto* block = static_cast<unsigned char*>(farmalloc(static_cast<uint32_t>(length)));
    if (!block) {
        ::close(fd);
        return 2;
    }
    bool ok = read_chunks(fd, block, static_cast<unsigned long>(length));
    ::close(fd);
    // A file that could not be read is reported like one that could not be opened.
    if (!ok) {
        farfree(block);
        return 1;
    }
    *buffer = block;
    return 0;
}

int alloc_snd(sbvoc_type* buffer, uint32_t size) {
    // Room for the header in front of the data; a size that leaves no room for it is none.
    *buffer = size > 0xFFFFFFFFu - kHeader ? nullptr
                                           : static_cast<unsigned char*>(farmalloc(size + kHeader));
    return *buffer ? 0 : 1;
}

int save_snd(const char* name, sbvoc_type buffer) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return 1;
    // The header, the first data block (its length in bytes 27 to 29) and the end block.
    uint32_t extent = host::far_extent(buffer);
    if (extent != 0 && extent < kHeader + 4) {
        ::close(fd);
        return 2;
    }
    uint32_t remaining = (buffer[27] | buffer[28] << 8 | buffer[29] << 16) + 31u;

    static const unsigned char kFileHeader[kHeader] = {
        'C', 'r', 'e', 'a', 't', 'i', 'v',  'e', ' ', 'V',  'o',  'i',  'c',
        'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 26,  0,   0x0A, 0x01, 0x29, 0x11};
    std::memcpy(buffer, kFileHeader, kHeader);

    // A first block that claims more than the buffer holds cannot be saved from it.
    bool short_buffer = extent != 0 && remaining > extent;
    if (short_buffer) remaining = extent;

    unsigned char* p = buffer;
    while (remaining > kChunk) {
        if (::write(fd, p, kChunk) != static_cast<ssize_t>(kChunk)) {
            ::close(fd);
            return 2;
        }
        p += kChunk;
        remaining -= kChunk;
    }
    bool ok = ::write(fd, p, remaining) == static_cast<ssize_t>(remaining);
    ok = ::close(fd) == 0 && ok;
    return ok && !short_buffer ? 0 : 2;
}

void unload_snd(sbvoc_type buffer) {
    farfree(buffer);
}

void play_cue(sbvoc_type buffer) {
    play_snd(buffer);
    while (voice_stat != 0) delay(10);
}

void play_cue_spin(sbvoc_type buffer) {
    play_snd(buffer);
    while (voice_stat != 0) {
    }
    delay(10);
}

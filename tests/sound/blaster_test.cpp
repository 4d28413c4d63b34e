// SPDX-License-Identifier: MIT
// The voice module: loading and saving voice files in 16 KB chunks, allocating buffers, finding
// and loading the driver, and the cues that wait for a voice to end.
//
// The module's reads, writes and far allocations go through seams (the linker's --wrap) so that
// the chunk sizes can be seen, a read can fail, and the allocator can hand out blocks that do
// not start on a paragraph boundary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "graphics/alloc.h"
#include "host/backend.h"
#include "sound/BLASTER.H"
#include "sound_fixture.h"

using namespace sound_test;

namespace seam {
std::vector<ssize_t> reads, writes;  // what each call returned
int fail_read_at = -1;               // the read (counted from 0) that fails with EIO
bool off_paragraph = false;          // blocks start 4 bytes past a 16-byte boundary
std::vector<uint32_t> allocations;
std::map<void*, void*> moved;  // block handed out -> block really allocated
int frees = 0;

void reset() {
    reads.clear();
    writes.clear();
    fail_read_at = -1;
    off_paragraph = false;
    allocations.clear();
    frees = 0;
}
}  // namespace seam

extern "C" {
ssize_t __real_read(int, void*, size_t);
ssize_t __real_write(int, const void*, size_t);
ssize_t __wrap_read(int fd, void* p, size_t n) {
    if (static_cast<int>(seam::reads.size()) == seam::fail_read_at) {
        seam::reads.push_back(-1);
        errno = EIO;
        return -1;
    }
    ssize_t r = __real_read(fd, p, n);
    seam::reads.push_back(r);
    return r;
}
ssize_t __wrap_write(int fd, const void* p, size_t n) {
    ssize_t r = __real_write(fd, p, n);
    seam::writes.push_back(r);
    return r;
}
void* __real_farmalloc(uint32_t);
void __real_farfree(void*);
void* __wrap_farmalloc(uint32_t n) {
    seam::allocations.push_back(n);
    if (!seam::off_paragraph) return __real_farmalloc(n);
    auto* block = static_cast<unsigned char*>(__real_farmalloc(n + 16));
    if (!block) return nullptr;
    unsigned char* p = block + ((16 - reinterpret_cast<uintptr_t>(block) % 16) % 16) + 4;
    seam::moved[p] = block;
    return p;
}
void __wrap_farfree(void* p) {
    ++seam::frees;
    auto it = seam::moved.find(p);
    if (it != seam::moved.end()) {
        p = it->second;
        seam::moved.erase(it);
    }
    __real_farfree(p);
}
}

namespace {

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

class Blaster : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        seam::reset();
        dir = temp_dir() + "/blaster";
        ::mkdir(dir.c_str(), 0755);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        ::unsetenv("SOUND");
    }
    void TearDown() override {
        if (voice_drv) uninstall_drv();
        ::unsetenv("SOUND");
        seam::reset();
    }
    std::string dir;
};

TEST_F(Blaster, LoadSndReadsWholeFilesIn16KChunks) {
    struct {
        size_t size;
        std::vector<ssize_t> reads;
    } cases[] = {{0, {}},
                 {100, {100}},
                 {16384, {16384}},
                 {40000, {16384, 16384, 7232}},
                 {100000, {16384, 16384, 16384, 16384, 16384, 16384, 1696}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes = pattern(c.size);
        write_file("voice.voc", bytes);
        seam::reset();
        sbvoc_type buf = reinterpret_cast<sbvoc_type>(1);
        ASSERT_EQ(load_snd("voice.voc", &buf), 0);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(seam::reads, c.reads);
        EXPECT_EQ(seam::allocations, std::vector<uint32_t>{static_cast<uint32_t>(c.size)});
        EXPECT_EQ(host::far_extent(buf), c.size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buf));
        unload_snd(buf);
    }
}

TEST_F(Blaster, LoadSndFailures) {
    sbvoc_type buf = reinterpret_cast<sbvoc_type>(1);
    EXPECT_EQ(load_snd("missing.voc", &buf), 1);
    EXPECT_EQ(buf, nullptr);

    // A read that fails part-way is a failure, not a short voice; the buffer is released.
    write_file("voice.voc", pattern(40000));
    seam::fail_read_at = 1;
    buf = reinterpret_cast<sbvoc_type>(1);
    EXPECT_EQ(load_snd("voice.voc", &buf), 1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(seam::frees, 1);
}

TEST_F(Blaster, AllocSndMakesRoomForTheHeader) {
    sbvoc_type buf = nullptr;
    ASSERT_EQ(alloc_snd(&buf, 1000), 0);
    EXPECT_EQ(host::far_extent(buf), 1026u);
    unload_snd(buf);
    EXPECT_EQ(alloc_snd(&buf, 0xFFFFFFF0u), 1);
    EXPECT_EQ(buf, nullptr);
}

TEST_F(Blaster, SaveSndWritesHeaderFirstBlockAndEnd) {
    struct {
        uint32_t block;  // the first block's length, in bytes 27..29
        std::vector<ssize_t> writes;
    } cases[] = {
        {40000, {16384, 16384, 7263}}, {0x00FFFF, {16384, 16384, 16384, 16384, 30}}, {100, {131}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        sbvoc_type buf = nullptr;
        ASSERT_EQ(alloc_snd(&buf, c.block + 5), 0);
        std::memset(buf, 0xEE, 26);  // the caller's bytes, overwritten by the header
        buf[26] = 1;
        buf[27] = static_cast<uint8_t>(c.block);
        buf[28] = static_cast<uint8_t>(c.block >> 8);
        buf[29] = static_cast<uint8_t>(c.block >> 16);
        seam::reset();
        ASSERT_EQ(save_snd("saved.voc", buf), 0);
        EXPECT_EQ(seam::writes, c.writes);
        EXPECT_TRUE(std::equal(host::voc::kHeader, host::voc::kHeader + 26, buf));
        struct stat st {};
        ::stat("saved.voc", &st);
        EXPECT_EQ(st.st_size, static_cast<off_t>(c.block) + 31);
        std::ifstream in("saved.voc", std::ios::binary);
        std::vector<char> head(26);
        in.read(head.data(), 26);
        EXPECT_EQ(std::memcmp(head.data(), host::voc::kHeader, 26), 0);
        unload_snd(buf);
    }
}

TEST_F(Blaster, SaveSndFailures) {
    sbvoc_type buf = nullptr;
    ASSERT_EQ(alloc_snd(&buf, 200), 0);
    buf[27] = 100;
    EXPECT_EQ(save_snd("no-such-dir/saved.voc", buf), 1);
    // The last (here the only) write fails: reported, not taken for success.
    EXPECT_EQ(save_snd("/dev/full", buf), 2);
    // A first block longer than the buffer: what the buffer holds is written, and it says so.
    buf[28] = 1;  // 356 bytes claimed, 226 held
    EXPECT_EQ(save_snd("saved.voc", buf), 2);
    struct stat st {};
    ::stat("saved.voc", &st);
    EXPECT_EQ(st.st_size, 226);
    unload_snd(buf);
}

TEST_F(Blaster, LoadDrvFindsTheDriverByTheSoundVariable) {
    std::vector<uint8_t> image = host::sound_card::driver_image();
    write_file("CT-VOICE.DRV", image);
    // "SOUND" unset: the current directory's copy.
    ASSERT_EQ(load_drv(), 0);
    EXPECT_GE(host::far_extent(voice_drv), image.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(voice_drv) % 16, 0u);
    EXPECT_EQ(init_drv(), 0);
    uninstall_drv();
    EXPECT_EQ(voice_drv, nullptr);

    // "SOUND" set: only the copy under it, with this system's separator.
    std::string sb = dir + "/SB";
    ::mkdir(sb.c_str(), 0755);
    ::mkdir((sb + "/DRV").c_str(), 0755);
    ::setenv("SOUND", sb.c_str(), 1);
    EXPECT_EQ(load_drv(), 2);
    write_file(sb + "/DRV/CT-VOICE.DRV", pattern(100));
    ASSERT_EQ(load_drv(), 0);
    EXPECT_EQ(voice_drv[0], pattern(1)[0]);
    EXPECT_EQ(init_drv(), 0xFFFF);  // not our image: the card does not answer
    uninstall_drv();

    // Empty: the root's /DRV/CT-VOICE.DRV, which is not there.
    ::setenv("SOUND", "", 1);
    EXPECT_EQ(load_drv(), 2);
}

TEST_F(Blaster, LoadDrvPathMustFitItsBuffer) {
    // 110 characters and "/DRV/CT-VOICE.DRV" fill the 128-byte buffer exactly; 111 do not.
    for (size_t length : {110u, 111u}) {
        SCOPED_TRACE(length);
        std::string sb = dir + "/";
        sb += std::string(length - sb.size(), 'x');
        ASSERT_EQ(sb.size(), length);
        ::mkdir(sb.c_str(), 0755);
        ::mkdir((sb + "/DRV").c_str(), 0755);
        write_file(sb + "/DRV/CT-VOICE.DRV", host::sound_card::driver_image());
        ::setenv("SOUND", sb.c_str(), 1);
        EXPECT_EQ(load_drv(), length == 110 ? 0 : 2);
        if (voice_drv) uninstall_drv();
    }
    ::setenv("SOUND", std::string(4000, 'y').c_str(), 1);
    EXPECT_EQ(load_drv(), 2);
}

TEST_F(Blaster, LoadDrvAlignsSizesAndFails) {
    std::vector<uint8_t> image = host::sound_card::driver_image();
    std::vector<uint8_t> rest = pattern(40000);
    image.insert(image.end(), rest.begin(), rest.end());
    write_file("CT-VOICE.DRV", image);

    // A block 4 bytes past a boundary: the image moves up by 12; the block itself is freed.
    seam::off_paragraph = true;
    ASSERT_EQ(load_drv(), 0);
    ASSERT_EQ(seam::moved.size(), 1u);
    unsigned char* handed = static_cast<unsigned char*>(seam::moved.begin()->first);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handed) % 16, 4u);
    EXPECT_EQ(voice_drv, handed + 12);
    EXPECT_EQ(seam::allocations, std::vector<uint32_t>{static_cast<uint32_t>(image.size() + 15)});
    EXPECT_EQ(seam::reads, (std::vector<ssize_t>{16384, 16384, 7264}));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), voice_drv));
    EXPECT_EQ(get_vers(), 0x0100);
    uninstall_drv();
    EXPECT_TRUE(seam::moved.empty());

    // On a boundary already: unchanged.
    EXPECT_EQ(align_drv(reinterpret_cast<void*>(0x1000)), reinterpret_cast<unsigned char*>(0x1000));
    EXPECT_EQ(align_drv(reinterpret_cast<void*>(0x1004)), reinterpret_cast<unsigned char*>(0x1010));

    // Too long for a 16-bit size with its alignment room; a read error; an empty file.
    write_file("CT-VOICE.DRV", pattern(65521));
    EXPECT_EQ(load_drv(), 1);
    write_file("CT-VOICE.DRV", pattern(65520));
    EXPECT_EQ(load_drv(), 0);
    uninstall_drv();
    seam::fail_read_at = static_cast<int>(seam::reads.size());
    EXPECT_EQ(load_drv(), 2);
    EXPECT_EQ(voice_drv, nullptr);
    write_file("CT-VOICE.DRV", {});
    ASSERT_EQ(load_drv(), 0);
    EXPECT_NE(init_drv(), 0);  // an empty image is never read past, and never ready
}

TEST_F(Blaster, CuesReturnWhenTheVoiceHasEnded) {
    write_file("CT-VOICE.DRV", host::sound_card::driver_image());
    ASSERT_EQ(load_drv(), 0);
    ASSERT_EQ(init_drv(), 0);
    set_status(&voice_stat);
    // 0.1 s at 10000 Hz.
    std::vector<uint8_t> file(host::voc::kHeader, host::voc::kHeader + 26);
    Blocks b;
    b.sound(156, 1000).end();
    file.insert(file.end(), b.bytes.begin(), b.bytes.end());
    write_file("cue.voc", file);
    sbvoc_type buf = nullptr;
    ASSERT_EQ(load_snd("cue.voc", &buf), 0);

    play_cue(buf);
    EXPECT_EQ(voice_stat.load(), 0);
    EXPECT_EQ(host::backend().now_us(), 100000);
    play_cue_spin(buf);
    EXPECT_EQ(host::backend().now_us(), 210000);  // its voice, then the 10 ms pause
    EXPECT_EQ(log(), (std::vector<std::string>{"0 voice start 1000 10000", "100 voice end",
                                               "100 voice start 1000 10000", "200 voice end"}));
    unload_snd(buf);
}

}  // namespace

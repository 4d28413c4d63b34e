// SPDX-License-Identifier: MIT
// WAV files of 16-bit PCM: the RIFF container with a "fmt " and a "data" chunk.
#include "formats/wav_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "formats/read_file.h"

namespace host::wav {
namespace {

// Writes mono 16-bit WAV files piece by piece and reads PCM ones whole, mixed down to mono. The
// Writer puts down a header with length 0, appends samples, and on close goes back to fill in the
// real length before committing the file. A write error is kept in failed_ and reported by close,
// which then discards the file. read loads the bytes, walks the chunks for the format and the
// data, and only then converts.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | get16(p + 2) << 16;
}

constexpr size_t kHeaderSize = 44;

// The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data. One second at
// 22050 Hz has 44100 data bytes and a RIFF size of 44136.
void make_header(uint8_t* h, uint32_t rate, uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, rate);
    put32(h + 28, rate * 2);  // bytes a second
    put16(h + 32, 2);         // bytes a frame
    put16(h + 34, 16);        // bits a sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

}  // namespace

bool Writer::open(const std::string& path, uint32_t rate, std::string& error) {
    close();
    if (!file_.open(path, files::WholeFile::replace, error)) return false;
    uint8_t header[kHeaderSize];
    make_header(header, rate, 0);
    rate_ = rate;
    bytes_ = 0;
    // open still returns true when this write fails: the error is kept, further writes are ignored
    // and close reports it.
    failed_ = std::fwrite(header, 1, kHeaderSize, file_.stream()) == kHeaderSize ? 0 : errno;
    return true;
}

void Writer::write(const int16_t* samples, size_t count) {
    if (!is_open() || failed_) return;
    // Samples that would pass kMaxDataBytes are dropped without an error, and the file still
    // closes normally with what fitted.
    count = std::min<uint64_t>(count, (kMaxDataBytes - bytes_) / 2);
    if constexpr (std::endian::native == std::endian::little) {
        // The samples are already as the file stores them.
        if (std::fwrite(samples, 2, count, file_.stream()) != count)
            failed_ = errno ? errno : EIO;
        else
            bytes_ += 2 * count;
        return;
    }
    // On other byte orders the samples are swapped through this buffer, 2048 at a time.
    uint8_t buf[4096];
    while (count > 0) {
        size_t n = count < sizeof buf / 2 ? count : sizeof buf / 2;
        for (size_t i = 0; i < n; ++i) put16(buf + 2 * i, static_cast<uint16_t>(samples[i]));
        if (std::fwrite(buf, 2, n, file_.stream()) != n) {
            // failed_ doubles as the flag, so it must not stay 0 when the library left errno
            // unset.
            failed_ = errno ? errno : EIO;
            return;
        }
        bytes_ += 2 * n;
        samples += n;
        count -= n;
    }
}

// Closing a writer that is not open succeeds and leaves `error` alone.
bool Writer::close(std::string& error) {
    if (!is_open()) return true;
    uint8_t header[kHeaderSize];
    make_header(header, rate_, static_cast<uint32_t>(bytes_));
    std::FILE* f = file_.stream();
    if (!failed_ &&
        (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderSize, f) != kHeaderSize))
        failed_ = errno ? errno : EIO;
    if (failed_) {
        error = std::strerror(failed_);
        file_.discard();
        return false;
    }
    return file_.commit(error);
}

// `sound` is changed only after all checks have passed, so a failed read leaves it as it was.
bool read(const std::string& path, Sound& sound, std::string& error) {
    std::string text;
    files::ReadFailure failure;
    if (!files::read_whole(path, files::kReadLimit, text, failure)) {
        error = files::describe(failure, files::kReadLimit);
        return false;
    }
    // Copied to unsigned bytes, as get16 and the 8-bit conversion need values of 0 to 255. `data`
    // points into this vector later.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    uint32_t channels = 0, bits = 0, rate = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        size_t size = get32(chunk + 4);
        size_t avail = bytes.size() - pos - 8;
        // A format chunk under 16 bytes is passed over like an unknown one, and the check after
        // the loop then rejects the file if no other is found.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            uint32_t format = get16(chunk + 8);
            // 1 is plain PCM; 0xFFFE marks the extensible form, whose first 16 bytes have the same
            // layout.
            if (format != 1 && format != 0xFFFE) {
                error = "not PCM (format " + std::to_string(format) + ")";
                return false;
            }
            channels = get16(chunk + 10);
            rate = get32(chunk + 12);
            bits = get16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A header left at 0 (a capture cut short) or too large means "to the end".
            data_size = size == 0 || size > avail ? avail : size;
            // The walk ends at the first data chunk, so the format chunk has to come before it.
            break;
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    // Also keeps zero out of the divisions by frame size and channel count below.
    if (channels == 0 || rate == 0 || (bits != 8 && bits != 16)) {
        error = "no usable format chunk (PCM of 8 or 16 bits wanted)";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    size_t frame_bytes = channels * bits / 8;
    size_t frames = data_size / frame_bytes;
    sound.rate = rate;
    sound.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = data + i * frame_bytes;
        // Wide enough for any channel count: 65535 channels at -32768 sum to -2147450880, which
        // still fits.
        int32_t sum = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            // 8-bit samples rest at 128 and are scaled to the 16-bit range: 0 becomes -32768 and
            // 255 becomes 32512.
            sum += bits == 8 ? (static_cast<int32_t>(p[c]) - 128) * 256
                             : static_cast<int16_t>(get16(p + 2 * c));
        }
        // The channel count is made signed first; otherwise a negative sum would be divided as a
        // huge unsigned number. A sum of -300 over 2 channels gives -150.
        sound.samples[i] = static_cast<int16_t>(sum / static_cast<int32_t>(channels));
    }
    return true;
}

}  // namespace host::wav

// SPDX-License-Identifier: MIT
// PNG pictures through libpng's simplified interface.
#include "formats/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::png {
namespace {

// Larger pictures are not anything this program makes or reads.
constexpr int kMaxSide = 16384;

// Callers run this before any cast or allocation: a negative side must not reach an unsigned type,
// and the limit keeps an RGB buffer to 16384 * 16384 * 3 = 805306368 bytes.
bool size_fits(int width, int height, std::string& error) {
    if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) return true;
    error = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
            " cannot be written";
    return false;
}

// libpng's simplified interface wants its image head zeroed but for the version.
png_image blank_image() {
    png_image image;
    // The zeroes also leave `message` an empty string, which the callers test through
    // `message[0]`, and give `png_image_free` nothing to release until libpng has begun work.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

// `format` tells libpng how to step through the pixels or the palette. For a palette format the
// caller must still set `colormap_entries`, which stays 0 here.
png_image image_to_write(int width, int height, png_uint_32 format) {
    png_image image = blank_image();
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    return image;
}

// 0x00RRGGBB colours as the bytes R, G, B of each in turn.
std::vector<uint8_t> rgb_bytes(const uint32_t* colours, size_t count) {
    // The casts keep the low eight bits of each shift, so 0x00FF8040 becomes FF, 80, 40 and the
    // top byte is dropped. Pixels and palettes both go through here.
    std::vector<uint8_t> bytes(count * 3);
    for (size_t i = 0; i < count; ++i) {
        bytes[3 * i] = static_cast<uint8_t>(colours[i] >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(colours[i]);
    }
    return bytes;
}

// The last step of every write: `image` comes with its size and format filled in, and `colourmap`
// is null for plain RGB. Each failure returns before the commit.
bool write(png_image& image, const std::string& path, const void* pixels, const void* colourmap,
           std::string& error, files::WholeFile::Mode mode, std::string* written = nullptr) {
    files::WholeFile file;
    if (!file.open(path, mode, error)) return false;
    // Cleared so that a value found after a failure comes from this write and not from an earlier
    // call.
    errno = 0;
    // The 0 after the stream asks for no conversion to 8 bits; the one after `pixels` is the row
    // stride, meaning rows packed without gaps.
    if (!png_image_write_to_stdio(&image, file.stream(), 0, pixels, 0, colourmap)) {
        // A failed write says more than libpng's own words for it.
        error = errno              ? std::strerror(errno)
                : image.message[0] ? image.message
                                   : "the file cannot be written";
        png_image_free(&image);
        return false;
    }
    if (!file.commit(error)) return false;
    // Set only once the file is committed, and taken from the file itself, since `create_new` may
    // have settled on another name than `path`.
    if (written) *written = file.path();
    return true;
}

bool write_rgb_as(const std::string& path, int width, int height, const uint32_t* pixels,
                  std::string& error, files::WholeFile::Mode mode, std::string* written) {
    if (!size_fits(width, height, error)) return false;
    // Widening `width` first makes the product a `size_t` one.
    std::vector<uint8_t> rgb = rgb_bytes(pixels, static_cast<size_t>(width) * height);
    png_image image = image_to_write(width, height, PNG_FORMAT_RGB);
    return write(image, path, rgb.data(), nullptr, error, mode, written);
}

// At most `limit` bytes of the plain file at `path`, opened without following a link or waiting
// on a pipe; false when it is anything else, larger or unreadable.
bool read_plain_file(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The open descriptor is examined, not the path, so the answer is about the very file read
    // below. An empty file is refused too.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              static_cast<uint64_t>(st.st_size) <= limit;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // One `read` may give less than asked, so the loop goes on from `got`. An end of file
        // before the measured size leaves `got` short, and the result is false.
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool write_rgb(const std::string& path, int width, int height, const uint32_t* pixels,
               std::string& error) {
    return write_rgb_as(path, width, height, pixels, error, files::WholeFile::replace, nullptr);
}

bool write_new_rgb(const std::string& path, int width, int height, const uint32_t* pixels,
                   std::string& written, std::string& error) {
    return write_rgb_as(path, width, height, pixels, error, files::WholeFile::create_new, &written);
}

// The decoded colours are compared, not the file's bytes, so a different compression or a palette
// form of the same picture still matches. Any failure on the way counts as "not the same".
bool shows(const std::string& path, int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> bytes;
    if (!read_plain_file(path, kMostComparedBytes, bytes)) return false;
    png_image image = blank_image();
    // This reads the header only, which fills in the size. libpng keeps pointing into `bytes`, so
    // the vector must stay unchanged until the read is finished.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return false;
    }
    // Only a picture of the same size can be the same: nothing else is decoded.
    if (image.width != static_cast<png_uint_32>(width) ||
        image.height != static_cast<png_uint_32>(height)) {
        // Beginning the read allocated state that only finishing it would release, so leaving
        // early must free it.
        png_image_free(&image);
        return false;
    }
    // Must be set before the buffer is sized, as `PNG_IMAGE_SIZE` depends on it: 320 x 200 in RGB
    // takes 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return rgb == rgb_bytes(pixels, static_cast<size_t>(width) * height);
}

// Everything is checked before `write` opens the file, so a bad argument leaves what is at `path`
// untouched.
bool write_indexed(const std::string& path, int width, int height, const uint8_t* indices,
                   const std::vector<uint32_t>& colours, std::string& error, int transparent) {
    if (!size_fits(width, height, error)) return false;
    if (colours.empty() || colours.size() > 256) {
        error = std::to_string(colours.size()) + " colours do not make a palette";
        return false;
    }
    // With 16 colours, index 15 passes and 16 is refused; libpng would otherwise be handed a pixel
    // with no palette entry.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        if (indices[i] >= colours.size()) {
            error = "colour index " + std::to_string(indices[i]) + " is not in the palette";
            return false;
        }
    }
    std::vector<uint8_t> colourmap = rgb_bytes(colours.data(), colours.size());
    png_uint_32 format = PNG_FORMAT_RGB_COLORMAP;
    // A `transparent` outside the palette, -1 included, leaves the palette opaque and without
    // alpha. The sign is tested before the cast, which would turn -1 into a huge number.
    if (transparent >= 0 && static_cast<size_t>(transparent) < colours.size()) {
        // R, G, B and alpha: every colour opaque but the one.
        std::vector<uint8_t> rgba(colours.size() * 4);
        for (size_t i = 0; i < colours.size(); ++i) {
            // Entries grow from three bytes to four: colour 2 moves from offset 6 to offset 8,
            // with its alpha at 11.
            std::memcpy(&rgba[4 * i], &colourmap[3 * i], 3);
            rgba[4 * i + 3] = i == static_cast<size_t>(transparent) ? 0 : 255;
        }
        // The bytes and the format must change together, or libpng would step through the palette
        // with the wrong entry size.
        colourmap = std::move(rgba);
        format = PNG_FORMAT_RGBA_COLORMAP;
    }
    // A palette of 16 entries or fewer is written with 4 bits a pixel.
    png_image image = image_to_write(width, height, format);
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    return write(image, path, indices, colourmap.data(), error, files::WholeFile::replace);
}

// `width`, `height` and `pixels` are assigned only after the whole picture is decoded, so a
// failure leaves the caller's values as they were.
bool read_rgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error) {
    png_image image = blank_image();
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message[0] ? image.message : "not a PNG file";
        png_image_free(&image);
        return false;
    }
    // Tested before the buffer is allocated, because the size is the file's own claim; it holds
    // the RGBA buffer to 1 GiB and lets both sides fit an `int`.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        error = "picture size " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " is out of range";
        png_image_free(&image);
        return false;
    }
    // Read with alpha so that the colour of every pixel is kept as stored; alpha is dropped.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "the picture data is damaged";
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Bytes 12, 34, 56 and any alpha give 0x00123456; the fourth byte is skipped.
        pixels[i] = static_cast<uint32_t>(rgba[4 * i]) << 16 |
                    static_cast<uint32_t>(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    }
    return true;
}

}  // namespace host::png

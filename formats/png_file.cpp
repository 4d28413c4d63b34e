// PNG pictures through libpng's simplified interface.
#include "formats/png_file.h"

#include <png.h>

#include <cstring>

namespace host::png {
namespace {

// Larger pictures are not anything this program makes or reads.
constexpr int kMaxSide = 16384;

}  // namespace

bool write_rgb(const std::string& path, int width, int height, const uint32_t* pixels,
               std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " cannot be written";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = image.message[0] ? image.message : "the file cannot be written";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool read_rgb(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels,
              std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message[0] ? image.message : "not a PNG file";
        png_image_free(&image);
        return false;
    }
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
        pixels[i] = static_cast<uint32_t>(rgba[4 * i]) << 16 |
                    static_cast<uint32_t>(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    }
    return true;
}

}  // namespace host::png

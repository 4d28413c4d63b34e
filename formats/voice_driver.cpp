// The voice driver image.
#include "formats/voice_driver.h"

#include <cstring>

namespace host::sound_card {

// Lays the signature without its terminating zero, then 0x1A and the version at offsets 12 to 14,
// over a zeroed buffer.
std::vector<uint8_t> driver_image() {
    std::vector<uint8_t> image(kImageSize, 0);
    std::memcpy(image.data(), kSignature, kSignatureBytes);
    image[kSignatureBytes] = 0x1A;
    image[kSignatureBytes + 1] = kVersionMajor;
    image[kSignatureBytes + 2] = kVersionMinor;
    return image;
}

}  // namespace host::sound_card

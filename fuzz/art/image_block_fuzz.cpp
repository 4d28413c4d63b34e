// Any bytes as an image block: the reader must never read past them, and whatever it accepts
// must encode back to the same picture.
#include <cstdlib>

#include "formats/image_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!image_block::header_matches(data, size)) return 0;
    image_block::Picture picture;
    if (!image_block::decode(data, size, picture)) std::abort();  // the header matched
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) std::abort();
    std::vector<uint8_t> again = image_block::encode(picture);
    image_block::Picture back;
    if (again.size() != size || !image_block::decode(again.data(), again.size(), back) ||
        back.pixels != picture.pixels)
        std::abort();
    return 0;
}

// The EGA palette's colours.
#include "formats/ega_palette.h"

namespace host {

uint32_t ega_rgb(int ega_colour) {
    // Each channel has a primary bit (2/3 of full scale) and a secondary bit (1/3).
    auto channel = [ega_colour](int primary_bit, int secondary_bit) -> uint32_t {
        int level = 2 * ((ega_colour >> primary_bit) & 1) + ((ega_colour >> secondary_bit) & 1);
        return static_cast<uint32_t>(0x55 * level);
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

}  // namespace host

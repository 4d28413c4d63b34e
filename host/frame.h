// The screen as a person sees it. Internal to the host; used by the SDL present, F12 screenshots
// and the headless runner's shot.
#pragma once

#include <cstdint>

#include "formats/ega_palette.h"

namespace host {

// Video memory through the palette registers, with the driver's pointer drawn on top while it is
// shown: 640 x 480 pixels 0x00RRGGBB, row by row. The pointer is never in video memory.
void compose_frame(uint32_t* out);

// Changes whenever video memory, the palette or the pointer changed; a back end presents when it
// differs from the one it presented last.
uint64_t frame_generation();

}  // namespace host

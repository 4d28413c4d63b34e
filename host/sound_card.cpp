// The sound card's voice driver.
#include "host/host.h"

namespace host {

void far_call(const void*, Registers& regs) {
    regs.ax = 0xFFFF;
}

}  // namespace host

// The voice driver image the build writes as CT-VOICE.DRV: our own small file, which the sound
// card recognises at the entry point of a far call (host/sound_card.h). It holds the signature,
// 0x1A, the driver's version (major, minor) and zeros up to kImageSize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::sound_card {

constexpr char kSignature[] = "LUMORA-VOICE";  // 12 bytes, then 0x1A
constexpr size_t kSignatureBytes = sizeof kSignature - 1;
constexpr uint8_t kVersionMajor = 1;
constexpr uint8_t kVersionMinor = 0;
constexpr size_t kImageSize = 32;

std::vector<uint8_t> driver_image();

}  // namespace host::sound_card

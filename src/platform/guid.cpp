// src/platform/guid.cpp: random GUIDs in registry text form.
#include "platform/guid.h"

#include <array>
#include <cstdint>
#include <random>

namespace vexa {

// std::random_device reports a missing entropy source by throwing; that becomes "no GUID".
static bool FillRandomBytes(std::array<uint8_t, 16>& bytes)
{
    try {
        std::random_device source;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const uint32_t word = source();
            for (size_t k = 0; k < 4; ++k)
                bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
        }
        return true;
    } catch (...) {
        return false;
    }
}

std::string NewGuidText()
{
    std::array<uint8_t, 16> bytes{};
    if (!FillRandomBytes(bytes))
        return {};
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);   // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);   // variant 10xx: RFC 4122
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    text += '}';
    return text;
}

}  // namespace vexa

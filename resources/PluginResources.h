// The plug-in's own resources, as the bytes placed in its library file.
#pragma once

#include <cstdint>
#include <span>

namespace corvantix {

constexpr int16_t kPluginResourceNumber = 16000;

std::span<const uint8_t> propertyListResource();
std::span<const uint8_t> terminologyResource();

}  // namespace corvantix

// The shared driver of the test filters calls the filter's own pixel step once per block.
#pragma once

#include <cstddef>

#include "pluginapi/FilterRecord.h"

namespace corvantix {

// The block just served: in, out and (when the host has one) mask data of width x height pixels.
void filterBlock(const FilterRecord& record, int32_t width, int32_t height);

inline size_t sampleBytesOf(const FilterRecord& record) { return size_t(record.depth) / 8; }

}  // namespace corvantix

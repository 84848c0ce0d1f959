/*
 * Requests one row from column 0 to the filter rectangle's right edge and inverts it. Both halves
 * take width and plane count from the record, so these must not change in between.
 */
#include "tests/plugins/RowFilter.h"

namespace corvantix {

namespace {

template <class Sample>
void invert(const FilterRecord& r, Sample full) {
  const int32_t samples = filterRectOf(r).right * r.planes;
  const auto* in = static_cast<const Sample*>(r.inData);
  auto* out = static_cast<Sample*>(r.outData);
  const auto* mask = static_cast<const uint8_t*>(r.maskData);
  // With 3 planes, samples 3 to 5 share mask byte 1; any nonzero byte inverts fully.
  for (int32_t i = 0; i < samples; ++i) out[i] = (mask && mask[i / r.planes] == 0) ? in[i] : Sample(full - in[i]);
}

}  // namespace

void requestRow(FilterRecord& r, int32_t row) {
  const PiRect32 band{row, 0, row + 1, filterRectOf(r).right};
  setRects(r, band);
  r.inLoPlane = r.outLoPlane = 0;
  r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
}

void clearRects(FilterRecord& r) { setRects(r, {}); }

void invertRow(const FilterRecord& r) {
  if (!r.inData || !r.outData) return;
  if (r.depth == 16)
    invert<uint16_t>(r, 32768);
  else if (r.depth == 32)
    invert<float>(r, 1.0f);
  else
    invert<uint8_t>(r, 255);
}

}  // namespace corvantix

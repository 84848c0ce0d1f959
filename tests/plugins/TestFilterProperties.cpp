// The test filters' property list: every grey and RGB depth, every filter case, no source copy
// (so that a pixel the host fails to take back shows).
#include <array>

#include "pluginapi/ResourceWriter.h"

namespace corvantix {

namespace {

constexpr int16_t kResourceNumber = 16000;

constexpr auto kPropertyList = encodeResource<kResourcePropertyList, kResourceNumber>([](auto& out) {
  putU32(out, 6);
  putProperty(out, kPropertyKind, [](auto& v) { putCode(v, kPluginKindFilter); });
  putProperty(out, kPropertyName, [](auto& v) { putText(v, "Test filter"); });
  putProperty(out, kPropertyVersion, [](auto& v) {
    putU16(v, 4);
    putU16(v, 0);
  });
  putProperty(out, kPropertyCodeX64, [](auto& v) { putText(v, "PluginMain"); });
  putProperty(out, kPropertyEnableInfo, [](auto& v) {
    putText(v, "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode, Gray32Mode, RGB96Mode)");
  });
  putProperty(out, kPropertyFilterCaseInfo, [](auto& v) {
    for (int filterCase = 0; filterCase < kFilterCaseCount; ++filterCase) {
      putU8(v, 1);
      putU8(v, 1);
      putU8(v, kFilterCaseDontCopySource);
      putU8(v, 0);
    }
  });
});

}  // namespace

extern "C" [[gnu::section(".rsrc.PiPL.16000"), gnu::used,
             gnu::visibility("default")]] const std::array<uint8_t, kPropertyList.size()>
    testFilterPropertyList = kPropertyList;

}  // namespace corvantix

// The property list through which a host discovers the filter, in its own ELF section.
#include "pluginapi/ResourceWriter.h"
#include "resources/PluginResources.h"

namespace corvantix {

namespace {

constexpr FilterCaseInfo kFlatCase{1, 1, kFilterCaseDontCopySource, 0};
// Differs from the flat case only in the added kFilterCaseWorksWithBlankData flag.
constexpr FilterCaseInfo kTransparentCase{1, 1, kFilterCaseDontCopySource | kFilterCaseWorksWithBlankData, 0};
// The position in this array is what assigns an entry to a filter case, as no case number is
// written: three flat cases come first, then four with transparency.
constexpr FilterCaseInfo kFilterCases[kFilterCaseCount] = {
    kFlatCase, kFlatCase, kFlatCase, kTransparentCase, kTransparentCase, kTransparentCase, kTransparentCase,
};

// Encoded in a constant expression, so the bytes need no code at load time and their number can
// size the exported array below.
constexpr auto kPropertyList = encodeResource<kResourcePropertyList, kPluginResourceNumber>([](auto& out) {
  // The number of putProperty calls that follow, counting both kPropertyEnableInfo entries. It is
  // written by hand, so adding or removing a property means changing it too.
  putU32(out, 10);
  putProperty(out, kPropertyKind, [](auto& v) { putCode(v, kPluginKindFilter); });
  putProperty(out, kPropertyName, [](auto& v) { putText(v, "Corvantix..."); });
  putProperty(out, kPropertyCategory, [](auto& v) { putText(v, "Tawny Quince"); });
  putProperty(out, kPropertyVersion, [](auto& v) {
    putU16(v, 4);
    putU16(v, 0);
  });
  putProperty(out, kPropertyCodeX64, [](auto& v) { putText(v, "PluginMain"); });
  putProperty(out, kPropertyHasTerminology, [](auto& v) {
    putI32(v, 0);
    // The same code as kScriptingClass and kScriptingEvent in ScriptingParameterTable.h, spelled
    // out again here; the three places have to change together.
    putCode(v, piKey("Tcvx"));
    putCode(v, piKey("Tcvx"));
    putI16(v, kPluginResourceNumber);
    putText(v, "Tawny Quince Corvantix");
  });
  // These flags name just greyscale and RGB; the 16-bit modes appear in the enable expressions
  // that follow.
  putProperty(out, kPropertySupportedModes,
              [](auto& v) { putU16(v, supportedModeFlag(kPiModeGrayScale) | supportedModeFlag(kPiModeRgb)); });
  putProperty(out, kPropertyEnableInfo,
              [](auto& v) { putText(v, "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) "); });
  putProperty(out, kPropertyEnableInfo, [](auto& v) {
    putText(v,
            "( in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode, Gray32Mode, RGB96Mode) ) "
            "&& (PSHOP_ImageMode !=  MultichannelMode) ");
  });
  // Four bytes a case, in array order, so 28 bytes for the seven cases.
  putProperty(out, kPropertyFilterCaseInfo, [](auto& v) {
    for (const FilterCaseInfo& info : kFilterCases) {
      putU8(v, info.inputHandling);
      putU8(v, info.outputHandling);
      putU8(v, info.flags1);
      putU8(v, info.flags2);
    }
  });
});

}  // namespace

// C names, so that the build can insist that the linker keeps them (see CMakeLists.txt).

extern "C" [[gnu::section(".rsrc.PiPL.16000"), gnu::used]] const std::array<uint8_t, kPropertyList.size()>
    corvantixPropertyList = kPropertyList;

std::span<const uint8_t> propertyListResource() { return corvantixPropertyList; }

}  // namespace corvantix

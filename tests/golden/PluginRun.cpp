/*
 * Builds a scripting descriptor from a settings record and drives one plug-in run with it. Prepare
 * and Start come first, and the document they leave is kept as the final image. The source
 * document is then put back so that the preview is drawn over unfiltered pixels, using the filter
 * area held in the run state. Continue and Finish close the run, and the first failure met is the
 * one reported.
 */
#include "golden/PluginRun.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "image/RectHelpers.h"
#include "render/RenderSun.h"
#include "resources/ScriptingParameterTable.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kPreviewBoxWidth = 520, kPreviewBoxHeight = 375;

// T has to be the member type that the parameter's field holds; std::get throws
// std::bad_variant_access on any other.
template <typename T>
T fieldValue(const SettingsRecord& settings, const ScriptingParameter& parameter) {
  return settings.*std::get<T SettingsRecord::*>(parameter.field);
}

DescriptorValue scriptingValue(const SettingsRecord& settings, const ScriptingParameter& parameter) {
  switch (parameter.conversion) {
    case ScriptingConversion::colour:
      // Keeps only the high byte of the 16-bit value, so 65535 becomes 255 and 0x1234 becomes 18.
      return descriptorInteger(parameter.key, fieldValue<uint16_t>(settings, parameter) >> 8);
    case ScriptingConversion::asIs: return descriptorInteger(parameter.key, fieldValue<int32_t>(settings, parameter));
    case ScriptingConversion::flag:
      return descriptorBoolean(parameter.key, fieldValue<int32_t>(settings, parameter) != 0);
    case ScriptingConversion::enumerated: {
      const auto& enumerators = scriptingEnumeration(parameter.terminologyType)->enumerators;
      const int32_t position = fieldValue<int32_t>(settings, parameter);
      // Stored positions count from 1, so position 1 picks enumerators[0]. The index is unchecked:
      // the setting must lie between 1 and the number of enumerators.
      return descriptorEnumerated(parameter.key, parameter.terminologyType, enumerators[size_t(position - 1)].code);
    }
    case ScriptingConversion::floating: return descriptorFloat(parameter.key, fieldValue<float>(settings, parameter));
  }
  return {};
}

// The dialog's preview render: the filter area reduced by the zoom and cropped to the preview
// box, drawn into fresh preview pixels. The one place these tests reach past PluginMain.
void renderPreview(InProcessPlugin& plugin, int32_t zoom, RunOutputs& outputs) {
  plugin.enter();
  RunState& state = plugin.runState();
  RenderRun& run = state.render;
  SettingsRecord& settings = plugin.settings();
  const Rect& filter = run.filterArea;
  // Zoom divides first, then the box crops. At zoom 2 a filter area 1500 wide and 1000 high,
  // starting at 0, becomes 750 x 500 and is cut to 520 x 375.
  Rect bounds{filter.top / zoom, filter.left / zoom, filter.bottom / zoom, filter.right / zoom};
  bounds.right = std::min(bounds.right, bounds.left + std::min(kPreviewBoxWidth, rectWidth(filter)));
  bounds.bottom = std::min(bounds.bottom, bounds.top + std::min(kPreviewBoxHeight, rectHeight(filter)));
  const int32_t width = std::max(0, rectWidth(bounds)), height = std::max(0, rectHeight(bounds));
  run.previewBounds = bounds;
  run.proxyWidth = width;
  run.proxyHeight = height;
  run.proxyPlanes = plugin.engine->record.planes;
  // Sizes count bytes, one per sample: three planes of 520 x 375 take 195000 each and 585000
  // together.
  run.proxyPlaneSize = width * height;
  run.proxyTotalSize = run.proxyPlanes * run.proxyPlaneSize;
  std::vector<uint8_t> pixels(size_t(run.proxyTotalSize), 0);
  run.proxyPixels = pixels.data();
  settings.previewZoom = zoom;
  settings.panX = settings.panY = 0;
  renderSun(kRenderPreview, settings, run, workAreaOf(state)->render, plugin.host());
  if (plugin.result != kPiNoError) outputs.failure = "the preview ended with " + std::to_string(plugin.result);
  outputs.preview = std::move(pixels);
  outputs.previewWidth = width;
  outputs.previewHeight = height;
  // The run state only borrows the pixels, which now belong to outputs, so the pointer must not
  // outlive this call.
  run.proxyPixels = nullptr;
  plugin.leave();
}

}  // namespace

Descriptor scriptingDescriptor(const SettingsRecord& settings) {
  Descriptor descriptor;
  for (const ScriptingParameter& parameter : kScriptingParameters)
    descriptor.push_back(scriptingValue(settings, parameter));
  return descriptor;
}

RunOutputs runFilterWithPreview(InProcessPlugin& plugin, const SettingsRecord& settings, const EngineDocument& source,
                                int32_t previewZoom) {
  Engine& engine = *plugin.engine;
  RunOutputs outputs;
  engine.document = source;
  setEngineDescriptor(engine, scriptingDescriptor(settings));
  for (const int16_t selector : {kPiSelectorPrepare, kPiSelectorStart}) {
    if (const PiResult result = engineCall(engine, selector); result != kPiNoError) {
      // Leaves before the preview, with final and preview still empty.
      outputs.failure = "selector " + std::to_string(selector) + " ended with " + std::to_string(result);
      return outputs;
    }
  }
  outputs.final = engine.document;
  engine.document = source;  // the dialog previews over the source, before the final render
  renderPreview(plugin, previewZoom, outputs);
  for (const int16_t selector : {kPiSelectorContinue, kPiSelectorFinish}) {
    // Finish is still called when the preview or Continue has failed, and a later error does not
    // replace the earlier text.
    if (const PiResult result = engineCall(engine, selector); result != kPiNoError && outputs.failure.empty())
      outputs.failure = "selector " + std::to_string(selector) + " ended with " + std::to_string(result);
  }
  return outputs;
}

}  // namespace corvantix::hosts

/*
 * Turns fuzz bytes into a render run and back. Both directions walk the same cached field list,
 * built from the scripting parameters followed by the run fields, so a position in the bytes means
 * the same field each way. Changing the order of either table changes what stored inputs mean.
 */
#include "fuzz/entries/RenderBytes.h"

#include <cstring>
#include <iterator>
#include <variant>

#include "resources/ScriptingParameterTable.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kDepths[] = {8, 16, 32};

// Besides every scripting parameter: the z components that files carry, and the run fields the
// preview sets (zoom and pan), which the renderer must survive just the same.
constexpr SettingsField kRunFields[] = {&SettingsRecord::flareZ, &SettingsRecord::spikeZ, &SettingsRecord::previewZoom,
                                        &SettingsRecord::panX, &SettingsRecord::panY};

std::vector<SettingsField> renderFields() {
  std::vector<SettingsField> fields;
  fields.reserve(std::size(kScriptingParameters) + std::size(kRunFields));
  for (const ScriptingParameter& parameter : kScriptingParameters) fields.push_back(parameter.field);
  fields.insert(fields.end(), std::begin(kRunFields), std::end(kRunFields));
  return fields;
}

// Built on the first call and then shared, so decoding and encoding can't disagree about the
// order.
const std::vector<SettingsField>& fields() {
  static const std::vector<SettingsField> all = renderFields();
  return all;
}

void store(SettingsRecord& settings, const SettingsField& field, uint32_t word) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(settings.*member)>;
        // Floats are copied bit by bit, because a cast would convert the number instead. The cast
        // for other types keeps the low bits: 0x00012345 stored in a 16-bit member leaves 0x2345.
        if constexpr (std::is_same_v<Value, float>)
          std::memcpy(&(settings.*member), &word, sizeof word);
        else
          settings.*member = static_cast<Value>(word);
      },
      field);
}

uint32_t load(const SettingsRecord& settings, const SettingsField& field) {
  return std::visit(
      [&](auto member) {
        using Value = std::remove_cvref_t<decltype(settings.*member)>;
        uint32_t word = 0;
        if constexpr (std::is_same_v<Value, float>)
          std::memcpy(&word, &(settings.*member), sizeof word);
        else
          word = static_cast<uint32_t>(settings.*member);
        return word;
      },
      field);
}

}  // namespace

FuzzRenderRun decodeRenderRun(std::span<const uint8_t> input) {
  FuzzRenderRun run;
  prepareSettings(run.settings);
  if (input.empty()) return run;
  run.depthBits = kDepths[input[0] % std::size(kDepths)];
  std::size_t at = 1;
  for (const SettingsField& field : fields()) {
    // The subtraction can't wrap, since at never passes the size. With 7 bytes, the first field
    // takes bytes 1 to 4 and the 2 left over are ignored.
    if (input.size() - at < 4) break;
    uint32_t word;
    std::memcpy(&word, input.data() + at, sizeof word);
    store(run.settings, field, word);
    at += 4;
  }
  return run;
}

std::vector<uint8_t> encodeRenderRun(const FuzzRenderRun& run) {
  std::vector<uint8_t> out;
  // Writes the table index, not the depth: 16 becomes 1, which decoding maps back through 1 % 3.
  for (std::size_t i = 0; i < std::size(kDepths); ++i)
    if (kDepths[i] == run.depthBits) out.push_back(uint8_t(i));
  for (const SettingsField& field : fields()) {
    const uint32_t word = load(run.settings, field);
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof word);
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
  }
  return out;
}

}  // namespace corvantix::hosts

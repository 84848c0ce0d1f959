#include "settings/SettingsDefaults.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <variant>

#include "settings/ParameterTable.h"

namespace corvantix {

namespace {

using R = SettingsRecord;

// A value as the user sees it into its field; a colour channel goes into the high byte.
void storeValue(SettingsRecord& settings, const SettingsParameter& parameter, double value) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Value, uint16_t>)
          settings.*member = uint16_t(int32_t(value) << 8);
        else
          settings.*member = Value(value);
      },
      parameter.field);
}

// The first spare triple follows the halo colour whenever defaults are applied.
void followHaloColour(SettingsRecord& settings) {
  settings.spareRed = settings.haloRed;
  settings.spareGreen = settings.haloGreen;
  settings.spareBlue = settings.haloBlue;
}

// The flare pad's z from its default x and y (0.0324 is 0.18 squared).
float defaultFlareZ(const SettingsRecord& settings) {
  return float(std::sqrt(1.0 - double(settings.flareX) * double(settings.flareX) - 0.0324));
}

// The preset subset: every stored value but the sun centre, which undo, memory dots and
// temporary renders leave where it is, and the second spare triple.
bool inPresetSubset(const SettingsParameter& parameter) {
  const SettingsField field = parameter.field;
  const bool secondSpare = field == SettingsField(&R::spare2Red) || field == SettingsField(&R::spare2Green) ||
                           field == SettingsField(&R::spare2Blue);
  return parameter.type != ParameterType::centre && !secondSpare;
}

void copyPresetSubset(const SettingsRecord& from, SettingsRecord& to) {
  std::memcpy(to.settingsName, from.settingsName, sizeof to.settingsName);
  for (const SettingsParameter& parameter : kSettingsParameters)
    if (inPresetSubset(parameter)) std::visit([&](auto member) { to.*member = from.*member; }, parameter.field);
}

}  // namespace

void loadDefaults(SettingsRecord& settings) {
  for (const SettingsParameter& parameter : kSettingsParameters)
    if (parameter.defaultValue) storeValue(settings, parameter, *parameter.defaultValue);
  followHaloColour(settings);
  settings.flareZ = defaultFlareZ(settings);
}

void prepareSettings(SettingsRecord& settings) {
  settings.previewEnabled = 0;
  settings.previewZoom = 1;
  settings.renderMode = kRenderFinal;
  setSettingsText(settings.settingsName, "Corvantix settings");
  settings.glue = 1;
  loadDefaults(settings);
}

void takeSnapshot(const SettingsRecord& settings, SettingsRecord& slot) { copyPresetSubset(settings, slot); }

void restoreSnapshot(SettingsRecord& settings, const SettingsRecord& slot) { copyPresetSubset(slot, settings); }

void setSettingsText(char (&field)[kSettingsTextCapacity], const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= kSettingsTextCapacity) length = kSettingsTextCapacity - 1;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace corvantix

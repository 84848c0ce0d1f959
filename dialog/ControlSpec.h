// What the main dialog knows about each control id: the record the control table is made of.
#pragma once

#include <cstdint>

#include "settings/SettingsRecord.h"

namespace corvantix::dialog {

enum class ControlKind : int32_t {
  none = -1,
  Slider = 0,
  Label = 1,
  ValueField = 2,  // derived: the fieldId of a slider's entry
  CheckBox = 3,
  PushButton = 4,
  IconButton = 7,
  ColorSwatch = 8,
  DirectionPad = 9,
  ComboBox = 13,
  LogoImage = 18,
  MemoryDot = 25,
  DotPreview = 26,
};

// One entry of the control table; the defaults are those of an id the table does not mention.
struct ControlSpec {
  int16_t fieldId = -1;  // a slider's value field
  int16_t mainId = -1;   // the id owning the entry (a value field's slider); -1 for labels and swatches
  ControlKind kind = ControlKind::none;
  int32_t imageId = -1;  // bitmap drawn for the control
  int32_t markerId = -1;
  int32_t disabledImageId = -1;
  int32_t iconId = -1;
  int32_t labelIndex = 0;  // into the label text table
  // A slider's range, from its setting's parameter row; for a label, minValue is 1 left-aligned,
  // 0 right-aligned.
  int32_t minValue = 0;
  int32_t maxValue = 100;
};

// Client pixels, right and bottom exclusive.
struct ClientRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr bool operator==(const ClientRect&) const = default;
};

// The sections the dialog's face groups its controls into, each under a heading.
enum class Section : uint8_t { none, sun, flares, spikes, halo, glue, bow, masterBrightness };

// The settings fields a control edits; unused members stay null.
struct EditedSettings {
  int32_t SettingsRecord::*value = nullptr;  // slider, check box, combo box
  uint16_t SettingsRecord::*colour[3] = {};  // swatch: red, green, blue
  float SettingsRecord::*vector[3] = {};     // direction pad: x, y, z
};

}  // namespace corvantix::dialog

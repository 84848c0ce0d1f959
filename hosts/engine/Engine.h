// A filter host that loads a plug-in library and drives it through its entry point, with the
// controls a test needs to put the plug-in into every situation an editor can.
//
// The host services (handles, buffers, advanceState, abort, progress, displayPixels,
// descriptors) are plain functions without a context argument; they act on the engine that
// most recently opened or called its plug-in on this thread. Test code may therefore call the
// procedure tables in `record` directly after openEngine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/engine/PluginFile.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix::hosts {

// The document the filter works on. Samples of all planes are interleaved in one allocation:
// colour planes first, then the transparency plane when present.
struct EngineDocument {
  int32_t width = 0, height = 0;
  int16_t imageMode = kPiModeRgb;
  int16_t depth = 8;  // bits per sample: 8, 16 or 32 (float)
  int16_t colourPlanes = 3;
  bool transparency = false;
  std::vector<uint8_t> pixels;      // documentRowBytes apart
  std::vector<uint8_t> mask;        // selection, one byte per pixel (255 selected); empty: none
  std::vector<uint8_t> iccProfile;  // the document's colour profile; empty: none
};

// Depth and colour planes follow the image mode (1 gray, 3 RGB, 7 multichannel, 10/11 16-bit,
// 16/17 32-bit); every sample starts at 0, a selection fully selected.
EngineDocument makeDocument(int32_t width, int32_t height, int16_t imageMode, bool transparency = false,
                            bool selection = false);
int16_t documentPlanes(const EngineDocument& document);
int32_t documentSampleBytes(const EngineDocument& document);
int32_t documentRowBytes(const EngineDocument& document);
// A sample in the document's own scale: 0..255, 0..32768 or the float as it is.
double readDocumentSample(const EngineDocument& document, int32_t x, int32_t y, int plane);
void writeDocumentSample(EngineDocument& document, int32_t x, int32_t y, int plane, double value);

struct EngineControls {
  int32_t handleAllocationsBeforeFailure = -1;  // -1: never fail; N: the first N succeed, then all fail
  bool noAdvanceState = false;
  bool noDisplayPixels = false;
  // The host delivers no reduced input: samplingSupport says none, and advanceState refuses
  // any rate but 1 with kPiBadParameters.
  bool noSamplingSupport = false;
  // Non-empty: the filter rectangle is this part of the document, as an editor gives the
  // bounds of a rectangular selection. Ignored with a floating selection.
  PiRect32 filterArea{};
  bool noDescriptorProcs = false;
  bool noBufferProcs = false;
  bool refuseBuffers = false;  // the buffer suite is there but every allocation fails
  PiKey hostSignature = piKey("8BIM");
  void* parentWindow = nullptr;  // platformData: the host's window the plug-in's dialogs stay above
  int16_t filterCase = 0;        // 0: from the document (floating 3, transparency 4/5, selection 2/5, else 1)
  // 32-bit rectangles only, the 16-bit ones read as empty. Documents wider or taller than
  // kEngineLargest16BitSide use them whatever this says.
  bool bigDocument = false;
  // Non-empty: a floating selection of this rectangle of the document (see advanceState below).
  PiRect32 floatingSelection{};
  int32_t playInfo = kPiPlayDisplay;
  int32_t abortAfter = -1;              // -1: never; N: the abort test answers true from call N + 1 on
  bool (*cancelRequested)() = nullptr;  // when set, the abort test also answers true while it does
  void (*progressObserver)(int32_t done, int32_t total) = nullptr;  // told of every progress report
  PiResult advanceStateResult = kPiNoError;                         // non-zero: advanceState fails with it
  bool checkProperties = true;  // engineRun refuses what the property list does not enable
  // Set: the host offers colour services, and this answers a colour request (the colour in
  // colorComponents, the result kPiNoError, or a failure such as kPiUserCancelled).
  PiResult (*colourPicker)(PiColorServicesInfo& request) = nullptr;
  // Told of each rectangle of the document the filter has written at full size, once it has
  // moved on from it (a rectangle may be asked for, and written, again).
  void (*outputObserver)(const PiRect32& written) = nullptr;
};

struct EngineCounters {
  int32_t handleAllocations = 0;  // successful ones, plug-in and host alike
  int32_t failedHandleAllocations = 0;
  int32_t liveHandles = 0;
  int32_t liveBuffers = 0;
  int32_t unknownHandleUses = 0;  // handle procedures called with a handle this engine never made
  int32_t advanceStateCalls = 0;
  int32_t abortCalls = 0;
  int32_t progressCalls = 0;
  int32_t lastProgressDone = 0, lastProgressTotal = 0;
  int32_t displayPixelsCalls = 0;
  int32_t colourServicesCalls = 0;
  int32_t servicesOutOfMemory = 0;  // services (and runs) that failed because the host's memory ran out
};

// One keyed value of a scripting descriptor.
struct DescriptorValue {
  PiKey key = 0;
  PiKey type = 0;       // kPiTypeInteger, kPiTypeFloat, kPiTypeBoolean or kPiTypeEnumerated
  int32_t integer = 0;  // integer and boolean (0 or 1)
  double number = 0;    // float
  PiKey enumType = 0, enumValue = 0;
};
using Descriptor = std::vector<DescriptorValue>;  // in key order of writing

DescriptorValue descriptorInteger(PiKey key, int32_t value);
DescriptorValue descriptorFloat(PiKey key, double value);
DescriptorValue descriptorBoolean(PiKey key, bool value);
DescriptorValue descriptorEnumerated(PiKey key, PiKey type, PiKey value);

// Result codes of the descriptor procedures, as an editor gives them.
constexpr PiResult kDescriptorWrongType = -1703;     // typed get of a key of another type
constexpr PiResult kDescriptorNoCurrentKey = -1701;  // typed get before getKey, or after the end
constexpr PiResult kDescriptorMissingKeys = -1715;   // close: keys of the key array never came
constexpr PiResult kDescriptorUnsupported = -1708;   // value types this host does not keep
constexpr PiResult kDescriptorPinned = 2;            // pinned get: value moved into the range

constexpr int32_t kEngineLargest16BitSide = 30000;

// advanceState lends the plug-in the rectangles it asked for, as interleaved samples of the
// planes inLoPlane..inHiPlane (and out...) with the row bytes it reports:
// - The input and the mask are sampled at inputRate and maskRate (16.16, a whole number; 0
//   reads as 1). At rate r the requested rectangle is in reduced coordinates, and a sample is
//   the mean, rounded to nearest, of the r x r document samples of its block that lie in the
//   document. The output is lent at the input's rate; only at rate 1 is it written back.
// - Where a rectangle reaches outside the (reduced) document, its padding decides: -1 repeats
//   the nearest edge sample, 0..255 fills with that value on the 8-bit scale (its share of
//   full scale at 16 and 32 bits); any other padding makes advanceState fail with
//   kPiBadParameters.
// - The output holds what the document holds now; what the plug-in leaves in it returns to the
//   document at the next advanceState or at the end of the call, outside the document dropped.
// - A floating selection: the document is the whole image and the selection is the rectangle
//   controls.floatingSelection of it. filterRect is (0, 0, height, width) in selection
//   coordinates and floatCoord the selection's top left in the document; the plug-in shifts its
//   requests by floatCoord / rate, so in, out and mask rectangles arrive in document coordinates.
// - An input or output inside the document at rate 1 with every plane, and a mask inside it at
//   rate 1, are lent straight from the document's rows (the row bytes are the document's): what
//   the plug-in writes there lands at once, and an input over the same pixels shows it.
//   Everything else is a copy, and copies beyond 1 GiB make advanceState fail with
//   kPiOutOfMemory.

// engineRun's result when the host itself declines to run the filter (see Engine::refusal).
constexpr PiResult kEngineRefused = -30199;

struct EngineInternals;

struct Engine {
  PluginFile plugin;
  EngineControls controls;
  EngineDocument document;

  FilterRecord record{};  // kept across calls, as an editor keeps it for a session
  PiAboutRecord aboutRecord{};
  intptr_t dataSlot = 0;  // the plug-in's cell; holds its Data handle between calls
  PiResult lastResult = kPiNoError;
  std::vector<int16_t> selectorsCalled;  // every selector passed to the plug-in, in order
  std::string refusal;                   // why engineRun declined, empty otherwise
  EngineCounters counters;

  // displayPixels draws into the device context it is given, or into this one when given none.
  std::vector<uint8_t> framebufferPixels;
  PiFramebuffer framebuffer{};

  std::unique_ptr<EngineInternals> internals;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

// Reads the plug-in's resources from its file, then loads it and finds its entry point.
std::unique_ptr<Engine> openEngine(const std::string& pluginPath, std::string& error);

// Empty when the property list lets the filter run on this document in this filter case;
// otherwise the reason (kind, interface version, entry point, modes, enable info, filter case).
std::string checkPlugin(const PluginFile& plugin, const EngineDocument& document, int16_t filterCase);

// One call of the entry point with a selector (About included); refreshes the host's own
// fields of the record from the document and the controls first. Returns the plug-in's result.
// Like every service the plug-in calls back, it throws nothing: where the host's memory runs
// out, a service answers with a failure (kPiOutOfMemory, no handle, ...) and
// counters.servicesOutOfMemory counts it.
PiResult engineCall(Engine& engine, int16_t selector);

// A whole filter run: Parameters when the dialog is wanted, Prepare, Start, Continue while the
// plug-in asks for a rectangle, Finish. Stops at the first non-zero result and returns it;
// kPiOutOfMemory when the host itself ran out of memory. Throws nothing.
PiResult engineRun(Engine& engine, bool parametersWanted);

// The filter case the engine reports for its document and controls.
int16_t engineFilterCase(const Engine& engine);
// Whether the plug-in gets the 32-bit rectangles (forced, or a document too large for 16 bits).
bool engineUsesBigDocument(const Engine& engine);

// Inspection of host memory. A handle the engine does not know gives an empty span / -1.
std::span<uint8_t> engineHandleData(Engine& engine, PiHandle handle);
int32_t engineHandleLockCount(const Engine& engine, PiHandle handle);
PiHandle engineParametersHandle(const Engine& engine);
PiHandle engineDataHandle(const Engine& engine);

// The host's current scripting descriptor (record.descriptorParameters->descriptor), or none.
std::optional<Descriptor> engineDescriptor(const Engine& engine);
// Replaces the host's descriptor with a new one holding these values.
void setEngineDescriptor(Engine& engine, const Descriptor& values);
void clearEngineDescriptor(Engine& engine);

// Gives displayPixels' default target a size; every pixel starts transparent black.
void resizeFramebuffer(Engine& engine, int32_t width, int32_t height);

}  // namespace corvantix::hosts

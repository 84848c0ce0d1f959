// The records and services that a filter host and a filter plug-in share.
// Plain C layout: the host and the plug-in may be built by different compilers.
#pragma once

#include <cstdint>

namespace corvantix {

extern "C" {

using PiResult = int16_t;
using PiFixed = int32_t;  // 16.16 fixed point
using PiKey = uint32_t;   // four-character code, first character in the high byte
using PiBoolean = uint8_t;

struct PiHandleData;
using PiHandle = PiHandleData*;
struct PiBufferData;
using PiBufferId = PiBufferData*;
struct PiDescriptorReader;
using PiReadToken = PiDescriptorReader*;
struct PiDescriptorWriter;
using PiWriteToken = PiDescriptorWriter*;

struct PiRect16 {
  int16_t top, left, bottom, right;
};
struct PiRect32 {
  int32_t top, left, bottom, right;
};
struct PiPoint16 {
  int16_t v, h;
};
struct PiPoint32 {
  int32_t v, h;
};

constexpr PiKey piKey(const char (&code)[5]) {
  return (PiKey(uint8_t(code[0])) << 24) | (PiKey(uint8_t(code[1])) << 16) | (PiKey(uint8_t(code[2])) << 8) |
         PiKey(uint8_t(code[3]));
}

// ---- Handles: movable blocks the host keeps between calls ----
struct PiHandleProcs {
  int16_t handleProcsVersion;
  int16_t numHandleProcs;
  PiHandle (*newProc)(int32_t size);
  void (*disposeProc)(PiHandle handle);
  int32_t (*getSizeProc)(PiHandle handle);
  PiResult (*setSizeProc)(PiHandle handle, int32_t newSize);
  char* (*lockProc)(PiHandle handle, PiBoolean moveHigh);
  void (*unlockProc)(PiHandle handle);
};
constexpr int16_t kPiHandleProcsVersion = 1;
constexpr int16_t kPiHandleProcsCount = 6;

// ---- Buffers: scratch memory from the host's pool ----
struct PiBufferProcs {
  int16_t bufferProcsVersion;
  int16_t numBufferProcs;
  PiResult (*allocateProc)(int32_t size, PiBufferId* buffer);
  char* (*lockProc)(PiBufferId buffer, PiBoolean moveHigh);
  void (*unlockProc)(PiBufferId buffer);
  void (*freeProc)(PiBufferId buffer);
  int32_t (*spaceProc)();
};
constexpr int16_t kPiBufferProcsVersion = 2;
constexpr int16_t kPiBufferProcsCount = 5;

// ---- Scripting descriptors ----
// Value types a descriptor key can carry.
constexpr PiKey kPiTypeInteger = piKey("long");
constexpr PiKey kPiTypeFloat = piKey("doub");
constexpr PiKey kPiTypeUnitFloat = piKey("UntF");
constexpr PiKey kPiTypeBoolean = piKey("bool");
constexpr PiKey kPiTypeText = piKey("TEXT");
constexpr PiKey kPiTypeEnumerated = piKey("enum");
constexpr PiKey kPiTypeNull = piKey("null");
constexpr PiKey kPiTypeImageReference = piKey("#ImR");

struct PiReadDescriptorProcs {
  int16_t readDescriptorProcsVersion;
  int16_t numReadDescriptorProcs;
  PiReadToken (*openReadDescriptorProc)(PiHandle descriptor, const PiKey* keyArray);
  PiResult (*closeReadDescriptorProc)(PiReadToken token);
  PiBoolean (*getKeyProc)(PiReadToken token, PiKey* key, PiKey* type, int32_t* flags);
  PiResult (*getIntegerProc)(PiReadToken token, int32_t* value);
  PiResult (*getFloatProc)(PiReadToken token, double* value);
  PiResult (*getUnitFloatProc)(PiReadToken token, PiKey* unit, double* value);
  PiResult (*getBooleanProc)(PiReadToken token, PiBoolean* value);
  PiResult (*getTextProc)(PiReadToken token, PiHandle* text);
  PiResult (*getAliasProc)(PiReadToken token, PiHandle* alias);
  PiResult (*getEnumeratedProc)(PiReadToken token, PiKey* value);
  PiResult (*getClassProc)(PiReadToken token, PiKey* value);
  PiResult (*getSimpleReferenceProc)(PiReadToken token, PiHandle* reference);
  PiResult (*getObjectProc)(PiReadToken token, PiKey* classKey, PiHandle* object);
  PiResult (*getCountProc)(PiReadToken token, int32_t* count);
  PiResult (*getStringProc)(PiReadToken token, uint8_t* pascalString);
  PiResult (*getPinnedIntegerProc)(PiReadToken token, int32_t low, int32_t high, int32_t* value);
  PiResult (*getPinnedFloatProc)(PiReadToken token, const double* low, const double* high, double* value);
  PiResult (*getPinnedUnitFloatProc)(PiReadToken token, const double* low, const double* high, PiKey* unit,
                                     double* value);
};
constexpr int16_t kPiReadDescriptorProcsVersion = 0;
constexpr int16_t kPiReadDescriptorProcsCount = 18;

struct PiWriteDescriptorProcs {
  int16_t writeDescriptorProcsVersion;
  int16_t numWriteDescriptorProcs;
  PiWriteToken (*openWriteDescriptorProc)();
  PiResult (*closeWriteDescriptorProc)(PiWriteToken token, PiHandle* descriptor);
  PiResult (*putIntegerProc)(PiWriteToken token, PiKey key, int32_t value);
  PiResult (*putFloatProc)(PiWriteToken token, PiKey key, const double* value);
  PiResult (*putUnitFloatProc)(PiWriteToken token, PiKey key, PiKey unit, const double* value);
  PiResult (*putBooleanProc)(PiWriteToken token, PiKey key, PiBoolean value);
  PiResult (*putTextProc)(PiWriteToken token, PiKey key, PiHandle text);
  PiResult (*putAliasProc)(PiWriteToken token, PiKey key, PiHandle alias);
  PiResult (*putEnumeratedProc)(PiWriteToken token, PiKey key, PiKey type, PiKey value);
  PiResult (*putClassProc)(PiWriteToken token, PiKey key, PiKey value);
  PiResult (*putSimpleReferenceProc)(PiWriteToken token, PiKey key, PiHandle reference);
  PiResult (*putObjectProc)(PiWriteToken token, PiKey key, PiKey classKey, PiHandle object);
  PiResult (*putCountProc)(PiWriteToken token, PiKey key, int32_t count);
  PiResult (*putStringProc)(PiWriteToken token, PiKey key, const uint8_t* pascalString);
  PiResult (*putScopedClassProc)(PiWriteToken token, PiKey key, PiKey value);
  PiResult (*putScopedObjectProc)(PiWriteToken token, PiKey key, PiKey classKey, PiHandle object);
};
constexpr int16_t kPiWriteDescriptorProcsVersion = 0;
constexpr int16_t kPiWriteDescriptorProcsCount = 16;

// playInfo values
constexpr int32_t kPiPlayDontDisplay = 0;
constexpr int32_t kPiPlayDisplay = 1;
constexpr int32_t kPiPlaySilent = 2;
// recordInfo values
constexpr int32_t kPiRecordDialogOptional = 0;
constexpr int32_t kPiRecordDialogRequired = 1;
constexpr int32_t kPiRecordDialogNone = 2;

struct PiDescriptorParameters {
  int16_t descriptorParametersVersion;
  int32_t playInfo;
  int32_t recordInfo;
  PiHandle descriptor;
  PiWriteDescriptorProcs* writeDescriptorProcs;
  PiReadDescriptorProcs* readDescriptorProcs;
};
constexpr int16_t kPiDescriptorParametersVersion = 0;

// ---- Colour services: the host's colour chooser ----
constexpr int16_t kPiChooseColor = 0;
constexpr int16_t kPiColorSpaceRgb = 0;
struct PiColorServicesInfo {
  int32_t infoSize;
  int16_t selector;
  int16_t sourceSpace;
  int16_t resultSpace;
  PiBoolean resultGamutInfoValid;
  PiBoolean resultInGamut;
  int16_t colorComponents[4];
  const uint8_t* pickerPrompt;  // length-prefixed text
};

// ---- Display: the host draws an 8-bit pixel map into a device context ----
struct PiPixelMap {
  int32_t version;  // 1
  PiRect32 bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  void* baseAddr;
};

// A device context on our platform: a plain RGBA8 framebuffer with a clip rectangle,
// so that a window toolkit or an image file can sit behind it.
struct PiFramebuffer {
  uint8_t* pixels;  // red, green, blue, alpha per pixel
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  PiRect32 clip;
};

// ---- Big documents: 32-bit coordinates ----
struct PiBigDocument {
  int32_t usesBigCoordinates;  // set by the host: the 32-bit rectangles below are in use
  PiPoint32 imageSize32;
  PiRect32 filterRect32;
  PiRect32 inRect32;
  PiRect32 outRect32;
  PiRect32 maskRect32;
  PiPoint32 floatCoord32;
  PiPoint32 wholeSize32;
};

// ---- Image modes, filter cases, sampling ----
constexpr int16_t kPiModeBitmap = 0;
constexpr int16_t kPiModeGrayScale = 1;
constexpr int16_t kPiModeIndexed = 2;
constexpr int16_t kPiModeRgb = 3;
constexpr int16_t kPiModeCmyk = 4;
constexpr int16_t kPiModeMultichannel = 7;
constexpr int16_t kPiModeLab = 9;
constexpr int16_t kPiModeGray16 = 10;
constexpr int16_t kPiModeRgb48 = 11;
constexpr int16_t kPiModeRgb96 = 16;
constexpr int16_t kPiModeGray32 = 17;

constexpr int16_t kPiCaseFlatImageNoSelection = 1;
constexpr int16_t kPiCaseFlatImageWithSelection = 2;
constexpr int16_t kPiCaseFloatingSelection = 3;
constexpr int16_t kPiCaseEditableTransparencyNoSelection = 4;
constexpr int16_t kPiCaseEditableTransparencyWithSelection = 5;
constexpr int16_t kPiCaseProtectedTransparencyNoSelection = 6;
constexpr int16_t kPiCaseProtectedTransparencyWithSelection = 7;

// Cases 4 and 5: a transparency plane follows the colour planes, and the filter may edit it.
constexpr bool hasEditableTransparency(int16_t filterCase) {
  return filterCase == kPiCaseEditableTransparencyNoSelection || filterCase == kPiCaseEditableTransparencyWithSelection;
}

constexpr int16_t kPiSamplingNone = 0;
constexpr int16_t kPiSamplingIntegral = 1;
constexpr int16_t kPiSamplingFractional = 2;

constexpr int16_t kPiPaddingEdgeReplicate = -1;

// ---- Selectors and result codes ----
constexpr int16_t kPiSelectorAbout = 0;
constexpr int16_t kPiSelectorParameters = 1;
constexpr int16_t kPiSelectorPrepare = 2;
constexpr int16_t kPiSelectorStart = 3;
constexpr int16_t kPiSelectorContinue = 4;
constexpr int16_t kPiSelectorFinish = 5;

constexpr PiResult kPiNoError = 0;
constexpr PiResult kPiOutOfMemory = -108;
constexpr PiResult kPiBadParameters = -30100;
constexpr PiResult kPiUserCancelled = -128;
constexpr PiResult kPiRefusedReported = 1;
constexpr PiResult kPiFailedReported = 3;
// A failure the interface has no code of its own for (something thrown that is not an
// allocation failure): reported as bad parameters, the interface's general fault code.
constexpr PiResult kPiUnexpectedFailure = kPiBadParameters;

using PiAdvanceStateProc = PiResult (*)();
using PiAbortProc = PiBoolean (*)();
using PiProgressProc = void (*)(int32_t done, int32_t total);
using PiDisplayPixelsProc = PiResult (*)(const PiPixelMap* source, const PiRect32* srcRect, int32_t dstRow,
                                         int32_t dstCol, void* platformContext);
using PiColorServicesProc = PiResult (*)(PiColorServicesInfo* info);

struct FilterRecord {
  int32_t serialNumber;
  PiAbortProc abortProc;
  PiProgressProc progressProc;
  PiHandle parameters;

  PiPoint16 imageSize;
  int16_t planes;
  PiRect16 filterRect;
  int16_t imageMode;
  int16_t depth;
  int16_t filterCase;
  int16_t inLayerPlanes;
  PiPoint16 floatCoord;
  PiPoint16 wholeSize;

  int32_t maxSpace;
  int32_t bufferSpace;

  PiRect16 inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  PiRect16 outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  PiRect16 maskRect;

  void* inData;
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  PiBoolean haveMask;
  void* maskData;
  int32_t maskRowBytes;

  PiFixed inputRate;
  PiFixed maskRate;
  int16_t inputPadding;
  int16_t outputPadding;
  int16_t maskPadding;
  PiBoolean autoMask;
  int16_t samplingSupport;

  int16_t inPreDummyPlanes;
  int16_t inPostDummyPlanes;
  int16_t outPreDummyPlanes;
  int16_t outPostDummyPlanes;

  PiKey hostSig;
  void* platformData;  // the host's parent window, or null without a display

  PiAdvanceStateProc advanceState;
  PiDisplayPixelsProc displayPixels;
  PiColorServicesProc colorServices;
  PiHandleProcs* handleProcs;
  PiBufferProcs* bufferProcs;
  PiDescriptorParameters* descriptorParameters;
  void* sSPBasic;
  PiBigDocument* bigDocumentData;

  // Optional ICC profile of the document, or null.
  const uint8_t* iccProfileData;
  int32_t iccProfileSize;
};

struct PiAboutRecord {
  void* platformData;
  void* sSPBasic;
};

// The one export of every filter plug-in.
using PiPluginMain = void (*)(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot);

}  // extern "C"

}  // namespace corvantix

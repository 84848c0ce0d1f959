/*
 * Carries the settings between the plug-in's record and the host's scripting descriptor. Reading
 * loads the defaults and overlays the values the descriptor holds; writing puts one value per
 * entry of kScriptingParameters and gives the host the finished descriptor. Both directions follow
 * that table: an entry's conversion picks the host call, and its field, a pointer to a member of
 * SettingsRecord, says where the value lives. The functions work through the call context, so the
 * settings and the run state must be locked before a read, and the settings before a write.
 */
#include "host/ScriptingParameters.h"

#include <variant>

#include "host/CallContext.h"
#include "host/RunState.h"
#include "resources/ScriptingParameterTable.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

// Hosts whose descriptor support is known to be unusable; they keep our cached settings instead.
bool hostAvoidsDescriptors() {
  const PiKey signature = filterRecord()->hostSig;
  return signature == piKey("PSP8") || signature == piKey("PSP9");
}

// The version must match exactly, while the count may be larger than expected. One null pointer
// among those listed rejects the whole table, so the calls made later need no checks of their own.
bool readProcsComplete(const PiReadDescriptorProcs* p) {
  return p && p->readDescriptorProcsVersion == kPiReadDescriptorProcsVersion &&
         p->numReadDescriptorProcs >= kPiReadDescriptorProcsCount && p->openReadDescriptorProc &&
         p->closeReadDescriptorProc && p->getKeyProc && p->getIntegerProc && p->getFloatProc && p->getUnitFloatProc &&
         p->getBooleanProc && p->getTextProc && p->getAliasProc && p->getEnumeratedProc && p->getClassProc &&
         p->getSimpleReferenceProc && p->getObjectProc && p->getCountProc && p->getStringProc &&
         p->getPinnedIntegerProc && p->getPinnedFloatProc && p->getPinnedUnitFloatProc;
}

bool writeProcsComplete(const PiWriteDescriptorProcs* p) {
  return p && p->writeDescriptorProcsVersion == kPiWriteDescriptorProcsVersion &&
         p->numWriteDescriptorProcs >= kPiWriteDescriptorProcsCount && p->openWriteDescriptorProc &&
         p->closeWriteDescriptorProc && p->putIntegerProc && p->putFloatProc && p->putUnitFloatProc &&
         p->putBooleanProc && p->putTextProc && p->putAliasProc && p->putEnumeratedProc && p->putClassProc &&
         p->putSimpleReferenceProc && p->putObjectProc && p->putCountProc && p->putStringProc &&
         p->putScopedClassProc && p->putScopedObjectProc;
}

// Null when the host gives no parameter block, another version of it, or an incomplete table in
// either direction. Reading therefore also depends on a complete write table.
PiDescriptorParameters* descriptorProcs() {
  PiDescriptorParameters* parameters = filterRecord()->descriptorParameters;
  if (!parameters || parameters->descriptorParametersVersion != kPiDescriptorParametersVersion) return nullptr;
  if (!readProcsComplete(parameters->readDescriptorProcs) || !writeProcsComplete(parameters->writeDescriptorProcs))
    return nullptr;
  return parameters;
}

// The pointer is cleared as well, so a disposed handle does not stay in the host's record to be
// used again.
void disposeHostDescriptor(PiDescriptorParameters& parameters) {
  const PiHandleProcs* handles = filterRecord()->handleProcs;
  if (parameters.descriptor && handles && handles->disposeProc) handles->disposeProc(parameters.descriptor);
  parameters.descriptor = nullptr;
}

// The record stores an enumeration as a position counted from 1, the descriptor as a code: the
// third enumerator is stored as 3. An unlisted code gives 0, which enumerationCode turns into
// kScriptingNoCode. The parameter's terminologyType must name a known enumeration, as the lookup
// is used directly.
int32_t enumerationPosition(const ScriptingParameter& parameter, PiKey code) {
  const ScriptingEnumeration* enumeration = scriptingEnumeration(parameter.terminologyType);
  for (std::size_t i = 0; i < enumeration->enumerators.size(); ++i)
    if (enumeration->enumerators[i].code == code) return int32_t(i + 1);
  return 0;
}

PiKey enumerationCode(const ScriptingParameter& parameter, int32_t position) {
  const ScriptingEnumeration* enumeration = scriptingEnumeration(parameter.terminologyType);
  // The lower bound is tested first, so a negative position is not cast to a huge unsigned index.
  if (position < 1 || std::size_t(position) > enumeration->enumerators.size()) return kScriptingNoCode;
  return enumeration->enumerators[std::size_t(position - 1)].code;
}

// T must be the type the table entry's member pointer holds; otherwise the result is null and
// readParameter leaves the setting alone.
template <typename T>
T* fieldOf(SettingsRecord& settings, const ScriptingParameter& parameter) {
  const auto* member = std::get_if<T SettingsRecord::*>(&parameter.field);
  // The inner star reaches the member pointer inside the variant; the dot and the outer star apply
  // it to the record.
  return member ? &(settings.**member) : nullptr;
}

// The counterpart of fieldOf for a constant record: a type that does not match gives zero instead
// of null.
template <typename T>
T valueOf(const SettingsRecord& settings, const ScriptingParameter& parameter) {
  const auto* member = std::get_if<T SettingsRecord::*>(&parameter.field);
  return member ? settings.**member : T{};
}

// A get that fails leaves its output as it was, so each value starts from the field's own.
void readParameter(const PiReadDescriptorProcs& procs, PiReadToken token, const ScriptingParameter& parameter,
                   SettingsRecord& settings) {
  switch (parameter.conversion) {
    case ScriptingConversion::colour:
      // The host sees the upper byte of the 16-bit field: 0xAB40 is offered as 171 and stored
      // again as 0xAB00. The lower byte is cleared even when the get fails.
      if (uint16_t* field = fieldOf<uint16_t>(settings, parameter)) {
        int32_t value = *field >> 8;
        procs.getIntegerProc(token, &value);
        *field = uint16_t(uint32_t(value) << 8);
      }
      break;
    case ScriptingConversion::asIs:
      if (int32_t* field = fieldOf<int32_t>(settings, parameter)) procs.getIntegerProc(token, field);
      break;
    case ScriptingConversion::flag:
      if (int32_t* field = fieldOf<int32_t>(settings, parameter)) {
        // A non-zero field counts as true, and the field comes back as exactly 0 or 1.
        PiBoolean value = *field != 0;
        procs.getBooleanProc(token, &value);
        *field = value != 0;
      }
      break;
    case ScriptingConversion::enumerated:
      if (int32_t* field = fieldOf<int32_t>(settings, parameter)) {
        PiKey code = enumerationCode(parameter, *field);
        procs.getEnumeratedProc(token, &code);
        *field = enumerationPosition(parameter, code);
      }
      break;
    case ScriptingConversion::floating:
      if (float* field = fieldOf<float>(settings, parameter)) {
        double value = *field;
        procs.getFloatProc(token, &value);
        *field = float(value);
      }
      break;
  }
}

void writeParameter(const PiWriteDescriptorProcs& procs, PiWriteToken token, const ScriptingParameter& parameter,
                    const SettingsRecord& settings) {
  const PiKey key = parameter.key;
  switch (parameter.conversion) {
    case ScriptingConversion::colour:
      procs.putIntegerProc(token, key, valueOf<uint16_t>(settings, parameter) >> 8);
      break;
    case ScriptingConversion::asIs: procs.putIntegerProc(token, key, valueOf<int32_t>(settings, parameter)); break;
    case ScriptingConversion::flag: procs.putBooleanProc(token, key, valueOf<int32_t>(settings, parameter) != 0); break;
    case ScriptingConversion::enumerated:
      procs.putEnumeratedProc(token, key, parameter.terminologyType,
                              enumerationCode(parameter, valueOf<int32_t>(settings, parameter)));
      break;
    case ScriptingConversion::floating: {
      // The host takes the number by address and as a double, so the float is widened into a local
      // first.
      const double value = valueOf<float>(settings, parameter);
      procs.putFloatProc(token, key, &value);
      break;
    }
  }
}

// Null for a key outside the table; the read loop then passes over that entry, so a descriptor
// with additional keys still reads.
const ScriptingParameter* parameterWithKey(PiKey key) {
  for (const auto& parameter : kScriptingParameters)
    if (parameter.key == key) return &parameter;
  return nullptr;
}

}  // namespace

// A probe that opens a reader and closes it at once, leaving settings and descriptor alone. Start
// has to ask before readScriptingParameters, which disposes of the descriptor.
bool hostHasDescriptor() {
  if (hostAvoidsDescriptors()) return false;
  PiDescriptorParameters* parameters = descriptorProcs();
  if (!parameters) return false;
  const PiReadDescriptorProcs& procs = *parameters->readDescriptorProcs;
  PiReadToken token = procs.openReadDescriptorProc(parameters->descriptor, kScriptingKeyArray.data());
  if (!token) return false;
  procs.closeReadDescriptorProc(token);
  return true;
}

void readScriptingParameters() {
  if (hostAvoidsDescriptors()) return;
  PiDescriptorParameters* parameters = descriptorProcs();
  if (!parameters) return;
  const PiReadDescriptorProcs& procs = *parameters->readDescriptorProcs;
  if (PiReadToken token = procs.openReadDescriptorProc(parameters->descriptor, kScriptingKeyArray.data())) {
    SettingsRecord& settings = *callContext.settings;
    // Defaults come first because a descriptor may hold just some of the keys: a setting it omits
    // gets its default, not a value left from an earlier run.
    loadDefaults(settings);
    PiKey key = 0, type = 0;
    int32_t flags = 0;
    while (procs.getKeyProc(token, &key, &type, &flags))
      if (const ScriptingParameter* parameter = parameterWithKey(key))
        readParameter(procs, token, *parameter, settings);
    procs.closeReadDescriptorProc(token);
    // The values are in the record by now, and the reader is closed before its descriptor goes.
    disposeHostDescriptor(*parameters);
  }
  // Also reached when no reader opened, so the host's play state still decides about the dialog.
  // The early returns above leave the flag as it was.
  callContext.runState->showDialog = parameters->playInfo == kPiPlayDisplay;
}

void writeScriptingParameters() {
  PiDescriptorParameters* parameters = descriptorProcs();
  if (!parameters) return;
  const PiWriteDescriptorProcs& procs = *parameters->writeDescriptorProcs;
  PiWriteToken token = procs.openWriteDescriptorProc();
  if (!token) return;
  for (const auto& parameter : kScriptingParameters) writeParameter(procs, token, parameter, *callContext.settings);
  // The old descriptor goes before its pointer is overwritten with the new one, or its handle
  // would be lost.
  disposeHostDescriptor(*parameters);
  PiHandle descriptor = nullptr;
  procs.closeWriteDescriptorProc(token, &descriptor);
  parameters->descriptor = descriptor;
  parameters->recordInfo = kPiRecordDialogOptional;
}

}  // namespace corvantix

// Scripting descriptors: an ordered set of keyed, typed values kept in a host handle, with the
// read and write procedures an editor offers.
#include <algorithm>
#include <cstring>
#include <memory>

#include "hosts/engine/EngineInternals.h"
#include "hosts/engine/ShieldedService.h"

// The plug-in interface's opaque descriptor tokens are this host's own records.
struct corvantix::PiDescriptorReader {
  // A copy decoded when the token is opened, so later changes to the host handle do not reach an
  // open reader.
  hosts::Descriptor values;
  std::vector<PiKey> wanted;  // empty: every key
  // One flag per entry of `wanted`, at the same index. getKey sets them and closeRead checks them.
  std::vector<bool> delivered;
  size_t next = 0;
  // Points into `values`, which does not change after opening, so it stays valid until the next
  // getKey or the close. Null before the first getKey and after the last key.
  const hosts::DescriptorValue* current = nullptr;
};

// Collects values until closeWrite turns them into a host handle.
struct corvantix::PiDescriptorWriter {
  hosts::Descriptor values;
};

namespace corvantix::hosts {

namespace {

// The procedures receive no engine argument, so they find theirs through the active one. One must
// be active whenever the plug-in calls in.
Engine& engine() { return *activeEngine(); }

Descriptor decodeDescriptor(std::span<const uint8_t> bytes) {
  // The count is rounded down, so trailing bytes that do not fill a whole value are dropped.
  Descriptor values(bytes.size() / sizeof(DescriptorValue));
  // An empty descriptor has no storage at all, and memcpy must not see a null pointer.
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(DescriptorValue));
  return values;
}

// The span borrows the vector's storage and owns nothing. It must be used before `values` is
// changed or destroyed.
std::span<const uint8_t> encodeDescriptor(const Descriptor& values) {
  return {reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(DescriptorValue)};
}

// A token is looked up by address before it is followed, so one that is null, already closed or of
// the other kind gives null instead of being read.
PiDescriptorReader* reader(PiReadToken token) { return engine().internals->readTokens.count(token) ? token : nullptr; }
PiDescriptorWriter* writer(PiWriteToken token) {
  return engine().internals->writeTokens.count(token) ? token : nullptr;
}

// ---- reading ----

PiReadToken openRead(PiHandle descriptor, const PiKey* keyArray) {
  Engine& host = engine();
  const auto found = host.internals->handles.find(descriptor);
  if (found == host.internals->handles.end()) return nullptr;
  // Held by the unique pointer until it is registered, so a failed allocation on the way frees it.
  // After release() the token set is what keeps track of it.
  auto token = std::make_unique<PiDescriptorReader>();
  token->values = decodeDescriptor(found->second->bytes);
  // The key array ends at a zero key. A null array, or one that starts with zero, leaves `wanted`
  // empty, which selects all keys.
  for (const PiKey* key = keyArray; key && *key; ++key) token->wanted.push_back(*key);
  token->delivered.assign(token->wanted.size(), false);
  host.internals->readTokens.insert(token.get());
  return token.release();
}

PiResult closeRead(PiReadToken token) {
  PiDescriptorReader* open = reader(token);
  if (!open) return kPiBadParameters;
  // Complete means getKey came to each wanted key, whether or not its value was then fetched. With
  // keys A and B wanted and only A in the descriptor, B's flag stays false. Without a key array
  // there are no flags and the result is complete.
  const bool complete = std::all_of(open->delivered.begin(), open->delivered.end(), [](bool b) { return b; });
  // The reader goes even when keys are missing, so the token is invalid after either result.
  engine().internals->readTokens.erase(open);
  delete open;
  return complete ? kPiNoError : kDescriptorMissingKeys;
}

// Keys not in the key array are passed over, as an editor does.
PiBoolean getKey(PiReadToken token, PiKey* key, PiKey* type, int32_t* flags) {
  PiDescriptorReader* open = reader(token);
  if (!open) return false;
  // Cleared first, so that after the last key the get procedures answer kDescriptorNoCurrentKey
  // instead of repeating the old value.
  open->current = nullptr;
  while (open->next < open->values.size()) {
    // The position moves on before the filter is applied, so a key passed over is not looked at
    // again. Values come in descriptor order, not in the order of the key array.
    const DescriptorValue& value = open->values[open->next++];
    const auto wanted = std::find(open->wanted.begin(), open->wanted.end(), value.key);
    // An empty `wanted` also makes the search end at end(), so emptiness has to be tested
    // separately.
    if (!open->wanted.empty() && wanted == open->wanted.end()) continue;
    if (wanted != open->wanted.end()) open->delivered[size_t(wanted - open->wanted.begin())] = true;
    open->current = &value;
    if (key) *key = value.key;
    if (type) *type = value.type;
    if (flags) *flags = 0;
    return true;
  }
  return false;
}

// The current value when it has the asked type; otherwise the error code in `result`.
const DescriptorValue* currentOf(PiReadToken token, PiKey type, const void* out, PiResult& result) {
  // The tests run in this order because each relies on the one before: the token must be open
  // before its current value is looked at, and there must be a value before its type is compared.
  PiDescriptorReader* open = reader(token);
  result = kPiNoError;
  if (!open || !out)
    result = kPiBadParameters;
  else if (!open->current)
    result = kDescriptorNoCurrentKey;
  else if (open->current->type != type)
    result = kDescriptorWrongType;
  return result == kPiNoError ? open->current : nullptr;
}

PiResult getInteger(PiReadToken token, int32_t* value) {
  PiResult result;
  // The output is written only on success; on an error the caller's variable keeps its value.
  if (const DescriptorValue* current = currentOf(token, kPiTypeInteger, value, result)) *value = current->integer;
  return result;
}

PiResult getFloat(PiReadToken token, double* value) {
  PiResult result;
  if (const DescriptorValue* current = currentOf(token, kPiTypeFloat, value, result)) *value = current->number;
  return result;
}

PiResult getBoolean(PiReadToken token, PiBoolean* value) {
  PiResult result;
  // Booleans are kept in the integer field, but under their own type, so getInteger refuses them.
  if (const DescriptorValue* current = currentOf(token, kPiTypeBoolean, value, result)) *value = current->integer != 0;
  return result;
}

PiResult getEnumerated(PiReadToken token, PiKey* value) {
  PiResult result;
  if (const DescriptorValue* current = currentOf(token, kPiTypeEnumerated, value, result)) *value = current->enumValue;
  return result;
}

PiResult getPinnedInteger(PiReadToken token, int32_t low, int32_t high, int32_t* value) {
  PiResult result;
  const DescriptorValue* current = currentOf(token, kPiTypeInteger, value, result);
  if (!current) return result;
  *value = std::clamp(current->integer, low, std::max(low, high));
  // A value moved to a bound is still delivered, with a code that says so: 130 in the range 0 to
  // 100 gives 100 and kDescriptorPinned. If low exceeds high, the upper bound is raised to low,
  // since std::clamp needs ordered bounds, and the result is low.
  return *value == current->integer ? kPiNoError : kDescriptorPinned;
}

PiResult getPinnedFloat(PiReadToken token, const double* low, const double* high, double* value) {
  PiResult result;
  const DescriptorValue* current = currentOf(token, kPiTypeFloat, value, result);
  if (!current) return result;
  *value = current->number;
  // A null bound leaves that side open. The upper bound is applied last, so it wins if the two are
  // crossed.
  if (low && *value < *low) *value = *low;
  if (high && *value > *high) *value = *high;
  return *value == current->number ? kPiNoError : kDescriptorPinned;
}

// Value types this host does not keep: a reader never meets them, so every get of them fails.
PiResult getUnitFloat(PiReadToken, PiKey*, double*) { return kDescriptorUnsupported; }
PiResult getHandleValue(PiReadToken, PiHandle*) { return kDescriptorUnsupported; }
PiResult getKeyValue(PiReadToken, PiKey*) { return kDescriptorUnsupported; }
PiResult getObject(PiReadToken, PiKey*, PiHandle*) { return kDescriptorUnsupported; }
PiResult getCount(PiReadToken, int32_t*) { return kDescriptorUnsupported; }
PiResult getString(PiReadToken, uint8_t*) { return kDescriptorUnsupported; }
PiResult getPinnedUnitFloat(PiReadToken, const double*, const double*, PiKey*, double*) {
  return kDescriptorUnsupported;
}

// ---- writing ----

PiWriteToken openWrite() {
  auto token = std::make_unique<PiDescriptorWriter>();
  // Registered before release(), so the writer is freed if the insertion throws.
  engine().internals->writeTokens.insert(token.get());
  return token.release();
}

PiResult closeWrite(PiWriteToken token, PiHandle* descriptor) {
  Engine& host = engine();
  // Closed even when the new descriptor cannot be had.
  std::unique_ptr<PiDescriptorWriter> open(writer(token));
  // An unknown token ends here, with nothing taken over and `descriptor` untouched.
  if (!open) return kPiBadParameters;
  // Taken off the list before the handle is made: should that throw, the unique pointer frees the
  // writer and the set keeps no dangling address.
  host.internals->writeTokens.erase(open.get());
  // The encoded bytes lie in the writer's own vector, which lives until this function returns.
  if (descriptor) *descriptor = newHostHandle(host, encodeDescriptor(open->values));
  return descriptor ? kPiNoError : kPiBadParameters;
}

// A key put twice keeps its first place and takes the new value.
PiResult put(PiWriteToken token, const DescriptorValue& value) {
  PiDescriptorWriter* open = writer(token);
  if (!open) return kPiBadParameters;
  // A linear search keeps the values in the order they were first put, which is the order getKey
  // later delivers them. Putting A, B and then A again leaves A first, with its second value.
  const auto same = std::find_if(open->values.begin(), open->values.end(),
                                 [&](const DescriptorValue& v) { return v.key == value.key; });
  if (same != open->values.end())
    *same = value;
  else
    open->values.push_back(value);
  return kPiNoError;
}

PiResult putInteger(PiWriteToken token, PiKey key, int32_t value) { return put(token, descriptorInteger(key, value)); }
PiResult putFloat(PiWriteToken token, PiKey key, const double* value) {
  // The number comes by pointer, so null is refused before it is read.
  return value ? put(token, descriptorFloat(key, *value)) : kPiBadParameters;
}
PiResult putBoolean(PiWriteToken token, PiKey key, PiBoolean value) {
  return put(token, descriptorBoolean(key, value != 0));
}
PiResult putEnumerated(PiWriteToken token, PiKey key, PiKey type, PiKey value) {
  return put(token, descriptorEnumerated(key, type, value));
}

PiResult putUnitFloat(PiWriteToken, PiKey, PiKey, const double*) { return kDescriptorUnsupported; }
PiResult putHandleValue(PiWriteToken, PiKey, PiHandle) { return kDescriptorUnsupported; }
PiResult putKeyValue(PiWriteToken, PiKey, PiKey) { return kDescriptorUnsupported; }
PiResult putObject(PiWriteToken, PiKey, PiKey, PiHandle) { return kDescriptorUnsupported; }
PiResult putCount(PiWriteToken, PiKey, int32_t) { return kDescriptorUnsupported; }
PiResult putString(PiWriteToken, PiKey, const uint8_t*) { return kDescriptorUnsupported; }

}  // namespace

// The descriptor... functions set the key, the type and the field that type uses. The type decides
// which field may be read, so the two must agree.
DescriptorValue descriptorInteger(PiKey key, int32_t value) {
  DescriptorValue v;
  v.key = key;
  v.type = kPiTypeInteger;
  v.integer = value;
  return v;
}

DescriptorValue descriptorFloat(PiKey key, double value) {
  DescriptorValue v;
  v.key = key;
  v.type = kPiTypeFloat;
  v.number = value;
  return v;
}

DescriptorValue descriptorBoolean(PiKey key, bool value) {
  DescriptorValue v;
  v.key = key;
  v.type = kPiTypeBoolean;
  // Stored as exactly 1 or 0 in the integer field, where getBoolean looks for it.
  v.integer = value ? 1 : 0;
  return v;
}

DescriptorValue descriptorEnumerated(PiKey key, PiKey type, PiKey value) {
  DescriptorValue v;
  v.key = key;
  v.type = kPiTypeEnumerated;
  // An enumerated value carries two codes, its enumeration's type and the chosen enumerator.
  // getEnumerated hands out only the second.
  v.enumType = type;
  v.enumValue = value;
  return v;
}

void installDescriptorServices(EngineInternals& internals) {
  // The tables are filled by position, so the order here must match the order of the members in
  // the procedure records. One unsupported procedure can fill several slots that share its
  // signature, as getHandleValue does three times.
  internals.readProcs = {kPiReadDescriptorProcsVersion,
                         kPiReadDescriptorProcsCount,
                         shielded<openRead>,
                         shielded<closeRead>,
                         shielded<getKey>,
                         shielded<getInteger>,
                         shielded<getFloat>,
                         shielded<getUnitFloat>,
                         shielded<getBoolean>,
                         shielded<getHandleValue>,
                         shielded<getHandleValue>,
                         shielded<getEnumerated>,
                         shielded<getKeyValue>,
                         shielded<getHandleValue>,
                         shielded<getObject>,
                         shielded<getCount>,
                         shielded<getString>,
                         shielded<getPinnedInteger>,
                         shielded<getPinnedFloat>,
                         shielded<getPinnedUnitFloat>};
  internals.writeProcs = {
      kPiWriteDescriptorProcsVersion, kPiWriteDescriptorProcsCount, shielded<openWrite>,     shielded<closeWrite>,
      shielded<putInteger>,           shielded<putFloat>,           shielded<putUnitFloat>,  shielded<putBoolean>,
      shielded<putHandleValue>,       shielded<putHandleValue>,     shielded<putEnumerated>, shielded<putKeyValue>,
      shielded<putHandleValue>,       shielded<putObject>,          shielded<putCount>,      shielded<putString>,
      shielded<putKeyValue>,          shielded<putObject>};
  internals.descriptorParameters.descriptorParametersVersion = kPiDescriptorParametersVersion;
  // These pointers lead into `internals` itself, so it must stay at its address once the services
  // are installed.
  internals.descriptorParameters.readDescriptorProcs = &internals.readProcs;
  internals.descriptorParameters.writeDescriptorProcs = &internals.writeProcs;
}

// No value means the current descriptor handle is not among the live handles. A live handle
// without bytes gives an empty descriptor instead, so callers can tell the two apart.
std::optional<Descriptor> engineDescriptor(const Engine& engine) {
  const auto found = engine.internals->handles.find(engine.internals->descriptorParameters.descriptor);
  if (found == engine.internals->handles.end()) return std::nullopt;
  return decodeDescriptor(found->second->bytes);
}

void clearEngineDescriptor(Engine& engine) {
  PiHandle& descriptor = engine.internals->descriptorParameters.descriptor;
  // The count drops only if an entry was really erased, so clearing twice does not count twice.
  if (engine.internals->handles.erase(descriptor)) --engine.counters.liveHandles;
  // `descriptor` is a reference, so this also resets the handle the plug-in is shown.
  descriptor = nullptr;
}

void setEngineDescriptor(Engine& engine, const Descriptor& values) {
  // The old handle goes first; overwriting the field alone would leave it among the live handles.
  clearEngineDescriptor(engine);
  engine.internals->descriptorParameters.descriptor = newHostHandle(engine, encodeDescriptor(values));
}

// Tokens the plug-in left open go with the engine.
void releaseHostMemory(Engine& engine) {
  // The sets hold plain addresses, so each token is cast back to its own type for the right
  // destructor to run. The sets are cleared only after the loops.
  for (void* token : engine.internals->readTokens) delete static_cast<PiDescriptorReader*>(token);
  for (void* token : engine.internals->writeTokens) delete static_cast<PiDescriptorWriter*>(token);
  engine.internals->readTokens.clear();
  engine.internals->writeTokens.clear();
  engine.internals->handles.clear();
  engine.internals->buffers.clear();
  engine.internals->spareBuffers.clear();
  engine.internals->spareBytes = 0;
}

}  // namespace corvantix::hosts

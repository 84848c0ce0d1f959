/*
 * Connects the page's pixel buffers and text to the engine. Opening a session makes the engine,
 * learns the filter's defaults and builds the catalog, which the other calls rely on. A run starts
 * from those defaults, applies the page's assignments, copies the pixels into a document, runs the
 * filter, and copies them back only on success. The settings recorded by the last successful run
 * stay in the session until the next one replaces them.
 */
#include "hosts/web/WebSession.h"

#include <algorithm>
#include <cstring>

#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/parameters/DefaultsProbe.h"
#include "hosts/web/LinkedEngine.h"
#include "platform/JsonText.h"

namespace corvantix::hosts {

namespace {

// These words go into the JSON without escaping, so they must stay free of quotes and backslashes.
// Type 0 comes out as "other".
const char* typeName(PiKey type) {
  switch (type) {
    case kPiTypeInteger: return "integer";
    case kPiTypeFloat: return "float";
    case kPiTypeBoolean: return "boolean";
    case kPiTypeEnumerated: return "enumerated";
    default: return "other";
  }
}

// Semicolons and line ends both separate, with no way to escape them, so a value cannot hold one.
// "a=1;\r\nb=2" splits into four parts, of which the two empty ones are dropped; blank text gives
// no assignments at all.
std::vector<std::string> splitAssignments(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c == ';' || c == '\n' || c == '\r') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  std::erase_if(parts, [](const std::string& p) { return p.find_first_not_of(" \t") == std::string::npos; });
  return parts;
}

// Nothing here checks the type: the caller must choose Sample by the picture's depth.
template <typename Sample>
const Sample* samplesOf(const PagePicture& picture) {
  return static_cast<const Sample*>(picture.pixels);
}

bool grey(const PagePicture& picture) { return picture.channels <= 2; }

// A grey picture has alpha as its file has; an RGBA one, as the canvas gives every picture,
// only where some pixel is not opaque.
bool transparent(const PagePicture& picture) {
  if (grey(picture)) return picture.channels == 2;
  // The scan ends at the first alpha below full, 65535 or 255 by depth; an opaque picture is read
  // to its end.
  const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
  for (std::size_t i = 0; i < count; ++i)
    if (picture.depth == 16 ? samplesOf<uint16_t>(picture)[i * 4 + 3] != 65535
                            : samplesOf<uint8_t>(picture)[i * 4 + 3] != 255)
      return true;
  return false;
}

int16_t imageModeOf(const PagePicture& picture) {
  if (grey(picture)) return picture.depth == 16 ? kPiModeGray16 : kPiModeGrayScale;
  return picture.depth == 16 ? kPiModeRgb48 : kPiModeRgb;
}

// The picture is packed by its channels, the document by its planes and its own row length, so
// each side advances by its own step. Where the document has fewer planes than the picture has
// channels, the samples left over, such as the alpha of an opaque picture, are skipped.
void copyIn(const PagePicture& picture, EngineDocument& document) {
  const int32_t planes = documentPlanes(document);
  const int32_t rowBytes = documentRowBytes(document);
  const std::size_t stride = std::size_t(picture.channels);
  for (int32_t y = 0; y < picture.height; ++y) {
    const std::size_t from = std::size_t(y) * std::size_t(picture.width) * stride;
    uint8_t* to = document.pixels.data() + std::size_t(y) * std::size_t(rowBytes);
    if (picture.depth == 16) {
      for (std::size_t i = 0; i < std::size_t(picture.width) * stride; i += stride, to += planes * 2)
        for (int32_t plane = 0; plane < planes; ++plane) {
          const uint16_t sample = hostSampleFromFile16(samplesOf<uint16_t>(picture)[from + i + std::size_t(plane)]);
          // The document's pixels are bytes, so 16-bit samples go through memcpy rather than a
          // cast pointer.
          std::memcpy(to + plane * 2, &sample, 2);
        }
    } else {
      for (std::size_t i = 0; i < std::size_t(picture.width) * stride; i += stride, to += planes)
        std::memcpy(to, samplesOf<uint8_t>(picture) + from + i, std::size_t(planes));
    }
  }
}

// The picture still holds what was read, so an unchanged 16-bit sample keeps its lowest bit.
void copyOut(const EngineDocument& document, PagePicture& picture) {
  // Walks both sides as copyIn does, and must stay in step with it. Only the document's planes are
  // written, so a channel that was not copied in keeps the page's own samples.
  const int32_t planes = documentPlanes(document);
  const int32_t rowBytes = documentRowBytes(document);
  const std::size_t stride = std::size_t(picture.channels);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* from = document.pixels.data() + std::size_t(y) * std::size_t(rowBytes);
    const std::size_t to = std::size_t(y) * std::size_t(picture.width) * stride;
    if (picture.depth == 16) {
      auto* samples = static_cast<uint16_t*>(picture.pixels);
      for (std::size_t i = 0; i < std::size_t(picture.width) * stride; i += stride, from += planes * 2)
        for (int32_t plane = 0; plane < planes; ++plane) {
          uint16_t host;
          std::memcpy(&host, from + plane * 2, 2);
          uint16_t& sample = samples[to + i + std::size_t(plane)];
          // The old sample is an input here, so the page's buffer must not be cleared or changed
          // between copyIn and this point.
          sample = keptFileSample16(sample, host);
        }
    } else {
      for (std::size_t i = 0; i < std::size_t(picture.width) * stride; i += stride, from += planes)
        std::memcpy(static_cast<uint8_t*>(picture.pixels) + to + i, from, std::size_t(planes));
    }
  }
}

}  // namespace

// When the defaults cannot be recorded, the session is left holding an engine without a catalog;
// the caller has to drop it, as corvantixOpen does.
bool openWebSession(WebSession& session, std::string& error) {
  session.engine = openLinkedEngine(error);
  if (!session.engine) return false;
  Descriptor defaults;
  if (!recordDefaults(*session.engine, defaults, error)) return false;
  // The catalog points into this engine's terminology, so the two must be replaced together.
  session.catalog = buildCatalog(session.engine->plugin, defaults);
  return true;
}

std::string catalogJson(const ParameterCatalog& catalog) {
  std::string out = "[";
  for (const CatalogParameter& parameter : catalog.parameters) {
    // The opening bracket is one character, so anything longer means an entry is already there and
    // needs a comma.
    if (out.size() > 1) out += ",";
    out += "{\"name\":" + jsonText(parameter.name) + ",\"key\":" + jsonText(keyText(parameter.key)) + ",\"type\":\"" +
           typeName(parameter.valueType) + "\"";
    // Defaults are written as JSON strings even for numbers and booleans, in the form an
    // assignment takes. A parameter without a recorded default has no such member.
    for (const DescriptorValue& value : catalog.defaults)
      if (value.key == parameter.key) out += ",\"default\":" + jsonText(formatParameterValue(parameter, value));
    if (parameter.enumeration) {
      out += ",\"choices\":[";
      bool first = true;
      for (const TerminologyEnumerator& choice : parameter.enumeration->enumerators) {
        if (!first) out += ",";
        first = false;
        out += "{\"name\":" + jsonText(choice.name) + ",\"code\":" + jsonText(keyText(choice.code)) + "}";
      }
      out += "]";
    }
    out += "}";
  }
  return out + "]";
}

bool applyToPicture(WebSession& session, PagePicture picture, const std::string& assignments, bool dialog,
                    std::string& error) {
  // Each run starts from the defaults, not from the last run's settings, so an assignment left out
  // goes back to its default. When a name comes twice, the later one wins.
  Descriptor descriptor = session.catalog.defaults;
  for (const std::string& assignment : splitAssignments(assignments))
    if (!applyAssignment(session.catalog, assignment, descriptor, error)) return false;

  Engine& engine = *session.engine;
  // Reached only when every assignment was accepted: a bad one returns before the document or the
  // picture is touched.
  engine.document = makeDocument(picture.width, picture.height, imageModeOf(picture), transparent(picture));
  copyIn(picture, engine.document);
  setEngineDescriptor(engine, descriptor);
  engine.controls.playInfo = dialog ? kPiPlayDisplay : kPiPlayDontDisplay;
  const PiResult result = engineRun(engine, dialog);
  if (result == kEngineRefused) {
    error = "the filter cannot run on this picture: " + engine.refusal;
  } else if (result == kPiUserCancelled) {
    error = dialog ? "the dialog was not accepted" : "the filter was cancelled";
  } else if (result != kPiNoError) {
    error = "the filter failed with code " + std::to_string(result);
  } else {
    // The only place the page's pixels are written. A refused, cancelled or failed run skips it,
    // and the settings recorded earlier stay too.
    copyOut(engine.document, picture);
    session.recorded = engineDescriptor(engine).value_or(Descriptor{});
  }
  // Frees the pixel copy after every outcome of the run; when an exception passes by here,
  // corvantixApply does it.
  engine.document = EngineDocument{};
  return result == kPiNoError;
}

}  // namespace corvantix::hosts

namespace corvantix::hosts {

// Recorded keys the catalog does not know are left out, as they have no name to write. Names keep
// any trailing blanks, which findParameter ignores when a line is handed back. Empty before the
// first successful run.
std::string recordedAssignments(const WebSession& session) {
  std::string lines;
  for (const DescriptorValue& value : session.recorded)
    if (const CatalogParameter* parameter = parameterWithKey(session.catalog, value.key))
      lines += parameter->name + "=" + formatParameterValue(*parameter, value) + "\n";
  return lines;
}

}  // namespace corvantix::hosts

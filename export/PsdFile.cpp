/*
 * Writes a PSD front to back through one PsdOutput, or adds up its size without writing. Both ways
 * build the image resources from the same metadata, so they describe the same blocks.
 */
#include "export/PsdFile.h"

#include "export/PsdMerged.h"
#include "export/PsdResources.h"
#include "export/PsdSections.h"

namespace corvantix {

namespace {

PsdMetadata metadataOf(const PsdExportSettings& exportSettings, const PsdSources& sources) {
  return PsdMetadata{psdKeywords(*sources.settings, exportSettings), sources.date, sources.colourProfile,
                     sources.colourProfileSize};
}

}  // namespace

uint64_t measurePsdFile(const PsdExportSettings& exportSettings, const PsdSources& sources) {
  const auto resources = psdImageResources(exportSettings, metadataOf(exportSettings, sources));
  // The bare fours are length fields: colour mode data, image resources, then the layer section.
  return uint64_t(kPsdHeaderSize) + 4 + 4 + measureImageResources(resources) + 4 +
         measureLayerAndMaskSection(exportSettings) + measureMergedImage(exportSettings);
}

int writePsdFile(FileHandle file, const PsdExportSettings& exportSettings, const PsdSources& sources) {
  const PsdMetadata metadata = metadataOf(exportSettings, sources);
  ImageBuffer* target = newImageBuffer(exportSettings.width, exportSettings.height, psdPixelType(exportSettings));
  if (!target) {
    closeFile(file);
    return kPsdBufferNotCreated;
  }
  PsdOutput out{file, {}, 0};
  putPsdHeader(out, exportSettings);
  putColourModeData(out);
  putImageResources(out, psdImageResources(exportSettings, metadata));
  // Paints the layer into target, which the merged image below reads, so this order must hold.
  putLayerAndMaskSection(out, exportSettings, *target, sources.layers);
  putMergedImage(out, exportSettings, *target);
  flushPsdOutput(out);
  destroyImageBuffer(target);
  // Needs the flush above, since pending bytes are not yet in the file. The close stands apart so
  // that a failed write or cut cannot skip it.
  const bool cut = !out.failed && truncateFileAtPosition(file);
  const bool closed = closeWrittenFile(file);
  return cut && closed ? 0 : kPsdNotWritten;
}

}  // namespace corvantix

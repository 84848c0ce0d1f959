/*
 * Prints the values of a settings file under the names the plug-in's catalog gives them and, when
 * asked, writes the file's thumbnail as a picture. The values go from the file into a record, from
 * there into a descriptor, and then out as text. The catalog needs the defaults the plug-in
 * records, so the plug-in is loaded first, after the checks of the command line. The text is
 * printed before the thumbnail is dealt with, so a thumbnail that fails still leaves the values
 * printed.
 */
#include "hosts/cli/PresetCommand.h"

#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PendingFile.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/PresetValues.h"
#include "hosts/cli/ReadFiles.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

namespace {

// The source is rows of four bytes a pixel, of which the fourth is dropped: at width 10, pixel (2,
// 1) starts at byte (10 + 2) * 4 = 48.
EngineDocument thumbnailDocument(const ThumbnailPixels& pixels) {
  EngineDocument document = makeDocument(pixels.width, pixels.height, kPiModeRgb);
  for (int32_t y = 0; y < pixels.height; ++y)
    for (int32_t x = 0; x < pixels.width; ++x)
      for (int channel = 0; channel < 3; ++channel)
        writeDocumentSample(document, x, y, channel,
                            pixels.rgba[(size_t(y) * size_t(pixels.width) + size_t(x)) * 4 + size_t(channel)]);
  return document;
}

int writeThumbnail(const std::string& path, const ThumbnailPixels& pixels) {
  const Activity writing("writing", path.c_str());
  const EngineDocument document = thumbnailDocument(pixels);
  std::string error;
  PendingFile pending;
  // The format comes from the final path, because the temporary one may be /proc/self/fd/N, which
  // has no extension.
  const auto write = [&](const std::string& temporary, std::string& failure) {
    return writeImageFile(temporary, document, failure, WriteOptions{imageFileFormatFor(path)});
  };
  if (!prepareFile(path, write, pending, error)) return failWith(kExitFailed, error);
  // Must come before the commit: returning here lets the destructor of `pending` remove the
  // temporary file, and the target stays as it was.
  if (memoryHasRunOut()) return reportOutOfMemory("; nothing was written");
  if (!commitFile(pending, error)) return failWith(kExitFailed, error);
  return kExitSuccess;
}

}  // namespace

int showPreset(const CliOptions& options, std::ostream& out) {
  const std::string& presetPath = options.operands[0];
  const Activity reading("reading", presetPath.c_str());
  const bool thumbnailWanted = !options.thumbnailPath.empty();
  if (thumbnailWanted && imageFileFormatFor(options.thumbnailPath) == ImageFileFormat::unknown)
    return failWith(kExitUsage,
                    options.thumbnailPath + ": unknown picture format; use .png, .tif, .tiff, .exr, .jpg or .jpeg");
  if (const std::string problem =
          replacedReadFileProblem(identifyReadFiles({{presetPath, "the settings file"}}), options.thumbnailPath,
                                  "the thumbnail", options.thumbnailPath);
      !problem.empty())
    return failWith(kExitUsage, problem);

  std::string error;
  Engine* engine = openPluginForSession(locatePlugin(options), error);
  if (!engine) return failWith(kExitFailed, error);
  Descriptor defaults;
  if (!recordSessionDefaults(*engine, defaults, error)) return failWith(kExitFailed, error);
  const ParameterCatalog catalog = buildCatalog(engine->plugin, defaults);

  SettingsRecord settings;
  ThumbnailPixels thumbnail{};
  bool hasThumbnail = false;
  if (!readPreset(presetPath, settings, thumbnailWanted ? &thumbnail : nullptr, hasThumbnail, error))
    return failWith(kExitFailed, error);
  Descriptor values;
  if (!putPresetValues(settings, catalog, values, error)) return failWith(kExitFailed, presetPath + ": " + error);

  // Checked before the first line is printed, so values read while memory was short do not reach
  // `out`.
  if (memoryHasRunOut()) return reportOutOfMemory();
  for (const DescriptorValue& value : values)
    if (const CatalogParameter* parameter = parameterWithKey(catalog, value.key))
      out << '"' << parameter->name << "\" = " << formatParameterValue(*parameter, value) << "\n";
  if (!thumbnailWanted) return kExitSuccess;
  if (!hasThumbnail) return failWith(kExitFailed, presetPath + ": the settings file holds no thumbnail");
  return writeThumbnail(options.thumbnailPath, thumbnail);
}

}  // namespace corvantix::hosts

// The pictures of a presets page: each settings file's stored thumbnail as a catalog JPEG,
// made on the plug-in's worker threads, one file per worker at a time.
#pragma once

#include <string>
#include <vector>

namespace corvantix {

struct ImageBuffer;

struct PresetPicture {
  std::string settingsFile;  // read for its thumbnail
  std::string pictureFile;   // written into the images folder
  std::string failure;       // empty, or the picture file and why it could not be written
};

// Writes every picture as the 128 × 128 Thumbnail buffer would show its file: the stored
// thumbnail, or the placeholder where a file has none. Once a picture fails, no picture after
// it in the list is started, so the first failure in the list is the one a writer in list order
// would meet. `thumbnail` serves the files whose thumbnail is of another size, on the calling
// thread.
void writePresetPictures(std::vector<PresetPicture>& pictures, ImageBuffer& thumbnail);

}  // namespace corvantix

// Our PNG writer filters and deflates rows in bands of its own, so its files could grow without
// a pixel changing. Its files of the sample picture stay within a budget of what libpng writes
// with its default row filtering at the same zlib level.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>

#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

// libpng's own file of the document's 8-bit RGB samples: its default row filtering (every filter
// tried on every row) and its default deflate settings, but at the given zlib level.
std::vector<uint8_t> libpngFile(const EngineDocument& document, int level) {
  std::vector<uint8_t> row(size_t(document.width) * 3), file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &file, appendBytes, nullptr);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, png_uint_32(document.width), png_uint_32(document.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < document.height; ++y) {
    for (int32_t x = 0; x < document.width; ++x)
      for (int p = 0; p < 3; ++p) row[size_t(x) * 3 + size_t(p)] = uint8_t(readDocumentSample(document, x, y, p));
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

class PngSizeBudget : public ImageFileTest {};

TEST_F(PngSizeBudget, TheSamplePictureStaysWithinItsBudgetOfLibpngAtEachLevel) {
  // The sample as it is, smooth, and with the default sun the filter paints into it, whose noise
  // makes the row filter matter most: unfiltered rows would take 58 % more.
  const char* bin = std::getenv("CORVANTIX_BIN");
  ASSERT_NE(bin, nullptr) << "CORVANTIX_BIN names the folder of the corvantix program";
  std::string error, printed;
  const std::string painted = path("painted.png");
  ASSERT_TRUE(runCommand("'" + std::string(bin) + "/corvantix' apply '" SAMPLE_PICTURE "' '" + painted + "'", printed));
  for (const std::string& picture : {std::string(SAMPLE_PICTURE), painted}) {
    EngineDocument document;
    ASSERT_TRUE(readImageFile(picture, document, error)) << error;
    ASSERT_EQ(document.depth, 8);
    ASSERT_EQ(document.colourPlanes, 3);
    ASSERT_FALSE(document.transparency);

    // Each kind against libpng at the kind's zlib level, and "small" below libpng's default.
    const struct {
      ImageCompression compression;
      const char* name;
      int level;
    } cases[] = {{ImageCompression::fast, "fast", 4}, {ImageCompression::small, "small", 9}};
    const size_t libpngDefault = libpngFile(document, Z_DEFAULT_COMPRESSION).size();
    for (const auto& c : cases) {
      const size_t reference = libpngFile(document, c.level).size();
      ASSERT_GT(reference, 0u);
      WriteOptions options;
      options.compression = c.compression;
      const std::string file = path(std::string(c.name) + ".png");
      ASSERT_TRUE(writeImageFile(file, document, error, options)) << error;
      const size_t ours = fileBytes(file).size();
      EXPECT_LE(double(ours), 1.03 * double(reference))
          << picture << ", " << c.name << ": " << ours << " bytes, libpng at level " << c.level << " " << reference;
      if (c.compression == ImageCompression::small) {
        EXPECT_LT(ours, libpngDefault) << picture << ", small: " << ours << " bytes, libpng's default "
                                       << libpngDefault;
      }
    }
  }
}

}  // namespace

}  // namespace corvantix::hosts

// PNG reading against libpng reading the same file on its own: the same samples, the same texts,
// and for a damaged file the same failure, whichever way the reader decoded the image data.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <functional>

#include "ImageFileTestSupport.h"
#include "hosts/imagefiles/PngWholeStream.h"

namespace corvantix::hosts {

namespace {

void put32(std::vector<uint8_t>& to, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(uint8_t(value >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data but not the length,
// so typeAt marks where the checksum begins.
void putChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  put32(file, uint32_t(data.size()));
  const size_t typeAt = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  put32(file, uint32_t(crc32(0, file.data() + typeAt, uInt(4 + data.size()))));
}

int channelsOf(int colourType) {
  return colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b, as PNG requires. For a =
// 6, b = 12, c = 10 the estimate is 8 and the distances are 2, 4 and 2, so the tie gives 6.
uint8_t paethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A PNG made byte by byte: noisy rows, row y filtered by filter y % 5 (or `filter` when given),
// all of it deflated as one zlib stream and cut into IDAT chunks of `idatBytes`.
struct PngRecipe {
  uint32_t width = 13, height = 9;
  int depth = 8, colourType = 2;
  int filter = -1;
  size_t idatBytes = 40;
  // Sees a filter byte ahead of every row. What it changes still gets a matching zlib checksum and
  // matching chunk CRCs.
  std::function<void(std::vector<uint8_t>& filtered)> alterFiltered;  // before deflating
  // Runs before the stream is cut into chunks, so the chunk CRCs match the altered bytes and the
  // fault lies in the zlib data.
  std::function<void(std::vector<uint8_t>& stream)> alterStream;      // after
  bool textAfterImageData = false, textBetweenImageData = false, transparentColour = false;
};

std::vector<uint8_t> makePng(const PngRecipe& recipe) {
  // Rounded up so that the left neighbour is at least one byte back: 4-bit grey gives 1, 16-bit
  // RGB gives 6.
  const size_t bpp = size_t(channelsOf(recipe.colourType) * recipe.depth + 7) / 8;
  const size_t rowBytes = (size_t(recipe.width) * size_t(channelsOf(recipe.colourType) * recipe.depth) + 7) / 8;
  std::vector<uint8_t> filtered, above(rowBytes, 0), row(rowBytes);
  // A fixed seed repeats the same file for the same recipe. It must not be zero, or the xorshift
  // below would stay at zero.
  uint32_t state = 2463534242u;
  for (uint32_t y = 0; y < recipe.height; ++y) {
    for (size_t i = 0; i < rowBytes; ++i) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      // A gradient with grain, so that every filter has neighbours to work from.
      row[i] = uint8_t(i * 3 + y * 7 + (state % 23));
    }
    const int filter = recipe.filter >= 0 ? recipe.filter : int(y % 5);
    filtered.push_back(uint8_t(filter));
    for (size_t i = 0; i < rowBytes; ++i) {
      // Neighbours left of the row count as zero, as does the row above the first, which is why
      // above starts out zeroed.
      const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
      const int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paethOf(a, b, c)
                                          : 0;
      // The difference wraps modulo 256: 5 less a prediction of 250 is stored as 11, and a decoder
      // adding 250 gets 5 back.
      filtered.push_back(uint8_t(row[i] - predicted));
    }
    above = row;
  }
  if (recipe.alterFiltered) recipe.alterFiltered(filtered);
  std::vector<uint8_t> stream(compressBound(uLong(filtered.size())));
  uLongf streamBytes = uLongf(stream.size());
  compress2(stream.data(), &streamBytes, filtered.data(), uLong(filtered.size()), 6);
  stream.resize(streamBytes);
  if (recipe.alterStream) recipe.alterStream(stream);

  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, recipe.width);
  put32(header, recipe.height);
  header.insert(header.end(), {uint8_t(recipe.depth), uint8_t(recipe.colourType), 0, 0, 0});
  putChunk(file, "IHDR", header);
  if (recipe.colourType == 3) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    putChunk(file, "PLTE", palette);
  }
  if (recipe.transparentColour) putChunk(file, "tRNS", {0, 10, 0, 20, 0, 30});
  // A 100-byte stream becomes chunks of 40, 40 and 20 bytes. The text goes before every piece but
  // the first, so it needs a stream longer than idatBytes.
  for (size_t at = 0; at < stream.size(); at += recipe.idatBytes) {
    if (recipe.textBetweenImageData && at > 0) putChunk(file, "tEXt", {'M', 'i', 'd', 0, 'x'});
    putChunk(
        file, "IDAT",
        {stream.begin() + ptrdiff_t(at), stream.begin() + ptrdiff_t(std::min(stream.size(), at + recipe.idatBytes))});
  }
  if (recipe.textAfterImageData) putChunk(file, "tEXt", {'A', 'f', 't', 'e', 'r', 0, 'y', 'e', 's'});
  putChunk(file, "IEND", {});
  return file;
}

struct Reading {
  bool read = false;
  std::string message;
  std::vector<uint32_t> samples;
  std::vector<std::string> textKeys;
};

// libpng requires that this handler not return, so the message is saved first and the jump then
// lands in readWhole, where setjmp returns 1.
void onLibpngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void onLibpngWarning(png_structp, png_const_charp) {}

// Kept apart from its caller so that the longjmp passes over no C++ object with a destructor. The
// caller owns both libpng structs and frees them on either outcome.
bool readWhole(png_structp png, png_infop info, FILE* file) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_EXPAND, nullptr);
  return true;
}

// libpng on its own: palettes and a transparent colour expanded, as the reader asks of it.
Reading readByLibpng(const std::string& path) {
  Reading reading;
  FILE* file = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading.message, onLibpngError, onLibpngWarning);
  png_infop info = png_create_info_struct(png);
  reading.read = readWhole(png, info, file);
  if (reading.read) {
    const png_bytepp rows = png_get_rows(png, info);
    // Asked after the read, the channels and depth describe the expanded rows: a palette file has
    // three channels of 8 bits here.
    const size_t samples = size_t(png_get_image_width(png, info)) * png_get_channels(png, info);
    const bool sixteen = png_get_bit_depth(png, info) == 16;
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
      for (size_t i = 0; i < samples; ++i)
        reading.samples.push_back(sixteen ? uint32_t(rows[y][2 * i]) << 8 | rows[y][2 * i + 1] : rows[y][i]);
    png_textp texts = nullptr;
    for (int i = 0, count = png_get_text(png, info, &texts, nullptr); i < count; ++i)
      reading.textKeys.push_back(texts[i].key);
  }
  // Also frees the rows and texts, so both are copied into reading before this.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return reading;
}

Reading readByHost(const std::string& path) {
  Reading reading;
  EngineDocument document;
  PictureDetails details;
  reading.read = readImageFile(path, document, reading.message, {}, &details);
  if (!reading.read) return reading;
  // A 16-bit file is judged by fileSamples16, because the document's own 16-bit samples are
  // expected on a scale ending at 32768 and libpng's end at 65535.
  if (document.depth == 16)
    reading.samples.assign(details.fileSamples16.begin(), details.fileSamples16.end());
  else
    reading.samples.assign(document.pixels.begin(), document.pixels.end());
  for (const PngText& text : details.metadata.pngTexts) reading.textKeys.push_back(text.key);
  return reading;
}

// Tells whether findPlainPngImageData accepts the file. Nothing is decoded here, and the files
// with damaged image data are expected to give true as well.
bool decodedWhole(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  PngImageDataRun run;
  const bool plain = findPlainPngImageData(file, run);
  std::fclose(file);
  return plain;
}

class PngDecoding : public ImageFileTest {
 protected:
  // Writes the file once and has both readers read it. The outcomes are compared first, since
  // samples mean nothing unless both succeeded. A failed ASSERT leaves this helper alone, so a
  // calling loop goes on to its next recipe.
  void expectAsLibpngReadsIt(const std::string& name, const PngRecipe& recipe, bool wholeStream) {
    SCOPED_TRACE(name);
    const std::string file = path(name + ".png");
    writeBytes(file, makePng(recipe));
    EXPECT_EQ(decodedWhole(file), wholeStream);
    const Reading expected = readByLibpng(file), seen = readByHost(file);
    ASSERT_EQ(seen.read, expected.read) << seen.message << " / libpng: " << expected.message;
    if (!expected.read) {
      // No closing bracket is searched for, so the host may add words after libpng's message.
      EXPECT_NE(seen.message.find(file + ": damaged PNG (" + expected.message), std::string::npos) << seen.message;
      return;
    }
    EXPECT_EQ(seen.samples, expected.samples);
    EXPECT_EQ(seen.textKeys, expected.textKeys);
  }
};

}  // namespace

TEST_F(PngDecoding, EveryLayoutAndFilterReadsAsLibpngReadsIt) {
  struct Case {
    const char* name;
    uint32_t width, height;
    int depth, colourType;
    bool wholeStream;
  };
  const Case cases[] = {
      {"grey8", 13, 9, 8, 0, true},        {"grey16", 13, 9, 16, 0, true}, {"greyalpha8", 13, 9, 8, 4, true},
      {"greyalpha16", 13, 9, 16, 4, true}, {"rgb8", 13, 9, 8, 2, true},    {"rgb16", 13, 9, 16, 2, true},
      {"rgba8", 13, 9, 8, 6, true},        {"rgba16", 13, 9, 16, 6, true}, {"one-pixel-wide", 1, 11, 8, 2, true},
      {"one-row", 40, 1, 16, 6, true},     {"grey4", 13, 9, 4, 0, false},  {"palette", 13, 9, 8, 3, false},
  };
  for (const Case& c : cases) {
    PngRecipe recipe;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.depth = c.depth;
    recipe.colourType = c.colourType;
    // -1 changes the filter from row to row, while 0 to 4 give the whole picture one filter. The
    // one-row picture gets filter 0 from -1.
    for (int filter = -1; filter <= 4; ++filter) {
      recipe.filter = filter;
      expectAsLibpngReadsIt(std::string(c.name) + "-filter" + std::to_string(filter), recipe, c.wholeStream);
    }
  }
  PngRecipe transparent;
  transparent.depth = 16;
  transparent.transparentColour = true;
  expectAsLibpngReadsIt("transparent-colour", transparent, false);
}

TEST_F(PngDecoding, TextsAroundTheImageDataAreKeptAsLibpngKeepsThem) {
  PngRecipe after;
  after.textAfterImageData = true;
  expectAsLibpngReadsIt("text-after", after, true);
  PngRecipe between;
  between.textBetweenImageData = true;
  expectAsLibpngReadsIt("text-between", between, false);
}

// Each fault found by the whole-stream decoder hands the file to libpng, which reads or refuses
// it in its own way.
TEST_F(PngDecoding, DamagedImageDataFailsOrReadsAsWithLibpng) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> filtered, stream;
  };
  // A filtered row is 1 + 13 * 3 = 40 bytes, so index 120 is the filter byte of row 3, and 7 lies
  // outside 0 to 4. Cutting 20 bytes leaves half the last row; adding 40 makes one row too many.
  const Case cases[] = {
      {"unknown-filter", [](std::vector<uint8_t>& f) { f[3 * (13 * 3 + 1)] = 7; }, nullptr},
      {"too-short", [](std::vector<uint8_t>& f) { f.resize(f.size() - 20); }, nullptr},
      {"too-long", [](std::vector<uint8_t>& f) { f.insert(f.end(), 40, 0); }, nullptr},
      {"bytes-after-the-stream", nullptr,
       [](std::vector<uint8_t>& s) {
         s.insert(s.end(), {1, 2, 3});
       }},
      {"bad-checksum", nullptr, [](std::vector<uint8_t>& s) { s.back() ^= 0x55; }},
      {"broken-deflate", nullptr,
       [](std::vector<uint8_t>& s) {
         // These bytes follow the two-byte zlib header. The low three bits of 0xFF announce a
         // final block of the reserved type 3.
         s[2] = 0xFF;
         s[3] = 0xFF;
       }},
      {"small-window", nullptr,
       [](std::vector<uint8_t>& s) {
         s[0] = 0x68;  // a 16 KiB window, still large enough for this stream
         // The two header bytes, read as one big-endian number, must divide by 31. From 0x9C the
         // top bits 0x80 stay; 0x6880 leaves 30, so 1 is added and 0x6881 is 31 * 863.
         s[1] = uint8_t(31 - (0x68 * 256 + (s[1] & 0xE0)) % 31 + (s[1] & 0xE0));
       }},
  };
  for (const Case& c : cases) {
    PngRecipe recipe;
    recipe.alterFiltered = c.filtered;
    recipe.alterStream = c.stream;
    expectAsLibpngReadsIt(c.name, recipe, true);
  }
}

TEST_F(PngDecoding, AChunkWhoseCrcIsWrongFailsAsWithLibpng) {
  PngRecipe recipe;
  // The damage comes after makePng has written the CRCs, unlike alterStream, so the stored CRC no
  // longer matches its chunk.
  std::vector<uint8_t> bytes = makePng(recipe);
  // The first IDAT's first data byte, after the signature, IHDR (25) and its own header.
  bytes[8 + 25 + 8] ^= 0x01;
  const std::string file = path("bad-crc.png");
  writeBytes(file, bytes);
  const Reading expected = readByLibpng(file), seen = readByHost(file);
  ASSERT_FALSE(expected.read);
  ASSERT_FALSE(seen.read);
  EXPECT_NE(seen.message.find(expected.message), std::string::npos) << seen.message;
}

}  // namespace corvantix::hosts

// The corvantix program over inputs a user gets wrong: every row checks the exit code, that the
// message names the file or the option, that the inputs are unchanged and that nothing, not
// even a temporary file, is left in the output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/imagefiles/ImageFiles.h"

extern char** environ;

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every file below a folder with its bytes, so that any change or any new file shows.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    contents[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? slurp(entry.path()) : "<folder>";
  return contents;
}

// 8-bit RGB whose samples differ from their neighbours'.
EngineDocument gradient(int32_t width, int32_t height) {
  EngineDocument document = makeDocument(width, height, kPiModeRgb);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int plane = 0; plane < 3; ++plane)
        writeDocumentSample(document, x, y, plane, (x * 29 + y * 11 + plane * 5) % 256);
  return document;
}

void writePicture(const fs::path& path, const EngineDocument& document) {
  std::string error;
  ASSERT_TRUE(writeImageFile(path.string(), document, error)) << error;
}

// The first two thirds of a picture file: the header survives, the pixels do not.
void writeCutPicture(const fs::path& path, const EngineDocument& document) {
  const fs::path whole = path.string() + ".whole" + path.extension().string();
  writePicture(whole, document);
  std::string bytes = slurp(whole);
  fs::remove(whole);
  bytes.resize(bytes.size() * 2 / 3);
  writeBytes(path, bytes);
}

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// A PNG whose header says it is 0 pixels wide, with a checksum that matches, so that only the
// size is wrong.
void writeZeroWidthPng(const fs::path& path) {
  writePicture(path, gradient(3, 2));
  std::string bytes = slurp(path);
  // Signature (8), IHDR length (4), "IHDR" (4), width (4) ...; the checksum follows 13 bytes of data.
  ASSERT_EQ(bytes.substr(12, 4), "IHDR");
  bytes.replace(16, 4, std::string(4, '\0'));
  const uint32_t crc = crc32(bytes.substr(12, 4 + 13));
  for (int i = 0; i < 4; ++i) bytes[29 + size_t(i)] = char(crc >> (24 - 8 * i));
  writeBytes(path, bytes);
}

void putLittleEndian32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}
uint32_t littleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

// A small picture in the format of its extension whose header claims `side` x `side` pixels:
// the file is a few hundred bytes and cannot hold them.
void writeClaimingSide(const fs::path& path, uint16_t side) {
  EngineDocument small = gradient(8, 6);
  writePicture(path, small);
  std::string bytes = slurp(path);
  const std::string extension = path.extension().string();
  if (extension == ".png") {
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    for (size_t field : {16u, 20u}) bytes.replace(field, 4, std::string{'\0', '\0', char(side >> 8), char(side)});
    const uint32_t crc = crc32(bytes.substr(12, 4 + 13));
    for (int i = 0; i < 4; ++i) bytes[29 + size_t(i)] = char(crc >> (24 - 8 * i));
  } else if (extension == ".tif") {  // little-endian, as our writer makes it
    ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    const size_t directory = littleEndian32(bytes, 4);
    const int entries = uint8_t(bytes[directory]) | uint8_t(bytes[directory + 1]) << 8;
    for (int i = 0; i < entries; ++i) {
      const size_t entry = directory + 2 + size_t(i) * 12;
      const int tag = uint8_t(bytes[entry]) | uint8_t(bytes[entry + 1]) << 8;
      if (tag != 256 && tag != 257 && tag != 278) continue;  // width, length, rows per strip
      bytes[entry + 2] = 4;                                  // LONG
      bytes[entry + 3] = 0;
      putLittleEndian32(bytes, entry + 8, side);
    }
  } else if (extension == ".exr") {
    for (const char* window : {"dataWindow", "displayWindow"}) {
      const size_t at = bytes.find(std::string(window) + '\0' + "box2i");
      ASSERT_NE(at, std::string::npos);
      const size_t box = at + std::strlen(window) + 1 + 6 + 4;  // name, type, size
      putLittleEndian32(bytes, box + 8, side - 1u);
      putLittleEndian32(bytes, box + 12, side - 1u);
    }
    // DWAB: 256 lines a block, so that the table of blocks fits in the padding below.
    const size_t compression = bytes.find(std::string("compression\0compression\0", 24));
    ASSERT_NE(compression, std::string::npos);
    bytes[compression + 24 + 4] = 9;
    bytes += std::string(2048, '\0');
  } else if (extension == ".jpg") {
    const size_t frame = bytes.find("\xFF\xC0");  // baseline: height and width after length and precision
    ASSERT_NE(frame, std::string::npos);
    for (size_t field : {frame + 5, frame + 7}) bytes.replace(field, 2, std::string{char(side >> 8), char(side)});
  } else {
    FAIL() << "no header to patch in " << extension;
  }
  writeBytes(path, bytes);
}

// A progressive JPEG of 8 x 8 grey whose last scan comes `scans` times over: every scan
// decodes, so it takes time in proportion.
std::string progressiveJpegRepeatingItsLastScan(int scans) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) row[size_t(x)] = static_cast<unsigned char>(x * 30 + y * 3);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  const size_t lastScan = bytes.rfind("\xFF\xDA"), end = bytes.size() - 2;  // before the closing FFD9
  std::string repeated;
  for (int i = 1; i < scans; ++i) repeated += bytes.substr(lastScan, end - lastScan);
  return bytes.insert(end, repeated);
}

// The JPEG with the frame header `marker` (FFC0 baseline, FFC2 progressive) claiming another
// size, or another sample precision.
std::string withJpegFrame(std::string bytes, const char* marker, int width, int height, int precision = 8) {
  const size_t frame = bytes.find(marker);  // length, precision, height, width
  if (frame == std::string::npos) return {};
  bytes[frame + 4] = char(precision);
  bytes.replace(frame + 5, 4, std::string{char(height >> 8), char(height), char(width >> 8), char(width)});
  return bytes;
}

// A TIFF of `pages` 8 x 6 grey pages, each a different shade.
void writeMultiPageTiff(const fs::path& path, int pages) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  std::vector<uint8_t> row(8);
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 6u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
    std::fill(row.begin(), row.end(), uint8_t(40 * page + 20));
    for (uint32_t y = 0; y < 6; ++y) ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    ASSERT_EQ(TIFFWriteDirectory(tiff), 1);
  }
  TIFFClose(tiff);
}

bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

struct Outcome {
  int code = -1;  // the exit code; -1 when the program did not exit by itself
  std::string err;
};

// Runs the program in `folder` with these arguments, as a user's shell would: the inherited
// environment (CORVANTIX_PLUGIN names the plug-in) with a cache folder of the test's own.
// `stderrFd`, when given, becomes the child's standard error instead of a file.
// `settings` are set in its environment on top ("NAME=value").
// `largestFile`, when not 0, is the most bytes the program may write to a file, as on a full disk.
pid_t startProgram(const fs::path& where, const std::vector<std::string>& arguments, const fs::path& errors,
                   int stderrFd = -1, const std::vector<std::string>& settings = {}, rlim_t largestFile = 0) {
  // The program is built beside the plug-in.
  const char* bin = std::getenv("CORVANTIX_BIN");
  const char* plugin = std::getenv("CORVANTIX_PLUGIN");
  const fs::path folder = bin ? fs::path(bin) : plugin ? fs::path(plugin).parent_path() : fs::current_path();
  std::vector<std::string> words = {(fs::absolute(folder) / "corvantix").string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::string(*variable).rfind("XDG_CACHE_HOME=", 0) != 0) environment.push_back(*variable);
  environment.push_back("XDG_CACHE_HOME=" + (where / ".cache").string());
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& variable) { return variable.rfind(name, 0) == 0; });
    environment.push_back(setting);
  }
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = stderrFd >= 0 ? stderrFd : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = ::open("/dev/null", O_RDWR);
    if (err < 0 || none < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::dup2(none, STDOUT_FILENO) < 0 ||
        ::dup2(none, STDIN_FILENO) < 0 || ::chdir(where.c_str()) != 0)
      _exit(99);
    if (largestFile) {
      const rlimit limit{largestFile, largestFile};
      // Ignored, a write past the limit fails with EFBIG instead of ending the program.
      if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(97);
    }
    ::execve(argv[0], argv.data(), envp.data());
    const std::string failure = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno) + "\n";
    (void)!::write(STDERR_FILENO, failure.data(), failure.size());
    _exit(98);
  }
  return child;
}

int exitCodeOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class Needs { nothing, imageMagick, notRoot, lessMemoryThanTheLargestRender };

double machineMemory() { return double(::sysconf(_SC_PHYS_PAGES)) * double(::sysconf(_SC_PAGE_SIZE)); }

// 100000 x 100000 RGBA at 8 bits is 37.3 GiB, and a PNG's render holds 2.1 times that.
bool memoryHoldsTheLargestRender() { return machineMemory() > 8.5e10; }

struct BadInput {
  const char* name;
  std::vector<std::string> arguments;  // run in the scratch folder: inputs in in/, outputs in out/
  int exitCode;
  std::vector<std::string> mentions;  // what the message must name
  Needs needs = Needs::nothing;
  std::vector<std::string> environment = {};  // "NAME=value" over the inherited one
};

void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

std::string describe(const BadInput& row) {
  std::string text = std::string(row.name) + ": corvantix";
  for (const std::string& argument : row.arguments) text += " '" + argument + "'";
  return text;
}

// The inputs every row reads, made once: a small picture, files of every broken kind.
class BadInputTest : public ::testing::TestWithParam<BadInput> {
 protected:
  static void SetUpTestSuite() {
    inputs = fs::temp_directory_path() / ("corvantix-badinput-" + std::to_string(::getpid()));
    fs::remove_all(inputs);
    fs::create_directories(inputs);
    writePicture(inputs / "picture.png", gradient(8, 6));
    writePicture(inputs / "one.png", gradient(1, 1));
    writePicture(inputs / "sixteen-bit.png", makeDocument(8, 6, kPiModeRgb48));
    fs::create_hard_link(inputs / "picture.png", inputs / "picture-link.json");
    writeBytes(inputs / "write-protected.png", slurp(inputs / "picture.png"));
    fs::permissions(inputs / "write-protected.png", fs::perms::owner_read | fs::perms::group_read);
    writePicture(inputs / "long.png", gradient(40000, 2));
    writeBytes(inputs / "empty.png", "");
    fs::create_directory(inputs / "folder.png");
    writeBytes(inputs / "locked.png", slurp(inputs / "picture.png"));
    fs::permissions(inputs / "locked.png", fs::perms::none);
    for (const char* extension : {".png", ".tif", ".exr", ".jpg"})
      writeCutPicture(inputs / (std::string("cut") + extension), gradient(200, 150));
    writeZeroWidthPng(inputs / "zero.png");
    writeBytes(inputs / "many-scans.jpg", progressiveJpegRepeatingItsLastScan(30000));
    // 30000 x 30000 from a few hundred bytes; 1024 x 1024 whose 400 scans would go over it 400 times.
    writeBytes(inputs / "progressive-claims-gigabytes.jpg",
               withJpegFrame(progressiveJpegRepeatingItsLastScan(1), "\xFF\xC2", 30000, 30000));
    writeBytes(inputs / "scans-over-and-over.jpg",
               withJpegFrame(progressiveJpegRepeatingItsLastScan(400), "\xFF\xC2", 1024, 1024));
    writePicture(inputs / "twelve-bit.jpg", gradient(8, 6));
    writeBytes(inputs / "twelve-bit.jpg", withJpegFrame(slurp(inputs / "twelve-bit.jpg"), "\xFF\xC0", 8, 6, 12));
    writePicture(inputs / "wider-than-jpeg.png", gradient(65501, 1));
    ASSERT_EQ(::mkfifo((inputs / "fifo.png").c_str(), 0600), 0);
    // Gigabytes within the limit of 4 GiB of samples: 3 GiB of 8-bit RGB, 3 GB of float RGB.
    for (const char* extension : {".png", ".tif", ".jpg"})
      writeClaimingSide(inputs / (std::string("claims-gigabytes") + extension), 32768);
    writeClaimingSide(inputs / "claims-gigabytes.exr", 16000);
    {  // an attribute whose name would clear the terminal, first in the header
      writePicture(inputs / "control-attribute.exr", gradient(8, 6));
      std::string exr = slurp(inputs / "control-attribute.exr");
      exr.insert(8, std::string("\x1B[2Jevil\0string\0\xFF\xFF\xFF\x7F\0", 21));
      writeBytes(inputs / "control-attribute.exr", exr);
    }
    {  // a data window widened to 100000 x 1 over the lines of an 8 x 6 picture
      writePicture(inputs / "missing-pixels.exr", gradient(8, 6));
      std::string exr = slurp(inputs / "missing-pixels.exr");
      const size_t window = exr.find(std::string("dataWindow\0box2i\0", 17));
      ASSERT_NE(window, std::string::npos);
      putLittleEndian32(exr, window + 17 + 4 + 8, 99999);
      putLittleEndian32(exr, window + 17 + 4 + 12, 0);
      writeBytes(inputs / "missing-pixels.exr", exr);
    }
    writePicture(inputs / "mask5x5.png", makeDocument(5, 5, kPiModeGrayScale));
    writePicture(inputs / "mask8x6.png", makeDocument(8, 6, kPiModeGrayScale));
    fs::create_symlink("mask8x6.png", inputs / "mask-link.png");
    fs::create_directory(inputs / "masks");
    writePicture(inputs / "masks" / "picture.png", makeDocument(8, 6, kPiModeGrayScale));
    // A settings file starts with its format version, a positive big-endian integer.
    writeBytes(inputs / "zero-version.r4u", std::string(244, '\0'));
    writeBytes(inputs / "empty.r4u", "");
    writeBytes(inputs / "version-minus-one.r4u", std::string(4, '\xFF') + std::string(240, '\0'));
    writeBytes(inputs / "broken.json", "{\"event\": \"Tcvx\",\n \"parameters\": [\n");
    writeBytes(inputs / "huge-number.json", "{\"event\": \"Tcvx\",\n \"parameters\": [], \"scale\": 1e400}");
    // Deep enough to take the JSON library's recursion off the stack.
    writeBytes(inputs / "deep.json",
               "{\"event\": \"Tcvx\", \"parameters\": [" + std::string(80000, '[') + std::string(80000, ']') + "]}");
    writeBytes(inputs / "escape-key.json", "{\"event\": \"Tcvx\", \"parameters\": [{\"key\": \"\\u001b[2J" +
                                               std::string(100000, 'k') + "\", \"type\": \"integer\", \"value\": 1}]}");
    writeBytes(inputs / "unterminated.json",
               "{\"event\": \"Tcvx\", \"parameters\": [{\"key\": \"" + std::string(100000, 'k'));
    ASSERT_EQ(::mkfifo((inputs / "fifo.json").c_str(), 0600), 0);
    writeBytes(inputs / "nine-megabytes.json", "");
    fs::resize_file(inputs / "nine-megabytes.json", 9u << 20);
    writeBytes(inputs / "unknown-key.json",
               "{\"event\": \"Tcvx\", \"parameters\": [{\"key\": \"zzzz\", \"type\": \"integer\", \"value\": 1}]}");
    if (haveImageMagick()) {
      const std::string picture = (inputs / "picture.png").string();
      ASSERT_EQ(
          std::system(("convert '" + picture + "' -colorspace CMYK '" + (inputs / "cmyk.tif").string() + "'").c_str()),
          0);
      ASSERT_EQ(
          std::system(("convert '" + picture + "' -colorspace Lab '" + (inputs / "lab.tif").string() + "'").c_str()),
          0);
    }
  }
  static void TearDownTestSuite() {
    fs::permissions(inputs / "locked.png", fs::perms::owner_all);
    fs::remove_all(inputs);
  }

  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    for (char& c : name)
      if (c == '/') c = '-';
    scratch = fs::temp_directory_path() / ("corvantix-badinput-run-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(scratch);
    fs::create_directories(scratch / "out");
    fs::create_directory_symlink(inputs, scratch / "in");
  }
  void TearDown() override {
    if (fs::exists(scratch / "out" / "locked")) fs::permissions(scratch / "out" / "locked", fs::perms::owner_all);
    fs::remove_all(scratch);
  }

  Outcome run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
              rlim_t largestFile = 0) const {
    Outcome outcome;
    outcome.code = exitCodeOf(startProgram(scratch, arguments, scratch / "err", -1, environment, largestFile));
    outcome.err = slurp(scratch / "err");
    return outcome;
  }

  static fs::path inputs;
  fs::path scratch;
};

fs::path BadInputTest::inputs;

TEST_P(BadInputTest, ExitsWithItsCodeNamesTheCulpritAndLeavesNoTrace) {
  const BadInput& row = GetParam();
  if (row.needs == Needs::notRoot && ::geteuid() == 0)
    GTEST_SKIP() << "runs as root, for whom permissions do not stop reading or writing a file";
  if (row.needs == Needs::lessMemoryThanTheLargestRender && memoryHoldsTheLargestRender())
    GTEST_SKIP() << "this machine's memory holds the largest render";
  if (row.needs == Needs::imageMagick && !haveImageMagick())
    GTEST_SKIP() << "ImageMagick's convert is not installed, so there is no CMYK or Lab TIFF";
  SCOPED_TRACE(describe(row));
  fs::create_directory(scratch / "out" / "locked");
  fs::permissions(scratch / "out" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::map<std::string, std::string> before = folderContents(inputs);

  const Outcome outcome = run(row.arguments, row.environment);

  EXPECT_EQ(outcome.code, row.exitCode) << outcome.err;
  for (const std::string& mention : row.mentions)
    EXPECT_NE(outcome.err.find(mention), std::string::npos) << "the message does not name " << mention << ":\n"
                                                            << outcome.err;
  EXPECT_EQ(outcome.err.rfind("corvantix: ", 0), 0u) << outcome.err;
  // Whatever the file holds, the message stays short (the longest of our own lists every
  // parameter) and sends the terminal no control codes.
  EXPECT_LT(outcome.err.size(), 2000u) << outcome.err.substr(0, 2000);
  EXPECT_EQ(outcome.err.find_first_of(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0d\x0e\x0f\x1b\x7f", 15)),
            std::string::npos);
  EXPECT_TRUE(folderContents(inputs) == before) << "an input changed or a file appeared beside the inputs";
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch / "out"))
    left.push_back(fs::relative(entry.path(), scratch / "out").string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, std::vector<std::string>{"locked"}) << "an output or a temporary file was left";
}

const BadInput kRows[] = {
    {"MissingInput", {"apply", "in/missing.png", "out/o.png"}, 1, {"in/missing.png: cannot open the file"}},
    {"FolderAsInput", {"apply", "in/folder.png", "out/o.png"}, 1, {"in/folder.png: a folder, not a picture file"}},
    {"UnreadableInput",
     {"apply", "in/locked.png", "out/o.png"},
     1,
     {"in/locked.png: cannot open the file"},
     Needs::notRoot},
    {"EmptyInput", {"apply", "in/empty.png", "out/o.png"}, 1, {"in/empty.png: the file is empty"}},
    {"TruncatedPng", {"apply", "in/cut.png", "out/o.png"}, 1, {"in/cut.png: damaged PNG"}},
    {"TruncatedTiff", {"apply", "in/cut.tif", "out/o.png"}, 1, {"in/cut.tif: not a readable TIFF"}},
    {"TruncatedExr", {"apply", "in/cut.exr", "out/o.exr"}, 1, {"in/cut.exr: damaged or unreadable OpenEXR"}},
    {"TruncatedJpeg", {"apply", "in/cut.jpg", "out/o.png"}, 1, {"in/cut.jpg: damaged or truncated JPEG"}},
    {"ZeroSizedImage", {"apply", "in/zero.png", "out/o.png"}, 1, {"in/zero.png: damaged PNG", "Image width is zero"}},
    {"PngClaimingGigabytes",
     {"apply", "in/claims-gigabytes.png", "out/o.png"},
     1,
     {"in/claims-gigabytes.png: damaged: its header says 32768 x 32768", "bytes can hold"}},
    {"TiffClaimingGigabytes",
     {"apply", "in/claims-gigabytes.tif", "out/o.png"},
     1,
     {"in/claims-gigabytes.tif: damaged: its header says 32768 x 32768", "bytes can hold"}},
    {"ExrAttributeNamedWithControls",
     {"apply", "in/control-attribute.exr", "out/o.exr"},
     1,
     {"in/control-attribute.exr: damaged OpenEXR (the attribute \"\\x1B[2Jevil\" is longer than the file)"}},
    {"JpegClaimingGigabytes",
     {"apply", "in/claims-gigabytes.jpg", "out/o.png"},
     1,
     {"in/claims-gigabytes.jpg: damaged: its header says 32768 x 32768", "bytes can hold"}},
    {"ExrClaimingGigabytes",
     {"apply", "in/claims-gigabytes.exr", "out/o.exr"},
     1,
     {"in/claims-gigabytes.exr: damaged: its header says 16000 x 16000", "bytes can hold"}},
    {"JpegOfThirtyThousandScans",
     {"apply", "in/many-scans.jpg", "out/o.png"},
     1,
     {"in/many-scans.jpg: damaged JPEG (more than 500 scans)"}},
    {"ProgressiveJpegClaimingGigabytes",
     {"apply", "in/progressive-claims-gigabytes.jpg", "out/o.png"},
     1,
     {"in/progressive-claims-gigabytes.jpg: damaged: its header says 30000 x 30000", "bytes can hold"}},
    {"JpegScansGoingOverThePictureAgainAndAgain",
     {"apply", "in/scans-over-and-over.jpg", "out/o.png"},
     1,
     {"in/scans-over-and-over.jpg: damaged JPEG (its ", " scans go over the picture more than 16 times"}},
    {"TwelveBitJpeg",
     {"apply", "in/twelve-bit.jpg", "out/o.png"},
     1,
     {"in/twelve-bit.jpg: JPEG images of 12-bit samples are not supported"}},
    {"FifoAsInput", {"apply", "in/fifo.png", "out/o.png"}, 1, {"in/fifo.png: not a regular file"}},
    {"FifoAsMask",
     {"apply", "in/picture.png", "out/o.png", "--mask", "in/fifo.png"},
     1,
     {"in/fifo.png: not a regular file"}},
    {"JpegWiderThanItsFormat",
     {"apply", "in/wider-than-jpeg.png", "out/o.jpg"},
     2,
     {"out/o.jpg: JPEG holds at most 65500 pixels a side, not 65501 x 1 pixels"}},
    {"QualityBeyondItsRange",
     {"apply", "in/picture.png", "out/o.jpg", "--quality", "101"},
     2,
     {"--quality takes a whole number from 1 to 100, not 101"}},
    {"CmykTiff",
     {"apply", "in/cmyk.tif", "out/o.png"},
     1,
     {"in/cmyk.tif: CMYK TIFF images are not supported"},
     Needs::imageMagick},
    {"LabTiff",
     {"apply", "in/lab.tif", "out/o.png"},
     1,
     {"in/lab.tif: TIFF colour model 8 is not supported (grey, RGB or a palette only)"},
     Needs::imageMagick},
    {"MaskOfTheWrongSize",
     {"apply", "in/picture.png", "out/o.png", "--mask", "in/mask5x5.png"},
     1,
     {"in/mask5x5.png: the mask is 5 x 5 but the image is 8 x 6"}},
    {"OutputInAMissingFolder",
     {"apply", "in/picture.png", "out/none/o.png"},
     1,
     {"out/none/o.png: cannot write in out/none"}},
    {"OutputInALockedFolder",
     {"apply", "in/picture.png", "out/locked/o.png"},
     1,
     {"out/locked/o.png: cannot write in out/locked"},
     Needs::notRoot},
    {"OutputWithOnlyAnExtension", {"apply", "in/picture.png", "out/.png"}, 2, {"out/.png: unknown picture format"}},
    {"RenderIntoJpeg",
     {"render", "10x10", "out/sun.jpg"},
     2,
     {"out/sun.jpg: JPEG holds no transparency: write .png, .tif or .exr instead"}},
    {"SixteenBitsIntoJpeg",
     {"apply", "in/sixteen-bit.png", "out/o.jpg"},
     2,
     {"out/o.jpg: JPEG holds 8-bit samples only: write .png, .tif or .exr instead"}},
    // Found out before the work: drawing this would take minutes and far more memory than a test has.
    {"HugeRenderIntoAMissingFolder",
     {"render", "100000x100000", "out/none/sun.png"},
     1,
     {"out/none/sun.png: cannot write in out/none (No such file or directory)"}},
    {"RenderBeyondTheMachinesMemory",
     {"render", "100000x100000", "out/sun.png"},
     1,
     {"render 100000x100000: the run needs 78.3 GiB of memory, more than the"},
     Needs::lessMemoryThanTheLargestRender},
    // OpenEXR draws at 32-bit float: four times the memory.
    {"FloatRenderBeyondTheMachinesMemory",
     {"render", "100000x100000", "out/sun.exr"},
     1,
     {"render 100000x100000: the run needs 260.8 GiB of memory, more than the"},
     Needs::lessMemoryThanTheLargestRender},
    {"FloatRenderIntoPng",
     {"render", "10x10", "out/sun.png", "--depth", "32"},
     2,
     {"out/sun.png: PNG holds no floating-point samples: write .tif or .exr instead"}},
    {"SixteenBitRenderIntoJpeg",
     {"render", "10x10", "out/sun.jpg", "--depth=16"},
     2,
     {"out/sun.jpg: JPEG holds 8-bit samples only: write .png, .tif or .exr instead"}},
    {"DepthOfNoSampleSize",
     {"render", "10x10", "out/sun.png", "--depth", "12"},
     2,
     {"--depth takes 8, 16 or 32, not 12"}},
    {"DepthOfAnAppliedPicture",
     {"apply", "in/picture.png", "out/o.png", "--depth", "16"},
     2,
     {"--depth is not an option of apply"}},
    {"ExrWithMissingPixelData",
     {"apply", "in/missing-pixels.exr", "out/o.exr"},
     1,
     {"in/missing-pixels.exr: damaged OpenEXR (pixel data is missing: its window of 100000 x 1 pixels"}},
    {"OutputNameTooLong",
     {"apply", "in/picture.png", "out/" + std::string(300, 'n') + ".png"},
     1,
     {"nnn.png: cannot write (File name too long)"}},
    {"OutputInAnUnknownFormat", {"apply", "in/picture.png", "out/o.gif"}, 2, {"out/o.gif: unknown picture format"}},
    {"UnknownSetName",
     {"apply", "in/picture.png", "out/o.png", "--set", "sun size=3"},
     2,
     {"--set sun size=3", "no parameter \"sun size\""}},
    {"SetBeyondItsType",
     {"apply", "in/picture.png", "out/o.png", "--set", "sun radius=2147483648"},
     2,
     {"--set sun radius=2147483648", "from -2147483648 to 2147483647"}},
    {"SetBeyondTheEnumeration",
     {"apply", "in/picture.png", "out/o.png", "--set", "glue=sg20"},
     2,
     {"--set glue=sg20", "is not a value of \"glue\""}},
    {"SetBooleanBeyondTwo",
     {"apply", "in/picture.png", "out/o.png", "--set", "vortices=2"},
     2,
     {"--set vortices=2", "is not a value of \"vortices\""}},
    {"SetNonNumeric",
     {"apply", "in/picture.png", "out/o.png", "--set", "sun radius=big"},
     2,
     {"--set sun radius=big", "is not a value of \"sun radius\""}},
    {"SetFloatBeyondDouble",
     {"apply", "in/picture.png", "out/o.png", "--set", "flare X=1e999"},
     2,
     {"--set flare X=1e999", "is not a value of \"flare X\""}},
    {"EmptyPreset",
     {"apply", "in/picture.png", "out/o.png", "--preset", "in/empty.r4u"},
     1,
     {"in/empty.r4u: not a settings file"}},
    {"PresetOfVersionZero",
     {"apply", "in/picture.png", "out/o.png", "--preset", "in/zero-version.r4u"},
     1,
     {"in/zero-version.r4u: not a settings file"}},
    {"PresetOfVersionMinusOne",
     {"apply", "in/picture.png", "out/o.png", "--preset", "in/version-minus-one.r4u"},
     1,
     {"in/version-minus-one.r4u: not a settings file (it starts with -1 where"}},
    {"MissingPreset",
     {"apply", "in/picture.png", "out/o.png", "--preset", "in/none.r4u"},
     1,
     {"in/none.r4u: cannot read the settings file"}},
    {"BrokenActionFile",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/broken.json"},
     2,
     {"in/broken.json:3: not valid JSON"}},
    {"ActionFileWithANumberBeyondDouble",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/huge-number.json"},
     2,
     {"in/huge-number.json:2: not valid JSON: a number too large"}},
    {"ActionFileNestedTooDeep",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/deep.json"},
     2,
     {"in/deep.json:1: not valid JSON: nested deeper than 32 levels"}},
    {"ActionFileWithALongKeyOfControls",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/escape-key.json"},
     2,
     {"in/escape-key.json:1: the filter has no parameter with the key \"\\x1B[2Jkkk", "kkk...\""}},
    {"ActionFileWithAnUnterminatedString",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/unterminated.json"},
     2,
     {"in/unterminated.json:1: not valid JSON", "kkk...'"}},
    {"ActionFileWithAnUnknownKey",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/unknown-key.json"},
     2,
     {"in/unknown-key.json", "zzzz"}},
    {"FolderAsPlugin",
     {"--plugin", "in/folder.png", "apply", "in/picture.png", "out/o.png"},
     1,
     {"in/folder.png: cannot read"}},
    {"PluginThatIsADevice",
     {"--plugin", "/dev/zero", "about"},
     1,
     {"/dev/zero: cannot read the plug-in (not a regular file)"}},
    {"PluginThatIsProcessMemory",
     {"--plugin", "/proc/self/mem", "about"},
     1,
     {"/proc/self/mem: cannot read the plug-in"}},
    {"PluginFolderFromTheEnvironment",
     {"params"},
     1,
     {"in/folder.png: cannot read the plug-in (a folder)"},
     Needs::nothing,
     {"CORVANTIX_PLUGIN=in/folder.png"}},
    {"ActionFileThatIsADevice",
     {"apply", "in/picture.png", "out/o.png", "--action", "/dev/zero"},
     1,
     {"/dev/zero: cannot read the action file (not a regular file)"}},
    {"ActionFileThatIsAFifo",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/fifo.json"},
     1,
     {"in/fifo.json: cannot read the action file (not a regular file)"}},
    {"ActionFileTooLarge",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/nine-megabytes.json"},
     1,
     {"in/nine-megabytes.json: the action file cannot be larger than 8 MiB"}},
    {"MissingTemporaryFolder",
     {"render", "10x10", "out/o.png"},
     1,
     {"TMPDIR=/nonexistent: cannot make a temporary folder (No such file or directory)"},
     Needs::nothing,
     {"TMPDIR=/nonexistent"}},
    {"TemporaryFolderThatIsAFile",
     {"render", "10x10", "out/o.png"},
     1,
     {"TMPDIR=in/picture.png: cannot make a temporary folder (Not a directory)"},
     Needs::nothing,
     {"TMPDIR=in/picture.png"}},
    {"RecordOverTheInput",
     {"apply", "in/picture.png", "out/o.png", "--record", "./in/picture.png"},
     2,
     {"--record ./in/picture.png: the record would replace the input picture in/picture.png"}},
    {"RecordOverAHardLinkToTheInput",
     {"apply", "in/picture.png", "out/o.png", "--record", "in/picture-link.json"},
     2,
     {"--record in/picture-link.json: the record would replace the input picture in/picture.png"}},
    {"RecordOverTheOutput",
     {"apply", "in/picture.png", "out/o.png", "--record", "./out/o.png"},
     2,
     {"--record ./out/o.png: the record would replace the output out/o.png"}},
    {"RecordOverTheMask",
     {"apply", "in/picture.png", "out/o.png", "--mask", "in/mask5x5.png", "--record", "in/mask5x5.png"},
     2,
     {"--record in/mask5x5.png: the record would replace the mask in/mask5x5.png"}},
    {"RecordOverTheRenderedOutput",
     {"render", "10x10", "out/o.png", "--record", "out/o.png"},
     2,
     {"--record out/o.png: the record would replace the output out/o.png"}},
    {"RecordOverThePreset",
     {"apply", "in/picture.png", "out/o.png", "--preset", "in/empty.r4u", "--record", "in/empty.r4u"},
     2,
     {"--record in/empty.r4u: the record would replace the preset in/empty.r4u"}},
    {"RecordOverTheActionFile",
     {"apply", "in/picture.png", "out/o.png", "--action", "in/unknown-key.json", "--record", "./in/unknown-key.json"},
     2,
     {"--record ./in/unknown-key.json: the record would replace the action file in/unknown-key.json"}},
    {"OutputOverTheMask",
     {"apply", "in/picture.png", "in/mask8x6.png", "--mask", "in/mask8x6.png"},
     2,
     {"in/mask8x6.png: the output would replace the mask in/mask8x6.png"}},
    {"OutputOverALinkToTheMask",
     {"apply", "in/picture.png", "in/mask-link.png", "--mask", "in/mask8x6.png"},
     2,
     {"in/mask-link.png: the output would replace the mask in/mask8x6.png"}},
    {"RenderOverThePreset",
     {"render", "10x10", "in/picture.png", "--preset", "./in/picture.png"},
     2,
     {"in/picture.png: the output would replace the preset ./in/picture.png"}},
    {"ThumbnailOverItsSettingsFile",
     {"preset", "in/picture.png", "--thumbnail", "./in/picture.png"},
     2,
     {"./in/picture.png: the thumbnail would replace the settings file in/picture.png"}},
    {"BatchOutputOverTheMask",
     {"apply", "in/picture.png", "--out-dir", "in/masks", "--mask", "in/masks/picture.png"},
     2,
     {"in/masks/picture.png: the output would replace the mask in/masks/picture.png"}},
    {"WriteProtectedOutput",
     {"apply", "in/picture.png", "in/write-protected.png"},
     1,
     {"in/write-protected.png: write-protected, so it is not replaced"},
     Needs::notRoot},
    {"WriteProtectedRecord",
     {"apply", "in/picture.png", "out/o.png", "--record", "in/write-protected.png"},
     1,
     {"in/write-protected.png: write-protected, so it is not replaced"},
     Needs::notRoot},
    {"RecordIntoAMissingFolder",
     {"apply", "in/picture.png", "out/o.png", "--record", "out/none/r.json"},
     1,
     {"out/none/r.json: cannot write in out/none"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The smallest picture and one only the 32-bit rectangles can address come out whole, with
// the inputs untouched and nothing beside the output.
TEST_F(BadInputTest, OneByOneAndFortyThousandByTwoComeOutWhole) {
  const std::map<std::string, std::string> before = folderContents(inputs);
  for (const auto& [name, width, height] : {std::tuple{"one.png", 1, 1}, std::tuple{"long.png", 40000, 2}}) {
    SCOPED_TRACE(name);
    const Outcome outcome = run({"apply", std::string("in/") + name, "out/o.png"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(folderContents(scratch / "out").size(), 1u) << "a temporary file was left beside the output";
    EngineDocument result;
    std::string error;
    ASSERT_TRUE(readImageFile((scratch / "out" / "o.png").string(), result, error)) << error;
    EXPECT_EQ(result.width, width);
    EXPECT_EQ(result.height, height);
  }
  EXPECT_TRUE(folderContents(inputs) == before);
}

// Only the first page of a TIFF is filtered: written elsewhere, the run says so; written over
// itself, it is refused before any work and the file keeps every page.
TEST_F(BadInputTest, AMultiPageTiffSaysItsFirstPageIsUsedAndIsNotWrittenOverItself) {
  writeMultiPageTiff(scratch / "out" / "pages.tif", 3);
  const std::string original = slurp(scratch / "out" / "pages.tif");

  Outcome outcome = run({"apply", "out/pages.tif", "out/./pages.tif"});
  EXPECT_EQ(outcome.code, 2) << outcome.err;
  EXPECT_EQ(outcome.err,
            "corvantix: out/pages.tif: a TIFF of 3 pages; only the first is filtered, so it cannot be written over "
            "itself\n");
  EXPECT_EQ(slurp(scratch / "out" / "pages.tif"), original);

  outcome = run({"apply", "out/pages.tif", "out/first.tif"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "corvantix: out/pages.tif: a TIFF of 3 pages: only the first is used\n");
  EngineDocument first;
  std::string error;
  ASSERT_TRUE(readImageFile((scratch / "out" / "first.tif").string(), first, error)) << error;
  EXPECT_EQ(first.width, 8);
  EXPECT_EQ(slurp(scratch / "out" / "pages.tif"), original);
}

// The output may be the input: it is replaced whole once the filter is done, and a run that
// fails before then leaves it as it was.
TEST_F(BadInputTest, AnOutputThatIsTheInputIsReplacedOnlyBySuccess) {
  fs::copy_file(inputs / "picture.png", scratch / "out" / "same.png");
  const std::string original = slurp(scratch / "out" / "same.png");
  Outcome outcome = run({"apply", "out/same.png", "out/same.png", "--set", "sun size=3"});
  EXPECT_EQ(outcome.code, 2) << outcome.err;
  EXPECT_EQ(slurp(scratch / "out" / "same.png"), original);

  outcome = run({"apply", "out/same.png", "out/same.png"});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EngineDocument result;
  std::string error;
  ASSERT_TRUE(readImageFile((scratch / "out" / "same.png").string(), result, error)) << error;
  EXPECT_EQ(result.width, 8);
  EXPECT_EQ(result.height, 6);
  EXPECT_NE(slurp(scratch / "out" / "same.png"), original) << "the filter painted nothing";
  EXPECT_EQ(folderContents(scratch / "out").size(), 1u) << "a temporary file was left beside the output";
}

// The cache of the last run is trusted only in a folder no one else could write to and as a
// regular file of the user's: otherwise --last says it cannot use it, the run goes on with
// the defaults, and the folder and the planted file are left as they were, not made ours.
TEST_F(BadInputTest, LastSaysWhenTheCacheCannotBeTrusted) {
  const fs::path folder = scratch / ".cache" / "corvantix";
  const fs::path cached = folder / "Corvantix cached settings D";
  struct CacheCase {
    const char* name;
    std::function<void()> plant;
    const char* says;
    bool needsRoot = false;  // to plant a file of another user
  };
  const CacheCase cases[] = {
      {"no cache yet", [] {}, "there is none yet"},
      {"a folder others can write to",
       [&] {
         fs::create_directories(folder);
         writeBytes(cached, slurp(inputs / "zero-version.r4u"));
         fs::permissions(folder, fs::perms::all);
       },
       "corvantix: other users can write to the folder"},
      {"a FIFO under the cache's name",
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_all);
         ASSERT_EQ(::mkfifo(cached.c_str(), 0600), 0);
       },
       "Corvantix cached settings D: not a regular file"},
      {"another user's file",
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_all);
         writeBytes(cached, slurp(inputs / "zero-version.r4u"));
         ASSERT_EQ(::chown(cached.c_str(), 65534, 65534), 0);
       },
       "Corvantix cached settings D: the file belongs to another user", true},
  };
  for (const CacheCase& cacheCase : cases) {
    SCOPED_TRACE(cacheCase.name);
    if (cacheCase.needsRoot && ::geteuid() != 0) continue;  // only root can give a file away
    fs::remove_all(scratch / ".cache");
    cacheCase.plant();
    fs::file_status folderBefore = fs::symlink_status(folder);
    const std::string plantedBefore = fs::is_regular_file(cached) ? slurp(cached) : "";

    const Outcome outcome = run({"render", "10x10", "out/o.png", "--last"});

    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("corvantix: --last: cannot use the last settings ("), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(cacheCase.says), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("the filter uses its defaults"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(scratch / "out" / "o.png"));
    if (fs::exists(folderBefore)) {
      EXPECT_EQ(fs::symlink_status(folder).permissions(), folderBefore.permissions());
    }
    if (!plantedBefore.empty()) {
      EXPECT_EQ(slurp(cached), plantedBefore) << "the planted file was written";
    }
    fs::remove(scratch / "out" / "o.png");
  }
}

// The catalog's page replaces a link at its path instead of writing through it, refuses to
// write its pictures through links or into another user's folder, and on a full disk writes
// no page and says why: no case touches the file a link points to.
TEST_F(BadInputTest, CatalogFollowsNoLinkAndWritesNoPageItCouldNotFinish) {
  const fs::path presets = scratch / "presets", out = scratch / "out", victim = scratch / "victim.txt",
                 victimFolder = scratch / "victim-folder";
  fs::create_directory(presets);
  for (int i = 0; i < 40; ++i) writeBytes(presets / ("preset " + std::to_string(i) + ".r4u"), "");
  struct CatalogCase {
    const char* name;
    std::function<void()> plant;
    int exitCode;
    const char* says;  // empty: nothing
    rlim_t largestFile = 0;
    bool needsRoot = false;
  };
  const CatalogCase cases[] = {
      {"a link at the page", [&] { fs::create_symlink(victim, out / "page.html"); }, 0, ""},
      {"a link among the pictures",
       [&] {
         fs::create_directory(out / "web_images");
         fs::create_symlink(victim, out / "web_images" / "top.gif");
       },
       1, "out/web_images/top.gif: a link, not a file"},
      {"a linked pictures folder", [&] { fs::create_directory_symlink(victimFolder, out / "web_images"); }, 1,
       "out/web_images/: not a folder of the user's"},
      {"a full disk", [] {}, 1, "out/page.html: File too large", 8192},
      {"another user's pictures folder",
       [&] {
         fs::create_directory(out / "web_images");
         ASSERT_EQ(::chown((out / "web_images").c_str(), 65534, 65534), 0);
       },
       1, "out/web_images/: not a folder of the user's", 0, true},
  };
  for (const CatalogCase& catalogCase : cases) {
    SCOPED_TRACE(catalogCase.name);
    if (catalogCase.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    fs::remove_all(out);
    fs::create_directory(out);
    writeBytes(victim, "the user's own file\n");
    fs::remove_all(victimFolder);
    fs::create_directory(victimFolder);
    catalogCase.plant();

    const Outcome outcome = run({"catalog", "presets", "out/page.html"}, {}, catalogCase.largestFile);

    EXPECT_EQ(outcome.code, catalogCase.exitCode) << outcome.err;
    if (*catalogCase.says) {
      EXPECT_NE(outcome.err.find(catalogCase.says), std::string::npos) << outcome.err;
    } else {
      EXPECT_EQ(outcome.err, "");
    }
    EXPECT_EQ(slurp(victim), "the user's own file\n");
    EXPECT_TRUE(fs::is_empty(victimFolder)) << "pictures were written through a link";
    EXPECT_EQ(fs::is_symlink(out / "page.html"), false);
    EXPECT_EQ(fs::exists(out / "page.html"), catalogCase.exitCode == 0);
    for (const fs::directory_entry& entry : fs::directory_iterator(out))
      EXPECT_EQ(entry.path().filename().string().rfind(".page.html", 0), std::string::npos) << "a temporary was left";
  }
}

// An output name of 244 characters, as long as most file systems allow with room to spare, is
// replaced like any other: its temporary name is cut to fit.
TEST_F(BadInputTest, ALongOutputNameIsReplacedLikeAnyOther) {
  const std::string name = std::string(240, 'n') + ".png";
  writePicture(scratch / "out" / name, gradient(8, 6));
  const std::string before = slurp(scratch / "out" / name);
  const Outcome outcome = run({"apply", "in/picture.png", "out/" + name, "--set", "glue=screen"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_NE(slurp(scratch / "out" / name), before);
  EXPECT_EQ(folderContents(scratch / "out").size(), 1u) << "a temporary was left beside the output";
}

// An output that is a link is replaced by a file of the mode a new one gets, not the mode of
// what the link pointed to.
TEST_F(BadInputTest, AReplacedLinkLendsTheOutputNoMode) {
  writeBytes(scratch / "target.sh", "#!/bin/sh\n");
  fs::permissions(scratch / "target.sh", fs::perms::owner_all);
  fs::create_symlink(scratch / "target.sh", scratch / "out" / "o.png");
  const Outcome outcome = run({"apply", "in/picture.png", "out/o.png"});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_FALSE(fs::is_symlink(scratch / "out" / "o.png"));
  EXPECT_EQ(slurp(scratch / "target.sh"), "#!/bin/sh\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat written;
  ASSERT_EQ(::stat((scratch / "out" / "o.png").c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0666 & ~mask);
}

// A run writes only where its outputs go: neither the current folder nor an empty TMPDIR (as
// good as none) stops it.
TEST_F(BadInputTest, ARunNeedsNoFolderButTheOutputs) {
  const Outcome emptyTemporary = run({"render", "10x10", "out/sun.png"}, {"TMPDIR="});
  EXPECT_EQ(emptyTemporary.code, 0) << emptyTemporary.err;
  EXPECT_TRUE(fs::exists(scratch / "out" / "sun.png"));

  // Root may write anywhere that is not mounted read-only.
  fs::path locked = scratch / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) == 0) locked = "/proc/sys";
  if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "no folder here that this user cannot write in";
  const pid_t child =
      startProgram(locked, {"apply", (scratch / "in" / "picture.png").string(), (scratch / "out" / "o.png").string()},
                   scratch / "err", -1, {"XDG_CACHE_HOME=" + (scratch / ".cache").string()});
  EXPECT_EQ(exitCodeOf(child), 0) << slurp(scratch / "err");
  EXPECT_TRUE(fs::exists(scratch / "out" / "o.png"));
  fs::permissions(scratch / "locked", fs::perms::owner_all);
}

// A render whose picture fits in memory but not twice over, as writing a PNG holds it, is
// refused before any work.
TEST_F(BadInputTest, ARenderIsRefusedWhenItsWritingWouldNotFit) {
  const int64_t side = int64_t(std::sqrt(machineMemory() * 0.6 / 4));
  if (side > 100000) GTEST_SKIP() << "this machine's memory holds the largest render twice over";
  const std::string size = std::to_string(side) + "x" + std::to_string(side);
  const Outcome outcome = run({"render", size, "out/sun.png"});
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("render " + size + ": the run needs "), std::string::npos) << outcome.err;
  EXPECT_TRUE(fs::is_empty(scratch / "out")) << "something was written";
}

// A settings file that ends long before the fields its version promises, and one that is text:
// both are read as if whole today, with the missing values made up, and the run succeeds.
TEST_F(BadInputTest, GarbledPresetsAreRefused) {
  std::string cut;
  for (int32_t value : {40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    for (int shift = 24; shift >= 0; shift -= 8) cut += char(uint32_t(value) >> shift);
  writeBytes(scratch / "out" / "cut.r4u", cut);
  writeBytes(scratch / "out" / "text.r4u", "sun radius = 40\n");
  for (const char* preset : {"out/cut.r4u", "out/text.r4u"}) {
    const Outcome outcome = run({"apply", "in/picture.png", "out/o.png", "--preset", preset});
    EXPECT_EQ(outcome.code, 1) << preset;
    EXPECT_NE(outcome.err.find(preset), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(scratch / "out" / "o.png")) << preset;
  }
}

// The output is an unnamed file until it is whole: watched all along, the folder shows no
// name but the input's and, at the end, the output's; killed outright at any moment, the
// program leaves nothing behind.
TEST_F(BadInputTest, NoTemporaryNameEverShowsAndSigkillLeavesNothing) {
  const fs::path out = scratch / "out";
  const int unnamed = ::open(out.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed < 0) GTEST_SKIP() << "this file system holds no unnamed files: outputs get a temporary name there";
  ::close(unnamed);
  writePicture(out / "large.png", gradient(3000, 2000));
  const std::string original = slurp(out / "large.png");
  for (const int killAfterMs : {0, 200, 400, 700, 1000, 1500}) {  // 0: not killed
    SCOPED_TRACE("killed after " + std::to_string(killAfterMs) + " ms");
    fs::remove(out / "sunny.png");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = startProgram(scratch, {"apply", "out/large.png", "out/sunny.png"}, scratch / "err");
    std::set<std::string> seen;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      for (const fs::directory_entry& entry : fs::directory_iterator(out)) seen.insert(entry.path().filename());
      if (killAfterMs && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(killAfterMs))
        ::kill(child, SIGKILL);
    }
    seen.erase("locked");
    seen.erase("large.png");
    seen.erase("sunny.png");
    EXPECT_TRUE(seen.empty()) << "a temporary name showed: " << *seen.begin();
    if (!killAfterMs) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(scratch / "err");
    }
    std::set<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) left.insert(entry.path().filename());
    left.erase("sunny.png");  // whole, when the program got that far
    EXPECT_EQ(left, (std::set<std::string>{"large.png"}));
    EXPECT_EQ(slurp(out / "large.png"), original);
  }
}

// SIGTERM at any moment of the start, while the host learns the filter's defaults in a
// throwaway cache folder, leaves no such folder behind.
TEST_F(BadInputTest, SigtermWhileLearningTheDefaultsLeavesNoFolder) {
  const fs::path temporary = scratch / "tmp";
  fs::create_directory(temporary);
  for (int delayMs = 0; delayMs <= 60; delayMs += 4) {
    SCOPED_TRACE("SIGTERM after " + std::to_string(delayMs) + " ms");
    const pid_t child = startProgram(scratch, {"render", "64x64", "out/sun.png"}, scratch / "err", -1,
                                     {"TMPDIR=" + temporary.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGTERM);
    exitCodeOf(child);
    EXPECT_TRUE(fs::is_empty(temporary)) << fs::directory_iterator(temporary)->path();
    fs::remove_all(temporary);
    fs::create_directory(temporary);
  }
}

// What a run interrupted through its terminal showed and how it ended.
struct InterruptedRun {
  std::string shown;  // standard error, a terminal
  int status = 0;
  bool interrupted = false;
};

// Runs the program with standard error on a terminal, reads the terminal to the end so that the
// program never waits on a full one, and sends the signals once `due` says so of what it showed
// (or after two minutes). A program deaf to them is killed a minute later.
InterruptedRun runInterrupted(const fs::path& where, const std::vector<std::string>& arguments,
                              const std::vector<int>& signals, bool (*due)(const std::string& shown)) {
  InterruptedRun run;
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return run;
  const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  const pid_t child = side < 0 ? -1 : startProgram(where, arguments, {}, side);
  if (side >= 0) ::close(side);
  if (child <= 0) {
    ::close(terminal);
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  const auto readAll = [&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) run.shown.append(buffer, size_t(got));
  };
  while (::waitpid(child, &run.status, WNOHANG) == 0) {
    readAll();
    if (!run.interrupted && (due(run.shown) || std::chrono::steady_clock::now() > deadline)) {
      for (const int signal : signals) ::kill(child, signal);
      run.interrupted = true;
    } else if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(60)) {
      ::kill(child, SIGKILL);  // deaf to the signal: the callers' checks report it
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  readAll();
  ::close(terminal);
  return run;
}

// Ctrl-C, SIGTERM or SIGHUP while the filter renders a large picture, also twice in a row: exit
// 130 and nothing written. Standard error is a terminal, so the progress bar shows when
// rendering has begun.
TEST_F(BadInputTest, AnInterruptionMidRenderExits130AndWritesNothing) {
  writePicture(scratch / "out" / "large.png", makeDocument(4000, 3000, kPiModeRgb));
  const std::string original = slurp(scratch / "out" / "large.png");
  struct Interruption {
    std::vector<int> signals;
    const char* named;
  };
  const Interruption interruptions[] = {
      {{SIGINT}, "Ctrl-C"}, {{SIGTERM}, "SIGTERM"}, {{SIGHUP}, "SIGHUP"}, {{SIGINT, SIGINT}, "Ctrl-C"}};
  for (const Interruption& interruption : interruptions) {
    SCOPED_TRACE(std::string(interruption.named) + " x" + std::to_string(interruption.signals.size()));
    // The progress bar shows that rendering has begun.
    const auto [shown, status, interrupted] =
        runInterrupted(scratch, {"apply", "out/large.png", "out/sunny.png"}, interruption.signals,
                       [](const std::string& text) { return text.find('%') != std::string::npos; });

    EXPECT_TRUE(interrupted);
    EXPECT_NE(shown.find('%'), std::string::npos) << "no progress before the deadline:\n" << shown;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 130) << shown;
    EXPECT_NE(shown.find(std::string("cancelled by ") + interruption.named + "; nothing was written"),
              std::string::npos)
        << shown;
    EXPECT_EQ(slurp(scratch / "out" / "large.png"), original);
    EXPECT_EQ(folderContents(scratch / "out").size(), 1u) << "something was left beside the input";
  }
}

// Ctrl-C, SIGTERM or SIGHUP while the catalog writes its pictures: exit 130, and neither the
// hidden page nor a picture nor the pictures folder it made is left.
TEST_F(BadInputTest, AnInterruptedCatalogExits130AndLeavesNothing) {
  const fs::path presets = scratch / "presets", out = scratch / "out";
  fs::create_directory(presets);
  for (int i = 0; i < 4000; ++i) writeBytes(presets / ("preset " + std::to_string(i) + ".r4u"), "");
  const std::pair<int, const char*> interruptions[] = {{SIGINT, "Ctrl-C"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [signal, named] : interruptions) {
    SCOPED_TRACE(named);
    fs::remove_all(out);
    fs::create_directory(out);
    const pid_t child = startProgram(scratch, {"catalog", "presets", "out/page.html"}, scratch / "err");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool sent = false;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      std::error_code unlisted;
      const auto pictures = std::distance(fs::directory_iterator(out / "web_images", unlisted), {});
      if (!sent && (pictures > 20 || std::chrono::steady_clock::now() > deadline)) {
        ::kill(child, signal);
        sent = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const std::string err = slurp(scratch / "err");
    EXPECT_EQ(WEXITSTATUS(status), 130) << err;
    EXPECT_EQ(err, std::string("corvantix: cancelled by ") + named + "; nothing was written\n");
    EXPECT_TRUE(fs::is_empty(out)) << "the catalog left files behind";
  }
}

// A render is drawn at the depth of its output: OpenEXR at 32-bit float, where light brighter
// than white reaches the file; --depth chooses for the others.
TEST_F(BadInputTest, ARenderIsDrawnAtItsOutputsDepth) {
  struct Case {
    std::vector<std::string> arguments;
    int16_t depth;
  };
  const Case cases[] = {{{"render", "48x32", "out/sun.exr"}, 32},
                        {{"render", "48x32", "out/sun.tif", "--depth", "32"}, 32},
                        {{"render", "48x32", "out/sun.png", "--depth", "16"}, 16},
                        {{"render", "48x32", "out/sun.png"}, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[2] + (c.arguments.size() > 3 ? " --depth " + c.arguments[4] : ""));
    const Outcome outcome = run(c.arguments);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EngineDocument sun;
    std::string error;
    ASSERT_TRUE(readImageFile((scratch / c.arguments[2]).string(), sun, error)) << error;
    EXPECT_EQ(sun.depth, c.depth);
    EXPECT_TRUE(sun.transparency);
    double brightest = 0;
    for (int32_t y = 0; y < sun.height; ++y)
      for (int32_t x = 0; x < sun.width; ++x) brightest = std::max(brightest, readDocumentSample(sun, x, y, 0));
    if (c.depth == 32) {
      EXPECT_GT(brightest, 1.0) << "no light above white reached the file";
    } else {
      EXPECT_EQ(brightest, c.depth == 16 ? 32768 : 255);
    }
    fs::remove(scratch / c.arguments[2]);
  }
}

// Ctrl-C or SIGTERM once the filter is done and the output is being compressed: the writer
// stops between rows, the run exits 130 and leaves nothing. Standard error is a terminal, so the
// progress bar shows the filter's end (its line cleared) and writing begins.
TEST_F(BadInputTest, AnInterruptionWhileWritingExits130AndLeavesNothing) {
  for (const auto& [signal, named] : {std::pair{SIGINT, "Ctrl-C"}, std::pair{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(named);
    // Compressing small takes several times as long as the filter; the progress bar's line,
    // cleared, shows the filter's end.
    const auto [shown, status, interrupted] =
        runInterrupted(scratch, {"render", "2500x2500", "out/sun.png", "--compression", "small"}, {signal},
                       [](const std::string& text) {
                         return text.find('%') != std::string::npos && text.find("\033[K") != std::string::npos;
                       });
    EXPECT_TRUE(interrupted);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 130) << shown;
    EXPECT_NE(shown.find(std::string("cancelled by ") + named + "; nothing was written"), std::string::npos) << shown;
    EXPECT_TRUE(fs::is_empty(scratch / "out")) << fs::directory_iterator(scratch / "out")->path();
  }
}

// Half floats from a TIFF are read as 32-bit float and the run says so; an OpenEXR picture's
// data window keeps its corner through the filter.
TEST_F(BadInputTest, ConversionsAreNotedAndAnExrWindowKeepsItsCorner) {
  {
    TIFF* tiff = TIFFOpen((scratch / "out" / "half.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    const uint16_t halves[4] = {0x0000, 0x3800, 0x3C00, 0x4000};  // 0, 0.5, 1, 2
    for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(tiff, const_cast<uint16_t*>(halves), y, 0), 1);
    TIFFClose(tiff);
  }
  Outcome outcome = run({"apply", "out/half.tif", "out/half-sun.tif"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "corvantix: out/half.tif: 16-bit float samples read as 32-bit float\n");
  EngineDocument result;
  std::string error;
  ASSERT_TRUE(readImageFile((scratch / "out" / "half-sun.tif").string(), result, error)) << error;
  EXPECT_EQ(result.depth, 32);

  EngineDocument overscan = makeDocument(12, 5, kPiModeRgb96);
  ASSERT_TRUE(writeImageFile((scratch / "out" / "overscan.exr").string(), overscan, error,
                             WriteOptions{ImageFileFormat::unknown, ImageCompression::fast, -50, -30}))
      << error;
  outcome = run({"apply", "out/overscan.exr", "out/overscan-sun.exr"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  PictureDetails details;
  ASSERT_TRUE(readImageFile((scratch / "out" / "overscan-sun.exr").string(), result, error, {}, &details)) << error;
  EXPECT_EQ(details.originX, -50);
  EXPECT_EQ(details.originY, -30);
}

}  // namespace

}  // namespace corvantix::hosts

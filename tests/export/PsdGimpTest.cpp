// Our PSD files as GIMP 2.10 opens them: one batch session loads an 8-, a 16- and a 32-bit
// export and reports the layer it made of each, pixel by pixel, through Script-Fu.
#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>

#include "PsdFixture.h"

namespace corvantix {

namespace {

constexpr int32_t kWidth = 12, kHeight = 10;
constexpr int32_t kDepths[] = {8, 16, 32};

std::string schemeString(const std::string& text) { return "\"" + text + "\""; }

class PsdInGimp : public PsdExportTest {
 protected:
  // GIMP queries every plug-in of a new profile at its start and Script-Fu loads every script
  // at each of its own: this profile sees only the PSD and PNG plug-ins, Script-Fu and its own
  // scripts.
  void writeProfile() {
    const std::string plugins = path("system-plug-ins"), scripts = path("scripts");
    std::filesystem::create_directories(plugins);
    std::filesystem::create_directories(scripts);
    for (const char* plugin : {"script-fu", "file-psd", "file-png"})
      std::filesystem::create_directory_symlink(std::filesystem::path(GIMP_PLUGIN_DIR) / plugin,
                                                std::filesystem::path(plugins) / plugin);
    for (const char* init : {"script-fu.init", "script-fu-compat.init", "plug-in-compat.init"})
      std::filesystem::create_symlink(std::filesystem::path(GIMP_SCRIPT_DIR) / init,
                                      std::filesystem::path(scripts) / init);
    // GIMP writes its data folders at exit and complains of any that is missing.
    for (const char* folder : {"brushes", "dynamics", "gradients", "palettes", "patterns", "tool-presets"})
      std::filesystem::create_directories(path("profile/") + folder);
    std::ofstream(path("profile/gimprc"))
        << "(plug-in-path \"" << plugins << "\")\n(script-fu-path \"" << scripts << "\")\n";
  }

  // Per file a line "psd-layers BITS COUNT NAME WIDTH HEIGHT", and the first layer exported as a
  // 16-bit PNG that keeps the colour of transparent pixels (Script-Fu reads no pixel of more than
  // 8 bits); a 32-bit layer goes to 16 bits first.
  void writeScript() {
    std::ofstream script(path("cases.scm"));
    script << R"((define (psd-try thunk)
  (let ((saved *error-hook*))
    (call-with-current-continuation
      (lambda (leave)
        (set! *error-hook* (lambda args (set! *error-hook* saved) (leave (cons 'failed args))))
        (let ((value (thunk))) (set! *error-hook* saved) (cons 'ran value))))))
(define (psd-report bits path png)
  (let ((outcome
         (psd-try (lambda ()
           (let* ((image (car (file-psd-load RUN-NONINTERACTIVE path path)))
                  (layers (gimp-image-get-layers image))
                  (layer (vector-ref (cadr layers) 0)))
             (gimp-message (string-append "psd-layers " bits " " (number->string (car layers)) " "
                                          (car (gimp-item-get-name layer)) " "
                                          (number->string (car (gimp-drawable-width layer))) " "
                                          (number->string (car (gimp-drawable-height layer)))))
             (if (not (= (car (gimp-image-get-precision image)) PRECISION-U16-GAMMA))
                 (gimp-image-convert-precision image PRECISION-U16-GAMMA))
             (file-png-save2 RUN-NONINTERACTIVE image layer png png 0 1 0 0 0 0 0 0 1))))))
    (if (eq? (car outcome) 'failed) (gimp-message (string-append "psd-failed " bits " " (cadr outcome))))))
)";
    for (const int32_t bits : kDepths)
      script << "(psd-report " << schemeString(std::to_string(bits)) << " "
             << schemeString(path("export" + std::to_string(bits) + ".psd")) << " "
             << schemeString(path("gimp" + std::to_string(bits) + ".png")) << ")\n";
  }

  std::string runGimp() {
    writeProfile();
    writeScript();
    int status = 0;
    return runCommand("cd " + corvantix::quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY GIMP2_DIRECTORY=" +
                          corvantix::quoted(path("profile")) + " XDG_CACHE_HOME=" + corvantix::quoted(path("cache")) +
                          " XDG_CONFIG_HOME=" + corvantix::quoted(path("config")) + " timeout 100 gimp -i -d -f -b " +
                          corvantix::quoted("(load " + schemeString(path("cases.scm")) + ")") +
                          " -b '(gimp-quit 0)' </dev/null",
                      status);
  }
};

// What a line of the log says after its marker, or "(no report)".
std::string reported(const std::string& log, const std::string& marker) {
  const size_t found = log.find(marker + " ");
  if (found == std::string::npos) return "(no report)";
  const size_t start = found + marker.size() + 1;
  return log.substr(start, log.find('\n', start) - start);
}

// The layer's samples as GIMP has them, on its 0 ... 1 scale: red, green, blue and alpha, row by
// row.
std::vector<double> expectedSamples(int32_t bits) {
  std::vector<double> samples;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      if (bits == 8) {
        const PatternPixel p = pattern8(x, y, LayerAlpha::varying);
        for (const int32_t v : {p.red, p.green, p.blue, p.alpha}) samples.push_back(v / 255.0);
      } else if (bits == 16) {
        const PatternPixel p = pattern16(x, y, LayerAlpha::varying);
        for (const int32_t v : {p.red, p.green, p.blue, p.alpha})
          samples.push_back((v == 32768 ? 65535 : 2 * v) / 65535.0);
      } else {
        // GIMP 2.10 takes 32-bit samples for unsigned integers: what arrives is each float's bits.
        const RgbaFloat p = patternFloat(x, y);
        for (const float v : {p.red, p.green, p.blue, p.alpha})
          samples.push_back(std::bit_cast<uint32_t>(v) / 4294967295.0);
      }
    }
  return samples;
}

TEST_F(PsdInGimp, GimpOpensTheLayerOfEveryDepthWithItsSamples) {
  for (const int32_t bits : kDepths) {
    ASSERT_EQ(exportInto("export" + std::to_string(bits) + ".psd", psdExportSettingsFor(kWidth, kHeight, bits)), 0);
  }
  const std::string log = runGimp();
  for (const int32_t bits : kDepths) {
    SCOPED_TRACE(bits);
    const std::string depth = std::to_string(bits);
    EXPECT_EQ(reported(log, "psd-failed " + depth), "(no report)") << log;
    EXPECT_EQ(reported(log, "psd-layers " + depth), "1 layer 1 12 10") << log;
    int status = 0;
    const std::string output = runCommand(
        "convert " + quoted(path("gimp" + depth + ".png")) + " -depth 16 -endian MSB rgba:" + quoted(path("gimp.raw")),
        status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<uint8_t> raw = fileBytes(path("gimp.raw"));
    const std::vector<double> expected = expectedSamples(bits);
    ASSERT_EQ(raw.size(), 2 * expected.size());
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (std::abs(be16At(raw, 2 * i) - expected[i] * 65535) <= (bits == 32 ? 1.0 : 0.0)) continue;
      if (differing++ == 0)
        first = "sample " + std::to_string(i) + ": " + std::to_string(be16At(raw, 2 * i)) + " where " +
                std::to_string(expected[i] * 65535) + " belongs";
    }
    EXPECT_EQ(differing, 0) << "of " << expected.size() << " samples differ, first " << first;
  }
}

}  // namespace

}  // namespace corvantix

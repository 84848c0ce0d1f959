// The filter as the page sees it: the plug-in opened once, its parameters, and runs over the
// pixels the page decoded: RGBA from a canvas or a PNG file, or a grey PNG file's own samples.
#pragma once

#include <memory>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

struct WebSession {
  std::unique_ptr<Engine> engine;
  ParameterCatalog catalog;
  Descriptor recorded;  // by the last successful run
};

// Opens the linked plug-in and learns its parameters from a run over one pixel.
bool openWebSession(WebSession& session, std::string& error);

// Every parameter with its type, default and choices, as a JSON array for the page.
std::string catalogJson(const ParameterCatalog& catalog);

struct PagePicture {
  // width * channels samples a row, straight (not premultiplied) alpha: bytes, or with depth 16
  // uint16_t samples 0..65535 as a 16-bit file holds them.
  void* pixels;
  int32_t width, height;
  int16_t depth = 8;
  // 4: RGBA; 1: grey; 2: grey and alpha.
  int16_t channels = 4;
};

// Runs the filter over the picture with NAME=VALUE assignments (separated by ";" or line
// breaks) over the defaults, through its dialog when asked, and writes the result back into it
// only when the filter succeeded. A grey picture is filtered as a grey document, with
// transparency when it has alpha, as the command line reads a grey PNG file. An RGBA picture
// whose alpha is 255 everywhere is filtered as RGB without transparency, as a file without
// alpha would be. A 16-bit picture is filtered in 16 bits, and a sample the filter left alone
// comes back as it was, as the command line keeps it. False and a message on a bad assignment,
// a dialog not accepted or a failed run.
bool applyToPicture(WebSession& session, PagePicture picture, const std::string& assignments, bool dialog,
                    std::string& error);

// The values the last successful run recorded, one NAME=VALUE a line, as applyToPicture and
// `corvantix apply --set` read them.
std::string recordedAssignments(const WebSession& session);

}  // namespace corvantix::hosts

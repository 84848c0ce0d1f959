// What the page calls: C functions over the session, each answering with text that stays valid
// until the next call.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <new>
#include <string>

#include "hosts/web/WebSession.h"
#include "platform/ProcessorCount.h"

using corvantix::hosts::WebSession;

namespace {

WebSession session;
std::string answer;

const char* reply(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

}  // namespace

extern "C" {

// Empty when the plug-in is ready, else why not.
EMSCRIPTEN_KEEPALIVE const char* corvantixOpen() {
  try {
    std::string error;
    if (session.engine) return reply("");
    // This runtime starts with a mask of 0777, which would leave every file the plug-in
    // writes unreadable; a desktop session's is 022.
    ::umask(022);
    if (!corvantix::hosts::openWebSession(session, error)) session.engine.reset();
    return reply(error);
  } catch (const std::bad_alloc&) {
    session.engine.reset();
    return reply("out of memory while opening the plug-in");
  } catch (...) {
    session.engine.reset();
    return reply("the plug-in could not be opened");
  }
}

EMSCRIPTEN_KEEPALIVE const char* corvantixCatalog() { return reply(corvantix::hosts::catalogJson(session.catalog)); }

// Filters width x height pixels in place, `channels` samples each (4 RGBA, 1 grey, 2 grey and
// alpha) of 8 or 16 bits (`depth`), through the dialog when `dialog` is non-zero; empty on
// success, else the reason, and the pixels are as they were.
EMSCRIPTEN_KEEPALIVE const char* corvantixApply(void* pixels, int32_t width, int32_t height, int32_t depth,
                                                int32_t channels, const char* assignments, int32_t dialog) {
  if (!session.engine) return reply("the plug-in is not open");
  if (depth != 8 && depth != 16) return reply("the page handed in samples of " + std::to_string(depth) + " bits");
  if (channels != 1 && channels != 2 && channels != 4)
    return reply("the page handed in pixels of " + std::to_string(channels) + " samples");
  try {
    std::string error;
    corvantix::hosts::applyToPicture(session, {pixels, width, height, int16_t(depth), int16_t(channels)}, assignments,
                                     dialog != 0, error);
    return reply(error);
  } catch (const std::bad_alloc&) {
    session.engine->document = {};
    return reply("out of memory while running the filter");
  } catch (...) {
    session.engine->document = {};
    return reply("the filter run failed");
  }
}

// The plug-in's About box, as an editor's About menu shows it; empty once it closed, else why
// it could not show.
EMSCRIPTEN_KEEPALIVE const char* corvantixAbout() {
  if (!session.engine) return reply("the plug-in is not open");
  try {
    const corvantix::PiResult result = corvantix::hosts::engineCall(*session.engine, corvantix::kPiSelectorAbout);
    return reply(result == corvantix::kPiNoError ? "" : "the About box failed with code " + std::to_string(result));
  } catch (...) {
    return reply("the About box failed");
  }
}

// The settings of the last successful run, NAME=VALUE a line.
EMSCRIPTEN_KEEPALIVE const char* corvantixRecorded() { return reply(corvantix::hosts::recordedAssignments(session)); }

// How many processors the render shares its work among.
EMSCRIPTEN_KEEPALIVE int32_t corvantixProcessors() { return corvantix::processorCount(); }
}

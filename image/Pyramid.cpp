#include "image/Pyramid.h"

#include "image/Dispatcher.h"

namespace corvantix {

PiResult buildPyramid(ImageBuffer& buffer) {
  if (!hasTiles(buffer)) return kPiNoError;
  for (int32_t level = 0; level < buffer.topLevel; ++level) {
    JobParameters parameters{};
    parameters.jobRect = levelRect(buffer, level + 1);
    parameters.buffer = &buffer;
    parameters.sourceLevel = level;
    // Each level reads the one before, so the levels go one dispatch after another. A reduction
    // asks nothing of the host: its failures are only returned.
    if (const PiResult result = RunJobs(kJobReduceLevel, parameters, JobServices{}); result != kPiNoError)
      return result;
  }
  return kPiNoError;
}

}  // namespace corvantix

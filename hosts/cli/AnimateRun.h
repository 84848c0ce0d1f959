// corvantix animate: the filter over a sequence of frames, its parameters moving between keyframes.
#pragma once

#include <string>
#include <vector>

namespace corvantix::hosts {

// The arguments after the program's name. Writes its messages to standard error and returns the
// exit code: 130 when Ctrl-C stopped it, the frames before it kept.
int runAnimate(const std::vector<std::string>& arguments);

}  // namespace corvantix::hosts

// Debian's ffmpeg and ffprobe, run as programs with a pipe of raw frames to or from them. They
// run in a process group of their own, so a Ctrl-C at the terminal reaches only corvantix, which
// then ends the stream cleanly and keeps what was already written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace corvantix::hosts {

struct FfmpegProcess {
  pid_t pid = -1;
  std::FILE* pipe = nullptr;  // the program's standard input (writing) or output (reading)
  bool reading = false;       // from the program: stopped rather than left to fail on a closed pipe

  FfmpegProcess() = default;
  ~FfmpegProcess();  // closes the pipe and waits, so no program outlives its record
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;
};

enum class PipeDirection { toProgram, fromProgram };

// Starts the program (looked up on PATH) with these arguments; its standard error is ours.
// False and a message when it cannot be started.
bool startProgram(const std::vector<std::string>& arguments, PipeDirection direction, FfmpegProcess& process,
                  std::string& error);

// Closes the pipe and waits for the program, which a reader stops first. True when it exited
// with 0; otherwise a message.
bool finishProgram(FfmpegProcess& process, std::string& error);

struct VideoStream {
  int32_t width = 0, height = 0;
  int32_t frames = 0;  // counted by ffprobe
  bool alpha = false;
};

// The first video stream of the file, through ffprobe. False and a message naming the file.
bool probeVideo(const std::string& path, VideoStream& stream, std::string& error);

}  // namespace corvantix::hosts

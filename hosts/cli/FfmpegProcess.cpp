/*
 * Runs a child program with one end of a pipe as its standard input or output, and uses that to
 * ask ffprobe about a video. startProgram fills the record with the child's pid and a stdio
 * stream; the caller reads or writes the stream, then finishProgram closes it, waits and judges
 * the exit status. The destructor does the same for a record left unfinished, so an early return
 * leaves no child behind. probeVideo follows that path once and parses the NAME=VALUE lines it
 * collected.
 */
#include "hosts/cli/FfmpegProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

extern char** environ;

namespace corvantix::hosts {

FfmpegProcess::~FfmpegProcess() {
  std::string ignored;
  // A child we read from may be blocked on a full pipe or have much left to send, so it is
  // stopped; one we write to sees the end of its input instead and can complete its file. The test
  // for a positive pid matters, because kill with -1 would signal every process we may signal.
  if (pid > 0 && reading) ::kill(pid, SIGTERM);
  if (pid > 0) finishProgram(*this, ignored);
}

bool startProgram(const std::vector<std::string>& arguments, PipeDirection direction, FfmpegProcess& process,
                  std::string& error) {
  int ends[2];
  // Close-on-exec keeps both original descriptors out of the child. If it inherited our writing
  // end of its own input, it would never see the end of that input.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
    return false;
  }
  // A program that stops reading must fail our write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  const bool toProgram = direction == PipeDirection::toProgram;
  // Our copy of theirs is closed after the spawn: while we held a writing end ourselves, fread
  // would never reach the end of the child's output.
  const int theirs = toProgram ? ends[0] : ends[1], ours = toProgram ? ends[1] : ends[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs, toProgram ? STDIN_FILENO : STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  // Ignored signals and the signal mask pass through exec, so the child gets an empty mask and
  // default handling. Without this it would inherit the SIGPIPE ignored above.
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow the strings in arguments, which outlive the spawn call; the list must end
  // with a null.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The error number is returned here, not left in errno.
  const int failure = posix_spawnp(&process.pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(theirs);
  if (failure != 0) {
    ::close(ours);
    // After a failed spawn the pid has no defined value; -1 keeps the destructor from waiting for
    // it.
    process.pid = -1;
    error = "cannot run " + arguments[0] + " (" + std::strerror(failure) + "); install it with apt-get install ffmpeg";
    return false;
  }
  process.reading = !toProgram;
  process.pipe = ::fdopen(ours, toProgram ? "wb" : "rb");
  if (!process.pipe) {
    ::close(ours);
    error = std::string("cannot open the pipe (") + std::strerror(errno) + ")";
    finishProgram(process, error);
    return false;
  }
  return true;
}

bool finishProgram(FfmpegProcess& process, std::string& error) {
  // The pipe is closed before the wait. In the other order, a child reading its input would wait
  // for more while we waited for it.
  if (process.pipe) std::fclose(process.pipe);
  process.pipe = nullptr;
  // Makes a second call harmless, such as the destructor's after an explicit finish.
  if (process.pid <= 0) return true;
  int status = 0;
  pid_t waited;
  // A signal caught during the wait interrupts it, so it is repeated until the child is reaped.
  do waited = ::waitpid(process.pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  process.pid = -1;
  if (waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = waited > 0 && WIFEXITED(status) ? "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status))
                                          : std::string("ffmpeg ended abnormally");
  return false;
}

namespace {

// ffmpeg's pixel formats that carry alpha begin with one of these.
constexpr const char* kAlphaFormats[] = {"yuva", "rgba", "bgra", "argb", "abgr", "ya8", "ya16", "gbrap", "pal8"};

// Takes the whole text as a positive number: "25" passes, while "0", "N/A", "25x" and a value too
// large for 32 bits fail.
bool readNumber(const std::string& text, int32_t& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

bool probeVideo(const std::string& path, VideoStream& stream, std::string& error) {
  FfmpegProcess probe;
  const std::vector<std::string> arguments{"ffprobe",
                                           "-v",
                                           "error",
                                           "-select_streams",
                                           "v:0",
                                           "-count_packets",
                                           "-show_entries",
                                           "stream=width,height,nb_read_packets,pix_fmt",
                                           "-of",
                                           "default=noprint_wrappers=1",
                                           "--",
                                           path};
  if (!startProgram(arguments, PipeDirection::fromProgram, probe, error)) return false;
  std::string text;
  char buffer[256];
  // Reads to the end before finishing, since finishProgram closes the pipe and a probe still
  // writing would then fail.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, probe.pipe)) > 0;) text.append(buffer, got);
  if (!finishProgram(probe, error)) {
    error = path + ": not a video ffprobe can read";
    return false;
  }
  std::string pixelFormat;
  bool sized = false, counted = false;
  size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline ends at the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    if (name == "width") sized = readNumber(value, stream.width);
    // Width has to have passed already for height to leave sized true.
    if (name == "height") sized = sized && readNumber(value, stream.height);
    if (name == "nb_read_packets") counted = readNumber(value, stream.frames);
    if (name == "pix_fmt") pixelFormat = value;
  }
  if (!sized || !counted) {
    error = path + ": ffprobe finds no video stream with frames in it";
    return false;
  }
  stream.alpha = false;
  // rfind from position 0 tests the beginning alone: "yuva420p" matches "yuva", "yuv420p" matches
  // nothing.
  for (const char* withAlpha : kAlphaFormats) stream.alpha = stream.alpha || pixelFormat.rfind(withAlpha, 0) == 0;
  return true;
}

}  // namespace corvantix::hosts

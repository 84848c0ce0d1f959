/*
 * Draws a one-line bar on standard error, redrawn in place after a carriage return and only when
 * the whole percentage changes, with the last percentage and label kept in shared variables.
 */
#include "hosts/cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace corvantix::hosts {

namespace {

constexpr int kBarWidth = 40;
int shownPercent = -1;
std::string shownLabel;

}  // namespace

bool progressBarWanted() { return ::isatty(STDERR_FILENO) == 1; }

void setProgressLabel(const std::string& label) { shownLabel = label.empty() ? label : label + " "; }

void showProgress(int32_t done, int32_t total) {
  if (total <= 0) return;
  // Widened to 64 bits because done * 100 can overflow 32. 37 of 80 gives 46 percent and 18 filled
  // cells.
  const int percent = int(std::clamp<int64_t>(int64_t(done) * 100 / total, 0, 100));
  if (percent == shownPercent) return;
  shownPercent = percent;
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(size_t(filled), '#') + std::string(size_t(kBarWidth - filled), ' ');
  std::fprintf(stderr, "\rcorvantix: %s[%s] %3d%%", shownLabel.c_str(), bar.c_str(), percent);
  std::fflush(stderr);
}

void endProgress() {
  if (shownPercent < 0) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shownPercent = -1;
}

}  // namespace corvantix::hosts

/*
 * Makes file text fit for a message by cutting it, then escaping control bytes.
 */
#include "hosts/engine/QuotedExcerpt.h"

#include <cstdio>

namespace corvantix::hosts {

std::string excerpt(const std::string& text, size_t bytes) {
  size_t end = text.size();
  if (end > bytes) {
    // Steps back over continuation bytes, so a character straddling the limit is dropped whole.
    end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string shown;
  for (size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Escape, 0x1B, becomes the four characters \x1B.
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
      shown += escaped;
    } else {
      shown += char(c);
    }
  }
  return end < text.size() ? shown + "..." : shown;
}

}  // namespace corvantix::hosts

/*
 * Turns names of arbitrary bytes into page text, address parts and file names. Page text and file
 * names are read one whole UTF-8 character at a time, with utf8Length as the judge; a byte it
 * refuses is replaced alone, so reading resumes at the very next byte. Addresses are escaped byte
 * by byte and need no decoding. The functions share no state, and stemOfName only cuts, without
 * cleaning.
 */
#include "export/HtmlEscapes.h"

#include <cstdint>
#include <cstdio>

namespace corvantix {

namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 character at text[at] (not overlong, no surrogate, at
// most U+10FFFF), or 0.
std::size_t utf8Length(const std::string& text, std::size_t at) {
  // Past the end this gives 0, which is no continuation byte, so a character cut off by the end of
  // the text fails the check in the loop.
  const auto byte = [&](std::size_t i) { return at + i < text.size() ? uint8_t(text[at + i]) : uint8_t(0); };
  const uint8_t lead = byte(0);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return 0;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 82 AC starts
  // as 0x02, becomes 0x82 and ends as 0x20AC.
  uint32_t code = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  // The smallest code that needs each length, indexed by length. C0 80 decodes to 0, below 0x80,
  // and is refused as overlong.
  constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// C1 controls, U+0080 ... U+009F, as UTF-8.
bool isControlCharacter(const std::string& text, std::size_t at, std::size_t length) {
  // The length must come from utf8Length: 2 guarantees that the second byte exists.
  return length == 2 && uint8_t(text[at]) == 0xC2 && uint8_t(text[at + 1]) < 0xA0;
}

bool isLetterOrDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isSeparator(uint8_t c) { return c == '\\' || c == '/' || c == ':'; }

// A byte of no whole character folds into 32 ... 127 where it can; the rest of the fold's range,
// 128 ... 159, would leave a name that is no UTF-8.
char foldedByte(uint8_t c) {
  // 0xC1 gives 0x41 + 32 = 0x61, an "a"; 0xE9 gives 137, past 127, and 0x8E gives a full stop, so
  // both become "_".
  const auto folded = uint8_t((c & 127) + 32);
  return folded == '.' || folded >= 128 || isSeparator(folded) ? '_' : char(folded);
}

}  // namespace

std::string entityEscaped(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = uint8_t(text[at]);
    if (c >= 128) {
      const std::size_t length = utf8Length(text, at);
      if (length == 0 || isControlCharacter(text, at, length)) {
        out += kReplacement;
        at += length == 0 ? 1 : length;
      } else {
        out.append(text, at, length);
        at += length;
      }
      continue;
    }
    ++at;
    // Quotes matter because the result is also used inside quoted attributes.
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c < 32 || c == 127) {
      out += kReplacement;
    } else if (c >= 123) {
      // Only 123 to 126 get here, as 127 was taken above; "&#123;" and its final zero need 7
      // bytes.
      char code[8];
      std::snprintf(code, sizeof code, "&#%03u;", unsigned(c));
      out += code;
    } else {
      out += char(c);
    }
  }
  return out;
}

// Slashes and full stops are escaped too, "a.b" giving "a%2eb", so pass one part of a path, not a
// whole path.
std::string urlEscaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = uint8_t(ch);
    if (isLetterOrDigit(c)) {
      out += ch;
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02x", unsigned(c));
      out += code;
    }
  }
  return out;
}

std::string cleanedFileName(const std::string& name) {
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    const auto c = uint8_t(name[at]);
    if (c >= 128) {
      const std::size_t length = utf8Length(name, at);
      if (length == 0) {
        out += foldedByte(c);
        ++at;
      } else {
        if (isControlCharacter(name, at, length))
          out += '_';
        else
          out.append(name, at, length);
        at += length;
      }
      continue;
    }
    ++at;
    out += c < 32 ? ' ' : isSeparator(c) ? '_' : char(c);
  }
  return out;
}

std::string pictureFileName(const std::string& name) {
  std::string cleaned = cleanedFileName(name);
  // These would name the folder itself, its parent or nothing, not a file inside it.
  if (cleaned.empty() || cleaned == "." || cleaned == "..") return kSubstitutePictureName;
  return cleaned;
}

// The folder part goes first, so a full stop in a folder's name cuts nothing. "x.y/a.tar.gz" gives
// "a.tar", and ".hidden" gives an empty stem.
std::string stemOfName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.erase(dot);
  return stem;
}

}  // namespace corvantix

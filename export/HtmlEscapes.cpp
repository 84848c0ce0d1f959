#include "export/HtmlEscapes.h"

#include <cstdint>
#include <cstdio>

namespace corvantix {

namespace {

// ISO-8859-1 160 ... 255 in the order of the HTML 4.01 entity list.
constexpr const char* kLatin1Entities[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
static_assert(sizeof kLatin1Entities / sizeof kLatin1Entities[0] == 96);

bool isLetterOrDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string entityEscaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = uint8_t(ch);
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c >= 160) {
      out += '&';
      out += kLatin1Entities[c - 160];
      out += ';';
    } else if (c >= 123) {
      char code[8];
      std::snprintf(code, sizeof code, "&#%03u;", unsigned(c));
      out += code;
    } else {
      out += ch;
    }
  }
  return out;
}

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
  std::string out = name;
  for (char& ch : out) {
    auto c = uint8_t(ch);
    if (c < 32) {
      c = ' ';
    } else if (c >= 128) {
      c = uint8_t((c & 127) + 32);
      if (c == '.') c = '_';
    }
    if (c == '\\' || c == '/' || c == ':') c = '_';
    ch = char(c);
  }
  return out;
}

std::string pictureFileName(const std::string& name) {
  std::string cleaned = cleanedFileName(name);
  if (cleaned.empty() || cleaned == "." || cleaned == "..") return kSubstitutePictureName;
  return cleaned;
}

std::string stemOfName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  std::string stem = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.erase(dot);
  return stem;
}

}  // namespace corvantix

// The metadata blocks written into pictures: the keyword list, IPTC and Exif.
#pragma once

#include <cstdint>
#include <vector>

namespace corvantix {

constexpr int kMaxKeywords = 19;
constexpr int kKeywordCapacity = 50;  // 49 characters and a terminator

struct KeywordList {
  int32_t count;
  char entries[kMaxKeywords][kKeywordCapacity];
};

// Adds a keyword unless the list is full, the keyword is empty or too long, or an entry
// already begins with it (ignoring the case of A to Z).
void addKeyword(KeywordList& list, const char* keyword);

struct CalendarDate {
  int year, month, day;
};

CalendarDate currentUtcDate();

// The IPTC data sets (record version, source, date, caption, keywords), padded to an even
// length: the data of a PSD image resource.
std::vector<uint8_t> iptcDataSets(const KeywordList& keywords, CalendarDate date);

// The APP13 payload: "Photoshop 3.0", then the data sets as image resource 0x0404.
std::vector<uint8_t> iptcJpegBlock(const KeywordList& keywords, CalendarDate date);

// A TIFF structure with one entry, the software tag "Corvantix" (36 bytes).
std::vector<uint8_t> exifTiffBlock();

// The APP1 payload: "Exif" and two zero bytes before the TIFF structure (42 bytes).
std::vector<uint8_t> exifJpegBlock();

}  // namespace corvantix

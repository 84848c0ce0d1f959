/*
 * Builds the IPTC and Exif byte blocks for pictures in memory, through a big-endian writer. The
 * caller fills a keyword list with addKeyword and hands it with a date to iptcDataSets, whose
 * result iptcJpegBlock wraps as a Photoshop image resource. The Exif side takes no input:
 * exifJpegBlock puts its prefix before the fixed block from exifTiffBlock.
 */
#include "settings/PictureMetadata.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "settings/BigEndian.h"
#include "settings/MakerInfo.h"
#include "settings/TextHelpers.h"

namespace corvantix {

namespace {

constexpr uint8_t kIptcTag = 28;
constexpr uint8_t kApplicationRecord = 2;

enum IptcDataSet : uint8_t {
  kRecordVersion = 0,
  kKeyword = 25,
  kDateCreated = 55,
  kSource = 115,
  kCaption = 120,
};

// Writes a five-byte header (tag, record, number, 16-bit size) and then the data. Longer data is
// cut to 65535 bytes so that the size field always matches what follows it.
void putDataSet(BigEndianWriter& out, uint8_t number, const void* data, std::size_t size) {
  if (size > 0xFFFF) size = 0xFFFF;
  putUint8(out, kIptcTag);
  putUint8(out, kApplicationRecord);
  putUint8(out, number);
  putUint16(out, uint16_t(size));
  putBytes(out, data, size);
}

void putTextDataSet(BigEndianWriter& out, uint8_t number, const char* text) {
  putDataSet(out, number, text, std::strlen(text));
}

}  // namespace

// The test works one way only: with "Sunset" in the list "sun" is dropped, but with "Sun" in the
// list "Sunset" is still added. The length check leaves room for the terminator that memcpy copies
// along.
void addKeyword(KeywordList& list, const char* keyword) {
  std::size_t length = std::strlen(keyword);
  if (list.count >= kMaxKeywords || length == 0 || length >= kKeywordCapacity) return;
  for (int i = 0; i < list.count; ++i)
    if (startsWithFolded(list.entries[i], keyword)) return;
  std::memcpy(list.entries[list.count], keyword, length + 1);
  ++list.count;
}

CalendarDate currentUtcDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

std::vector<uint8_t> iptcDataSets(const KeywordList& keywords, CalendarDate date) {
  BigEndianWriter out;
  const uint8_t recordVersion[2] = {0, 2};
  putDataSet(out, kRecordVersion, recordVersion, sizeof recordVersion);
  putTextDataSet(out, kSource, kMakerWebsite);
  char day[32];
  // Year, month and day are zero-padded to eight digits: 7 March 2024 gives "20240307".
  std::snprintf(day, sizeof day, "%04d%02d%02d", date.year, date.month, date.day);
  putTextDataSet(out, kDateCreated, day);
  putTextDataSet(out, kCaption, "Made with Corvantix");
  putTextDataSet(out, kKeyword, kProductName);
  // The list's count is not relied on alone: kMaxKeywords bounds the loop, and strnlen stays
  // inside an entry that has no terminator.
  for (int i = 0; i < keywords.count && i < kMaxKeywords; ++i)
    if (keywords.entries[i][0] != '\0')
      putDataSet(out, kKeyword, keywords.entries[i], strnlen(keywords.entries[i], kKeywordCapacity));
  if (out.bytes.size() % 2 != 0) putUint8(out, 0);
  return out.bytes;
}

std::vector<uint8_t> iptcJpegBlock(const KeywordList& keywords, CalendarDate date) {
  std::vector<uint8_t> data = iptcDataSets(keywords, date);
  BigEndianWriter out;
  putBytes(out, "Photoshop 3.0", 14);  // with its terminator
  putBytes(out, "8BIM", 4);
  putUint16(out, 0x0404);
  putUint16(out, 0);  // empty name
  // The size includes the pad byte from iptcDataSets, so the resource needs no further padding
  // here.
  putUint32(out, uint32_t(data.size()));
  putBytes(out, data.data(), data.size());
  return out.bytes;
}

std::vector<uint8_t> exifTiffBlock() {
  constexpr uint16_t kSoftwareTag = 0x0131, kAsciiType = 2;
  // The text follows an 8-byte header, a 2-byte entry count, one 12-byte entry and the 4-byte
  // next-directory offset: 8 + 2 + 12 + 4 = 26. Another entry would move it by 12.
  constexpr uint32_t kFirstDirectory = 8, kSoftwareOffset = 26;
  const char software[] = "Corvantix";
  BigEndianWriter out;
  putBytes(out, "MM", 2);
  putUint16(out, 42);
  putUint32(out, kFirstDirectory);
  putUint16(out, 1);  // entries
  putUint16(out, kSoftwareTag);
  putUint16(out, kAsciiType);
  putUint32(out, sizeof software);
  putUint32(out, kSoftwareOffset);
  putUint32(out, 0);  // no next directory
  putBytes(out, software, sizeof software);
  return out.bytes;
}

std::vector<uint8_t> exifJpegBlock() {
  BigEndianWriter out;
  putBytes(out, "Exif\0\0", 6);
  std::vector<uint8_t> tiff = exifTiffBlock();
  putBytes(out, tiff.data(), tiff.size());
  return out.bytes;
}

}  // namespace corvantix

// The catalog page writer: a page of framed pictures in rows of cells, each row followed by a
// spacer row. Lines end with CR LF; text is UTF-8, as names on Linux are.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/Files.h"

namespace corvantix {

enum CatalogKind : int32_t {
  kPresetsCatalog = 0,
  kImagesCatalog = 1,
  kOutputModesCatalog = 2,
  kMemoryDotsCatalog = 3,
};

constexpr const char* kImagesFolderName = "web_images";

struct CatalogPage {
  FileHandle file;  // on a temporary file beside the page until it is finished
  std::string path, temporaryPath;
  std::string failure;       // the first file that could not be written, and why
  std::string imagesFolder;  // the page's folder, "web_images" and "/"
  CatalogKind kind;
  int32_t columns;                                       // cells per row
  int32_t column, row;                                   // 1-based: the next cell's column, completed rows + 1
  int32_t cells = 0;                                     // written so far
  std::string text;                                      // written at the end of each cell and of the page
  std::unordered_set<std::string> pictureNames;          // in the images folder, case folded
  std::unordered_map<std::string, int32_t> nextNumbers;  // per taken name: the next "-N" to try
};

// Creates the images folder with the frame pictures, opens the page and writes its head.
// sourceFolder ends with "/" (empty for the memory-dots page). False, with the failure, when
// the images folder is not the user's, a frame picture cannot be written or the page cannot
// be opened; nothing more is written then.
bool startCatalogPage(CatalogPage& page, const char* pagePath, CatalogKind kind, int32_t columns,
                      const std::string& sourceFolder);

// A framed picture of width × height; the caption is the stem of the name as it is. Returns
// the picture's file name in the images folder: the stem of the cleaned name followed by the
// extension, with "-2", "-3" ... after the stem where an earlier picture of the page has that
// name already (names that clean alike, or differ only in case).
std::string putCatalogCell(CatalogPage& page, const std::string& name, const char* extension, int32_t width,
                           int32_t height);

// Fills the last row with empty cells, ends the table and the page and puts the page in
// place of any file or link at its path. False, with the failure, when any file of the page
// could not be written: the page is then not written at all.
bool finishCatalogPage(CatalogPage& page);

// Keeps the first failure of the page's files; an empty one changes nothing.
void noteCatalogFailure(CatalogPage& page, const std::string& failure);

}  // namespace corvantix

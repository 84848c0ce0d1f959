// The catalog page writer: a page of framed pictures in rows of cells, each row followed by a
// spacer row. Lines end with CR LF; text is single bytes (ISO-8859-1).
#pragma once

#include <cstdint>
#include <string>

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
  FileHandle file;
  std::string imagesFolder;  // the page's folder, "web_images" and "/"
  CatalogKind kind;
  int32_t columns;      // cells per row
  int32_t column, row;  // 1-based: the next cell's column, completed rows + 1
  std::string text;     // written at the end of each cell and of the page
};

// Creates the images folder with the frame pictures, opens the page and writes its head.
// sourceFolder ends with "/" (empty for the memory-dots page). False when the page cannot be
// opened; nothing more is written then.
bool startCatalogPage(CatalogPage& page, const char* pagePath, CatalogKind kind, int32_t columns,
                      const std::string& sourceFolder);

// A framed picture of width × height: the picture's file is the stem of the cleaned name
// followed by the extension; the caption is the stem of the name as it is.
void putCatalogCell(CatalogPage& page, const std::string& name, const char* extension, int32_t width, int32_t height);

// Fills the last row with empty cells, ends the table and the page, cuts the file there and
// closes it.
void finishCatalogPage(CatalogPage& page);

}  // namespace corvantix

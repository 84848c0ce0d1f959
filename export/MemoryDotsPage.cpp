/*
 * Walks the dots in order, adds a catalog cell for each filled one and hands the opened picture
 * file to the caller's paint function. The page must be started before the first cell and finished
 * after the last.
 */
#include "export/MemoryDotsPage.h"

#include <algorithm>
#include <cstdio>

#include "export/CatalogPage.h"

namespace corvantix {

namespace {

constexpr int32_t kDotColumns = 4;
constexpr int32_t kDotPictureSide = 300;

}  // namespace

PictureSize dotPictureSize(int32_t filterWidth, int32_t filterHeight) {
  // The floor of 1 keeps the division below defined when both sides are zero or negative.
  const int64_t longer = std::max({filterWidth, filterHeight, 1});
  const auto scaled = [longer](int32_t side) {
    // The product is 64-bit so that large sides cannot overflow. 600 × 200 gives 300 × 100; 3000 ×
    // 2 would give a height of 0, raised to 1.
    return int32_t(std::max<int64_t>(int64_t(kDotPictureSide) * std::max(side, 0) / longer, 1));
  };
  return PictureSize{scaled(filterWidth), scaled(filterHeight)};
}

bool writeMemoryDotsPageWith(const char* pagePath, const bool (&filled)[kMemoryDotCount], const DotPictures& pictures) {
  CatalogPage page;
  if (!startCatalogPage(page, pagePath, kMemoryDotsCatalog, kDotColumns, "")) return false;
  for (int32_t dot = 0; dot < kMemoryDotCount; ++dot) {
    if (!filled[dot]) continue;
    char name[32];
    std::snprintf(name, sizeof name, "dot %d.jpg", int(dot + 1));
    // The cell comes first because it decides the file name the picture is stored under.
    const std::string file = putCatalogCell(page, name, ".jpg", pictures.size.width, pictures.size.height);
    FileHandle picture;
    if (openFileForWriting((page.imagesFolder + file).c_str(), LinkPolicy::refuse, picture))
      pictures.paint(dot, picture, pictures.context);
  }
  return finishCatalogPage(page);
}

}  // namespace corvantix

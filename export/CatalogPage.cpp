/*
 * Builds an HTML table of framed pictures and puts it in place only when everything has been
 * written. startCatalogPage must succeed first, then putCatalogCell runs once per picture, then
 * finishCatalogPage. Markup gathers in page.text and is flushed to a temporary file beside the
 * target, which finally replaces the target. The first failure stays in the page: later text is
 * then dropped, and finishing removes the temporary file. A cell is only markup, so the caller
 * stores the picture itself under the name it gets back.
 */
#include "export/CatalogPage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/FramePictures.h"
#include "export/HtmlEscapes.h"
#include "settings/TextHelpers.h"

namespace corvantix {

namespace {

// Picture cells, empty cells and the spacer cells of endRow all start with this, so their columns
// line up.
constexpr const char* kCellStart = "<td align=\"center\" valign=\"top\" width=\"20%\">";
constexpr unsigned kFolderMode = 0755;

struct CatalogWords {
  const char* title;   // after the product name in the title
  const char* source;  // before the folder in the heading
  const char* tail;    // after it
};

// Indexed by CatalogKind, so the entries must stay in the order of the enum: kMemoryDotsCatalog,
// 3, takes the last.
constexpr CatalogWords kCatalogWords[] = {
    {" presets", " presets from ", ""},
    {" images", " images from ", ""},
    {" output modes", " images from ", " output modes "},
    {" memory dots", " images from ", " memory dots "},
};

void line(CatalogPage& page, const std::string& text) {
  page.text += text;
  page.text += "\r\n";
}

// An empty text leaves the page without a failure, so a result that is empty on success can be
// passed straight in.
void noteFailure(CatalogPage& page, const std::string& failure) {
  if (page.failure.empty()) page.failure = failure;
}

// The text is cleared even when it was not written, so a page that has failed does not go on
// growing in memory.
void flushText(CatalogPage& page) {
  if (page.failure.empty() && !writeToFile(page.file, page.text.data(), page.text.size()))
    noteFailure(page, page.path + ": " + std::strerror(errno));
  page.text.clear();
}

std::string number(int32_t value) { return std::to_string(value); }

// Changes only the bytes A to Z, so the bytes of longer UTF-8 characters stay intact.
std::string foldedCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The cleaned stem, numbered where the page has a picture of its name already. Each name
// remembers the number it reached, so names that clean alike take linear time, not quadratic.
std::string uniqueStem(CatalogPage& page, const std::string& name, const char* extension) {
  std::string cleaned = stemOfName(pictureFileName(name));
  if (page.pictureNames.insert(foldedCase(cleaned + extension)).second) return cleaned;
  // try_emplace starts at 2 only for a name not yet numbered; otherwise it returns the number
  // reached. Three names "a.psd" with ".jpg" give the stems "a", "a-2" and "a-3". If a picture
  // named "a-2" came earlier, the loop below finds it taken and goes on to "a-3".
  int32_t& number = page.nextNumbers.try_emplace(foldedCase(cleaned + extension), 2).first->second;
  std::string stem;
  do stem = cleaned + "-" + std::to_string(number++);
  while (!page.pictureNames.insert(foldedCase(stem + extension)).second);
  return stem;
}

// Every table of the page has an id of its own.
std::string tableId(int32_t cell) {
  // Room for the prefix, any int32_t and the final zero. Small numbers are padded, as in
  // "Table_07"; from 100 on the id just gets longer.
  char id[24];
  std::snprintf(id, sizeof id, "Table_%02d", int(cell));
  return id;
}

// The stem is escaped for each place: "a b" becomes "a%20b" in the address but stays "a b" in the
// alternative text. The extension enters the address unescaped, so it must be plain, like ".gif".
std::string image(const std::string& stem, const char* extension, int32_t width, int32_t height, bool withAlt) {
  std::string element = std::string("<img src=\"") + kImagesFolderName + "/" + urlEscaped(stem) + extension + "\"";
  if (withAlt) element += " alt=\"" + entityEscaped(stem + extension) + "\"";
  return element + " width=\"" + number(width) + "\" height=\"" + number(height) + "\" border=\"0\">";
}

// Closes the row of pictures and adds a complete spacer row. The next picture row is opened by
// putCatalogCell, when a cell really comes, so a page that ends on a full row gets no empty one
// after it.
void endRow(CatalogPage& page) {
  line(page, "</tr>");
  page.text += "<tr>";
  for (int32_t i = 0; i < page.columns; ++i) page.text += std::string(kCellStart) + "<p>&nbsp;</p></td>";
  page.text += "</tr>";
  ++page.row;
  page.column = 1;
}

void nextColumn(CatalogPage& page) {
  if (++page.column > page.columns) endRow(page);
}

void putEmptyCell(CatalogPage& page) {
  line(page, std::string(kCellStart) + "<p></p>");
  line(page, "<div align=\"center\">");
  line(page, "<p><font face=\"Hoefler Text,Times New Roman,Georgia,Times\"><b></b></font></p>");
  line(page, "</div>");
  line(page, "</td>");
  line(page, "");
  nextColumn(page);
}

}  // namespace

bool startCatalogPage(CatalogPage& page, const char* pagePath, CatalogKind kind, int32_t columns,
                      const std::string& sourceFolder) {
  page = CatalogPage{};
  page.imagesFolder = folderOfPath(pagePath) + kImagesFolderName + "/";
  page.kind = kind;
  page.columns = columns;
  page.path = pagePath;
  // Someone else's folder could hold links to the user's files under the pictures' names.
  if (!makeFolder(page.imagesFolder.c_str(), kFolderMode)) {
    noteFailure(page, page.path + ": cannot make " + page.imagesFolder + " (" + std::strerror(errno) + ")");
    return false;
  }
  if (!isOwnFolder(page.imagesFolder.c_str())) {
    noteFailure(page, page.imagesFolder + ": not a folder of the user's");
    return false;
  }
  noteFailure(page, writeFramePictures(page.imagesFolder));
  if (!page.failure.empty()) return false;
  // The last step that can make this function fail, so none of the failures above leaves a
  // temporary file behind.
  if (!openFileBeside(pagePath, page.file, page.temporaryPath)) {
    noteFailure(page, page.path + ": cannot write beside it (" + std::strerror(errno) + ")");
    return false;
  }
  const CatalogWords& words = kCatalogWords[kind];
  line(page, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  line(page, "");
  line(page, "<html>");
  line(page, "<head>");
  line(page, "<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\">");
  line(page, std::string("<meta name=\"generator\" content=\"Tawny Quince Corvantix\"><title>Corvantix") + words.title +
                 "</title>");
  line(page, "</head>");
  line(page, "");
  line(page, "<body bgcolor=\"#ffffff\">");
  line(page, "<p><br>");
  line(page, "");
  line(page, std::string("<font size=\"4\" face=\"Gill Sans,Verdana,Helvetica,Arial,Geneva\"><b>Corvantix") +
                 words.source + entityEscaped(folderOfPath(sourceFolder.c_str())) + words.tail + "<br>");
  page.text +=
      "</b></font></p><table width=\"100%\" border=\"0\" cellspacing=\"12\" cellpadding=\"0\" align=\"center\">";
  // A failed write does not change the return value here; it stays in page.failure and makes
  // finishCatalogPage return false.
  flushText(page);
  page.column = 1;
  page.row = 1;
  return true;
}

std::string putCatalogCell(CatalogPage& page, const std::string& name, const char* extension, int32_t width,
                           int32_t height) {
  // Reserves the name before any markup is made, since the image element and the returned file
  // name must agree.
  const std::string stem = uniqueStem(page, name, extension);
  if (page.column == 1) page.text += "<tr>";
  line(page, kCellStart);
  // The frame adds 3 pixels on the left and right, 2 above and 5 below: a picture of 88 × 88 gives
  // a table of 94 × 95.
  line(page, "<table id=\"" + tableId(++page.cells) + "\" width=\"" + number(width + 6) +
                 "\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" height=\"" + number(height + 7) + "\">");
  line(page, "<tr>");
  // The frame files have one fixed size; the width and height given here stretch them. A picture
  // 300 wide shows top.gif at 306 × 2.
  line(page, "<td colspan=\"3\">" + image("top", ".gif", width + 6, 2, false) + "</td>");
  line(page, "</tr>");
  line(page, "<tr>");
  line(page, "<td>" + image("left", ".gif", 3, height, false) + "</td>");
  line(page, "<td>" + image(stem, extension, width, height, true) + "</td>");
  line(page, "<td>" + image("right", ".gif", 3, height, false) + "</td>");
  line(page, "</tr>");
  line(page, "<tr>");
  line(page, "<td colspan=\"3\">" + image("bottom", ".gif", width + 6, 5, false) + "</td>");
  line(page, "</tr>");
  line(page, "</table>");
  line(page, "<div align=\"center\">");
  // The caption uses the name as given, not the cleaned and numbered stem, so two pictures "a.psd"
  // are both captioned "a".
  line(page, "<br><font  size=\"3\" face=\"Gill Sans,Verdana,Helvetica,Arial\">" + entityEscaped(stemOfName(name)) +
                 "</font></div></td>");
  line(page, "");
  nextColumn(page);
  flushText(page);
  return stem + extension;
}

bool finishCatalogPage(CatalogPage& page) {
  // Column 1 means that the last row is full or that there are no cells, so nothing needs filling.
  // With 5 columns and 7 cells the column is 3; three empty cells follow, and the last one raises
  // page.row, which ends the loop.
  if (page.column > 1) {
    const int32_t row = page.row;
    while (page.row == row) putEmptyCell(page);
  }
  line(page, "</table><br>");
  page.text += "</body></html>";
  flushText(page);
  if (page.failure.empty() && !truncateFileAtPosition(page.file))
    noteFailure(page, page.path + ": " + std::strerror(errno));
  // Closed even after a failure, so the handle is released. A failed close counts too, and must be
  // known before the page replaces the old one.
  if (!closeWrittenFile(page.file)) noteFailure(page, page.path + ": " + std::strerror(errno));
  if (page.failure.empty() && !replaceFile(page.temporaryPath.c_str(), page.path.c_str()))
    noteFailure(page, page.path + ": " + std::strerror(errno));
  // Also reached when replaceFile failed; the file at the page's path is left as it was.
  if (!page.failure.empty()) removeFile(page.temporaryPath.c_str());
  return page.failure.empty();
}

// Lets the code that stores the pictures report a failure: noted before finishCatalogPage, it
// keeps the page from being put in place.
void noteCatalogFailure(CatalogPage& page, const std::string& failure) {
  if (!failure.empty()) noteFailure(page, failure);
}

}  // namespace corvantix

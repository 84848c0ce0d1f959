// Draws the plug-in's pictures and writes them as PNG files:
//   draw-resource-pictures --pictures FOLDER          every bitmap, icon and cursor
//   draw-resource-pictures --mockup PREVIEW.png OUT    the dialog as it will look, for the README
// The same program on the same system writes the same bytes.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "Painting.h"
#include "Pictures.h"

namespace {

using namespace corvantix::pictures;

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::bitmap: return "bitmap";
    case Kind::icon: return "icon";
    case Kind::cursor: return "cursor";
  }
  return "";
}

bool writePictures(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  for (const PictureMaker& maker : pictureMakers()) {
    const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, kindName(maker.kind)).arg(maker.id);
    if (!savePng(maker.draw(), path)) {
      std::fprintf(stderr, "draw-resource-pictures: cannot write %s\n", qPrintable(path));
      return false;
    }
  }
  return true;
}

bool writeMockup(const QString& previewPath, const QString& outputPath) {
  const QImage preview(previewPath);
  if (preview.isNull()) {
    std::fprintf(stderr, "draw-resource-pictures: cannot read %s\n", qPrintable(previewPath));
    return false;
  }
  return savePng(drawDialogMockup(preview.convertToFormat(QImage::Format_RGB32)), outputPath);
}

int usage() {
  std::fputs("usage: draw-resource-pictures --pictures FOLDER | --mockup PREVIEW.png OUTPUT.png\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (!loadFonts()) {
    std::fputs("draw-resource-pictures: the Liberation Sans fonts are missing (fonts-liberation2)\n", stderr);
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) return writePictures(argv[2]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--mockup") == 0) return writeMockup(argv[2], argv[3]) ? 0 : 1;
  return usage();
}

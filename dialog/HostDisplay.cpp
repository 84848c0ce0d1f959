/*
 * Describes the caller's planes and the drawing context's face in the host's structures, without
 * copying pixels, and has the host's callback draw from one to the other.
 */
#include "dialog/HostDisplay.h"

#include "dialog/DialogSession.h"

namespace corvantix::dialog {

void DisplayThroughHost(DialogSession& session, ui::DeviceContext& dc, const EightBitPlanes& planes, ui::Point at) {
  PiPixelMap map{};
  map.version = 1;
  map.bounds = planes.bounds;
  map.imageMode = planes.imageMode;
  map.rowBytes = planes.rowBytes;
  // Samples of one plane lie side by side; the step between planes is planeBytes.
  map.colBytes = 1;
  map.planeBytes = planes.planeBytes;
  map.baseAddr = planes.pixels;
  const ui::FaceView face = ui::faceView(dc);
  PiFramebuffer framebuffer{face.pixels,
                            face.width,
                            face.height,
                            face.rowBytes,
                            {face.clipBounds.top, face.clipBounds.left, face.clipBounds.bottom, face.clipBounds.right}};
  // The host takes the row before the column.
  session.host.displayPixels(&map, &map.bounds, at.y, at.x, &framebuffer);
}

}  // namespace corvantix::dialog

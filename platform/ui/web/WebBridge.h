// The page as the window system: what the adapter sends to it (window, control and face
// updates, posted from the worker the plug-in runs on) and the input it answers with, taken
// from a queue shared with the page, so the modal loops can wait for it where they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvantix::ui::web {

// Whether the page handed the worker an input queue (it can only when cross-origin isolated).
bool pageAttached();

// One JSON object, as the page's dialog layer reads it.
void postToPage(const std::string& json);
// A face update: rows of width * 4 RGBA bytes.
void postFace(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* rgba, int32_t stride);
// A picture for a control (an icon button's), width * 4 bytes a row.
void postPicture(int32_t window, int32_t id, int32_t width, int32_t height, const uint8_t* rgba);

enum class InputKind : int32_t {
  none = 0,
  mouse = 1,  // value: 0 move, 1 left down, 2 left up, 3 right down, 4 right up; flags 1: Ctrl
  click = 2,  // id
  check = 3,  // id, value 0/1
  edit = 4,   // id, text
  combo = 5,  // id, value: the item
  enter = 6,
  escape = 7,
  close = 8,
  focus = 9,          // id, -1 for none
  overControl = 10,   // id, x/y on the page, value 0 move, 1 press
  leftControl = 11,   // id
  ownerPressed = 12,  // id, value 0/1
  ctrl = 13,          // value 0/1
  leftFace = 14,
  colour = 15,        // value 0xRRGGBB, or -1 when cancelled
  file = 16,          // text: the chosen file's path in this worker's file system; empty when cancelled
  fileSelected = 17,  // text: the path of the file the open picker now shows
  moved = 18,         // x, y: the frame's new top-left on the page, dragged by its caption
};

struct Input {
  InputKind kind = InputKind::none;
  int32_t window = 0, id = 0, x = 0, y = 0, value = 0, flags = 0;
  std::string text;
};

// Waits up to timeoutMs (-1: until some comes) for the next input; kind none when none came.
Input takeInput(double timeoutMs);

// Hands the file at path to the page as a download named name, and removes it here; false when
// there is no such file.
bool offerDownload(const std::string& path, const std::string& name);

// The page's size, as the screen the dialogs are placed on.
void pageSize(int32_t& width, int32_t& height);

// "Arial" at 11 pixels, through the worker's own canvas.
void measureText(const std::string& text, int32_t& width, int32_t& height);
// Coverage, one byte per pixel; the text starts `overhang` pixels in.
std::vector<uint8_t> rasterizeText(const std::string& text, int32_t overhang, int32_t& width, int32_t& height);

}  // namespace corvantix::ui::web

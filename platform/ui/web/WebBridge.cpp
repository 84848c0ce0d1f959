/*
 * Carries the traffic between the plug-in's worker and the page. Outgoing updates are posted as
 * messages with a single ui field, either parsed from JSON or holding pixels whose buffer is
 * handed over. Incoming inputs are read in batches from shared memory, and takeInput gives them
 * out one at a time as Input records. Text is measured and drawn on the worker's own offscreen
 * canvases, with the same font string in both, so the sizes fit the pixels.
 */
#include "platform/ui/web/WebBridge.h"

#include <emscripten/emscripten.h>

#include <cstdio>

namespace corvantix::ui::web {

namespace {

// The bodies are JavaScript.
// clang-format off
// The page keeps self.corvantixInput = {control: Int32Array, data: Uint8Array} over one
// SharedArrayBuffer: control[0] is 1 while data holds a JSON array of inputs control[1] bytes long.
EM_JS(int, inputQueueThere, (), { return self.corvantixInput ? 1 : 0; });

EM_JS(void, postJson, (const char* json), { self.postMessage({ui : JSON.parse(UTF8ToString(json))}); });

// The rows are packed tightly into a fresh array, since stride may span a whole face while the
// update covers part of it. The copy is also what makes the transfer possible: WebAssembly memory
// itself can't be transferred.
EM_JS(void, postPixels,
      (int window, int kind, int id, int x, int y, int width, int height, const uint8_t* rgba, int stride), {
        const pixels = new Uint8ClampedArray(width * height * 4);
        const memory = new Uint8Array(wasmMemory.buffer);
        for (let row = 0; row < height; ++row)
          pixels.set(memory.subarray(rgba + row * stride, rgba + row * stride + width * 4), row * width * 4);
        self.postMessage({ui : {type : kind ? "picture" : "face", window, id, x, y, width, height, pixels}},
                         [pixels.buffer]);
      });

// Fills out[0..6] and text; returns 1 for an input, 0 for none within the time.
EM_JS(int, nextInput, (int32_t * out, char* text, int capacity, double timeoutMs), {
  const queue = self.corvantixInput;
  if (!queue) return 0;
  queue.pending = queue.pending || [];
  if (!queue.pending.length) {
    // Sleeps while control[0] is still 0; if a batch lands between the load and the wait, the wait
    // returns at once. A negative timeout waits without end.
    if (Atomics.load(queue.control, 0) === 0) Atomics.wait(queue.control, 0, 0, timeoutMs < 0 ? Infinity : timeoutMs);
    if (Atomics.load(queue.control, 0) === 1) {
      const length = Atomics.load(queue.control, 1);
      // slice copies the bytes out of the shared buffer, so the text is decoded from memory the
      // page can't change meanwhile.
      const json = new TextDecoder().decode(queue.data.slice(0, length));
      // The slot is freed after the copy, never before, or the next batch could overwrite this
      // one. Inputs beyond the first stay in pending: a batch of three serves three calls, and the
      // slot isn't read again until they are used up.
      Atomics.store(queue.control, 0, 0);
      Atomics.notify(queue.control, 0);
      queue.pending.push(... JSON.parse(json));
    }
  }
  const input = queue.pending.shift();
  if (!input) return 0;
  const fields = new Int32Array(wasmMemory.buffer, out, 7);
  fields[0] = input.kind;
  fields[1] = input.window | 0;
  fields[2] = input.id | 0;
  fields[3] = input.x | 0;
  fields[4] = input.y | 0;
  fields[5] = input.value | 0;
  fields[6] = input.flags | 0;
  let chosen = input.text || "";
  // Files the page read go into this worker's file system, those of one choice into a folder
  // of their own, which holds what was chosen last and nothing else (a catalog pages it all),
  // and the first one's path comes back.
  if (input.files && input.files.length) {
    const folder = "/home/web_user/Uploads/" + (input.choice | 0);
    FS.mkdirTree(folder);
    for (const name of FS.readdir(folder))
      if (name !== "." && name !== "..") FS.unlink(folder + "/" + name);
    // Slashes in a name become underscores, so "a/b.png" is written as "a_b.png" inside the
    // folder. The contents arrive as base64 text.
    const paths = input.files.map((file) => {
      const path = folder + "/" + file.name.split("/").join("_");
      FS.writeFile(path, Uint8Array.from(atob(file.bytes), (c) => c.charCodeAt(0)));
      return path;
    });
    chosen = paths[0];
  }
  stringToUTF8(chosen, text, capacity);
  return 1;
});

EM_JS(int, downloadFile, (const char* path, const char* name), {
  const file = UTF8ToString(path);
  let bytes;
  try {
    // A missing file makes readFile throw, which turns into 0, so a caller can keep asking until
    // the file exists.
    bytes = FS.readFile(file);
    FS.unlink(file);
  } catch (error) {
    return 0;
  }
  self.postMessage({ui : {type : "download", name : UTF8ToString(name), bytes}}, [bytes.buffer]);
  return 1;
});

EM_JS(int, pageDimension, (int which), {
  const size = self.corvantixPageSize || [ 1280, 800 ];
  return size[which];
});

// The width belongs to this text, but the height comes from the font's own box and is the same for
// each text: an ascent of 10.2 and a descent of 2.3 give 11 + 3 = 14.
EM_JS(int, textMetric, (const char* text, int which), {
  const canvas = self.corvantixTextCanvas || (self.corvantixTextCanvas = new OffscreenCanvas(8, 8));
  const context = canvas.getContext("2d");
  context.font = "11px Arial, sans-serif";
  const metrics = context.measureText(UTF8ToString(text));
  if (which === 0) return Math.round(metrics.width);
  return Math.ceil(metrics.fontBoundingBoxAscent) + Math.ceil(metrics.fontBoundingBoxDescent);
});

// The baseline sits at the rounded-up ascent, matching textMetric's height. White text on a clear
// canvas leaves the coverage in the alpha byte.
EM_JS(void, drawCoverage, (const char* text, int overhang, int width, int height, uint8_t* out), {
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext("2d");
  context.font = "11px Arial, sans-serif";
  context.fillStyle = "white";
  context.textBaseline = "alphabetic";
  const ascent = Math.ceil(context.measureText("Hg").fontBoundingBoxAscent);
  context.fillText(UTF8ToString(text), overhang, ascent);
  const rgba = context.getImageData(0, 0, width, height).data;
  const coverage = new Uint8Array(wasmMemory.buffer, out, width * height);
  for (let i = 0; i < width * height; ++i) coverage[i] = rgba[i * 4 + 3];
});

// clang-format on

}  // namespace

bool pageAttached() { return inputQueueThere() != 0; }

void postToPage(const std::string& json) { postJson(json.c_str()); }

void postFace(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* rgba,
              int32_t stride) {
  if (width > 0 && height > 0) postPixels(window, 0, 0, x, y, width, height, rgba, stride);
}

void postPicture(int32_t window, int32_t id, int32_t width, int32_t height, const uint8_t* rgba) {
  if (width > 0 && height > 0) postPixels(window, 1, id, 0, 0, width, height, rgba, width * 4);
}

Input takeInput(double timeoutMs) {
  int32_t fields[7] = {};
  char text[4096] = {};
  Input input;
  // With no input the default record goes back, its kind none.
  if (!nextInput(fields, text, sizeof text, timeoutMs)) return input;
  input.kind = InputKind(fields[0]);
  input.window = fields[1];
  input.id = fields[2];
  input.x = fields[3];
  input.y = fields[4];
  input.value = fields[5];
  input.flags = fields[6];
  input.text = text;
  return input;
}

bool offerDownload(const std::string& path, const std::string& name) {
  return downloadFile(path.c_str(), name.c_str()) != 0;
}

void pageSize(int32_t& width, int32_t& height) {
  width = pageDimension(0);
  height = pageDimension(1);
}

void measureText(const std::string& text, int32_t& width, int32_t& height) {
  width = textMetric(text.c_str(), 0);
  height = textMetric(text.c_str(), 1);
}

std::vector<uint8_t> rasterizeText(const std::string& text, int32_t overhang, int32_t& width, int32_t& height) {
  measureText(text, width, height);
  width += 2 * overhang;
  std::vector<uint8_t> coverage(std::size_t(width) * std::size_t(height));
  // An empty size is skipped, because a canvas can't return image data of zero width or height.
  if (!coverage.empty()) drawCoverage(text.c_str(), overhang, width, height, coverage.data());
  return coverage;
}

}  // namespace corvantix::ui::web

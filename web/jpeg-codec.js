// The plug-in's JPEG streams (settings files' thumbnails, the catalog's pictures), coded with the
// browser's own codecs for the thread that waits on the request's state: state[0] becomes 1
// with the answer's length in state[1] (and a decoded picture's columns and rows in state[2],
// state[3]), or 2 when the browser could not code it.

// What libjpeg in the native build refuses to decode, refused here too.
const kMaxDecodedPixels = 4096 * 4096;

async function encode({bytes, width, height, quality}) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0, o = 0; o < rgba.length; i += 3, o += 4) {
    rgba[o] = bytes[i];
    rgba[o + 1] = bytes[i + 1];
    rgba[o + 2] = bytes[i + 2];
    rgba[o + 3] = 255;
  }
  const canvas = new OffscreenCanvas(width, height);
  canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
  const blob = await canvas.convertToBlob({type: 'image/jpeg', quality: quality / 100});
  // A browser without a JPEG encoder hands back a PNG.
  if (blob.type !== 'image/jpeg') throw new Error('no JPEG encoder');
  return {stream: new Uint8Array(await blob.arrayBuffer())};
}

// The picture's size from its frame header, read before anything is decoded; null when the
// stream has none.
function frameSize(bytes) {
  for (let at = 2; at + 9 <= bytes.length;) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === 0xff) {
      ++at;
      continue;
    }
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) return {height: (bytes[at + 5] << 8) | bytes[at + 6], width: (bytes[at + 7] << 8) | bytes[at + 8]};
    at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
  }
  return null;
}

async function decode({bytes, width, height}, out) {
  const size = frameSize(bytes);
  if (!size || size.width * size.height > kMaxDecodedPixels) throw new Error('no picture, or too large');
  const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/jpeg'}),
                                         {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const columns = Math.min(bitmap.width, width), rows = Math.min(bitmap.height, height);
  const canvas = new OffscreenCanvas(columns, rows);
  const drawing = canvas.getContext('2d', {willReadFrequently: true});
  drawing.drawImage(bitmap, 0, 0);
  bitmap.close();
  const pixels = drawing.getImageData(0, 0, columns, rows).data;
  for (let y = 0; y < rows; ++y) {
    const row = out.subarray(y * width * 4, y * width * 4 + columns * 4);
    row.set(pixels.subarray(y * columns * 4, (y + 1) * columns * 4));
    for (let x = 3; x < row.length; x += 4) row[x] = 255;
  }
  return {length: out.length, columns, rows};
}

// request: {kind, bytes, width, height, quality, state, out, capacity}, state and out being
// places in memory (the module's) where the worker waits for the answer.
export async function answerCodec(request, memory) {
  const {state: at, out: into, capacity} = request;
  if (at % 4 || at < 0 || at + 16 > memory.byteLength || into < 0 || into + capacity > memory.byteLength) return;
  const state = new Int32Array(memory, at, 4);
  const out = new Uint8Array(memory, into, capacity);
  let status = 2;
  try {
    if (request.kind === 'encode') {
      const {stream} = await encode(request);
      if (stream.length <= out.length) {
        out.set(stream);
        state[1] = stream.length;
        status = 1;
      }
    } else {
      const {length, columns, rows} = await decode(request, out);
      state[1] = length;
      state[2] = columns;
      state[3] = rows;
      status = 1;
    }
  } catch {
    status = 2;
  }
  Atomics.store(state, 0, status);
  Atomics.notify(state, 0);
}

// PNG files of 8-bit RGBA pixels, written exactly (the canvas's own encoder goes through
// premultiplied alpha), deflated by the browser.
'use strict';

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A Blob of the picture as a PNG file: RGBA when `alpha` (the picture came from a file with
// alpha) or some alpha is not 255, else RGB.
export async function encodePng(rgba, width, height, alpha = false) {
  let opaque = !alpha;
  for (let i = 3; opaque && i < rgba.length; i += 4) if (rgba[i] !== 255) opaque = false;
  const channels = opaque ? 3 : 4;
  const rowBytes = 1 + width * channels;
  const raw = new Uint8Array(rowBytes * height);
  for (let y = 0, from = 0; y < height; ++y) {
    let to = y * rowBytes + 1;  // filter type 0: the row as it is
    for (let x = 0; x < width; ++x, from += 4) {
      raw[to++] = rgba[from];
      raw[to++] = rgba[from + 1];
      raw[to++] = rgba[from + 2];
      if (!opaque) raw[to++] = rgba[from + 3];
    }
  }
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, opaque ? 2 : 6, 0, 0, 0], 8);
  const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
  return new Blob([signature, chunk('IHDR', header), chunk('IDAT', await deflate(raw)), chunk('IEND', new Uint8Array())],
                  {type: 'image/png'});
}

const isPng = (bytes) => bytes.length >= 26 && [137, 80, 78, 71, 13, 10, 26, 10].every((value, i) => bytes[i] === value);

// The bit depth a PNG file declares, or 0 for other files.
export function pngBitDepth(bytes) {
  return isPng(bytes) ? bytes[24] : 0;
}

// Whether a PNG file has a tRNS chunk (before its image data, where it must be).
export function pngHasTransparency(bytes) {
  if (!isPng(bytes)) return false;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 8; at + 8 <= bytes.length; at += 12 + view.getUint32(at)) {
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (type === 'tRNS') return true;
    if (type === 'IDAT' || type === 'IEND') return false;
  }
  return false;
}

// The colour type a PNG file declares (0 grey, 4 grey + alpha, 2 RGB, 6 RGBA, 3 indexed), or -1
// for other files.
export function pngColourType(bytes) {
  return isPng(bytes) ? bytes[25] : -1;
}

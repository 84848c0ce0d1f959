// 16-bit RGB and RGBA PNG files, read and written by fast-png (from npm, copied into lib/ by
// scripts/web-build), so that every bit of a sample survives: the canvas gives and takes 8 bits.
import {decode, encode} from 'fast-png';

// {width, height, rgba: Uint16Array, alpha}, or null for a picture this does not keep exactly
// (grey, or indexed), which the page takes as the browser draws it. A transparent colour (tRNS)
// becomes alpha, as libpng makes it for the command line, which then writes RGBA; libpng ignores
// a colour key of another length.
export function decodeDeepPng(bytes) {
  const png = decode(bytes);
  if (png.depth !== 16 || (png.channels !== 3 && png.channels !== 4)) return null;
  const count = png.width * png.height;
  const rgba = new Uint16Array(count * 4);
  const key = png.channels === 3 && png.transparency?.length === 3 ? png.transparency : null;
  if (png.channels === 4) {
    rgba.set(png.data);
  } else {
    for (let i = 0, o = 0; o < rgba.length; i += 3, o += 4) {
      rgba[o] = png.data[i];
      rgba[o + 1] = png.data[i + 1];
      rgba[o + 2] = png.data[i + 2];
      rgba[o + 3] = key && key[0] === rgba[o] && key[1] === rgba[o + 1] && key[2] === rgba[o + 2] ? 0 : 65535;
    }
  }
  return {width: png.width, height: png.height, rgba, alpha: png.channels === 4 || key !== null};
}

// A 16-bit PNG file, RGB when the picture it came from had no alpha.
export function encodeDeepPng(rgba, width, height, alpha) {
  let data = rgba;
  if (!alpha) {
    data = new Uint16Array(width * height * 3);
    for (let i = 0, o = 0; o < data.length; i += 4, o += 3) {
      data[o] = rgba[i];
      data[o + 1] = rgba[i + 1];
      data[o + 2] = rgba[i + 2];
    }
  }
  return new Blob([encode({width, height, data, depth: 16, channels: alpha ? 4 : 3})], {type: 'image/png'});
}

// What a canvas shows of it: each sample to the nearest of 8 bits.
export function eightBitView(rgba) {
  const view = new Uint8ClampedArray(rgba.length);
  for (let i = 0; i < rgba.length; ++i) view[i] = rgba[i] / 257;  // the clamped array rounds
  return view;
}

// Grey and grey + alpha PNG files, read and written with their own samples by fast-png (from npm,
// copied into lib/ by scripts/web-build): the filter works on them as grey pictures and they come
// back grey, as the command line keeps them. They are read as libpng reads them for the command
// line: samples under 8 bits widened to 8, a transparent grey made alpha.
import {decode, encode} from 'fast-png';

// Samples under 8 bits, packed from a byte's top bit, each row starting a byte.
function unpacked(packed, width, height, depth) {
  const rowBytes = Math.ceil(width * depth / 8), top = (1 << depth) - 1;
  const samples = new Uint8Array(width * height);
  for (let y = 0, i = 0; y < height; ++y)
    for (let bit = 0; bit < width * depth; bit += depth, ++i)
      samples[i] = (packed[y * rowBytes + (bit >> 3)] >> (8 - depth - (bit & 7))) & top;
  return samples;
}

// {width, height, samples, depth, channels}: 1 (grey) or 2 (grey, alpha) samples a pixel of 8 or 16
// bits, in a Uint8Array or a Uint16Array; or null for a picture that is not grey, or one this
// does not read (interlaced under 8 bits), which the page takes as the browser draws it.
export function decodeGreyPng(bytes) {
  const png = decode(bytes);
  if ((png.channels !== 1 && png.channels !== 2) || png.palette) return null;
  const {width, height} = png;
  const interlaced = bytes[28] !== 0;
  if (png.depth < 8 && interlaced) return null;  // fast-png unpacks these wrongly
  const raw = png.depth < 8 ? unpacked(png.data, width, height, png.depth) : png.data;
  const depth = png.depth === 16 ? 16 : 8;
  // 1 bit onto 0 or 255, 2 bits times 85, 4 bits times 17: the bits repeated, as libpng widens.
  const scale = png.depth < 8 ? 255 / ((1 << png.depth) - 1) : 1;
  const key = png.channels === 1 && png.transparency ? png.transparency[0] : -1;
  if (scale === 1 && key < 0) return {width, height, samples: raw, depth, channels: png.channels};
  const channels = key < 0 ? 1 : 2, opaque = depth === 16 ? 65535 : 255;
  const samples = new (depth === 16 ? Uint16Array : Uint8Array)(width * height * channels);
  for (let i = 0; i < raw.length; ++i) {
    samples[i * channels] = raw[i] * scale;
    if (channels === 2) samples[i * 2 + 1] = raw[i] === key ? 0 : opaque;
  }
  return {width, height, samples, depth, channels};
}

export function encodeGreyPng({samples, width, height, depth, channels}) {
  return new Blob([encode({width, height, data: samples, depth, channels})], {type: 'image/png'});
}

// What a canvas shows of it: RGBA, each sample to the nearest of 8 bits.
export function greyView({samples, depth, channels}) {
  const scale = depth === 16 ? 257 : 1;
  const view = new Uint8ClampedArray(samples.length / channels * 4);
  for (let i = 0, o = 0; i < samples.length; i += channels, o += 4) {
    view[o] = view[o + 1] = view[o + 2] = samples[i] / scale;  // the clamped array rounds
    view[o + 3] = channels === 2 ? samples[i + 1] / scale : 255;
  }
  return view;
}

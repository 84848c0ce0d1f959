// Grey and grey + alpha PNG files of 8 and 16 bits, read and written with their own samples by
// fast-png (from npm, copied into lib/ by scripts/web-build): the filter works on them as grey
// pictures and they come back grey, as the command line keeps them.
import {decode, encode} from 'fast-png';

// {width, height, samples, depth, channels}: 1 (grey) or 2 (grey, alpha) samples a pixel, in a
// Uint8Array or a Uint16Array by depth; or null for a grey picture this does not keep exactly
// (under 8 bits, or with a transparent grey), which the page takes as the browser draws it.
export function decodeGreyPng(bytes) {
  const png = decode(bytes);
  if ((png.channels !== 1 && png.channels !== 2) || png.palette || png.transparency) return null;
  if (png.depth !== 8 && png.depth !== 16) return null;
  return {width: png.width, height: png.height, samples: png.data, depth: png.depth, channels: png.channels};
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

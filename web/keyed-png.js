// Indexed PNG files and 8-bit RGB ones with a transparent colour, read by fast-png (from npm,
// copied into lib/ by scripts/web-build) as libpng reads them for the command line: the palette
// made RGB, and a tRNS chunk (a transparent colour, or an alpha for each palette entry) made
// alpha. The canvas would take them through premultiplied alpha and lose the colour under a
// transparent pixel.
import {convertIndexedToRgb, decode} from 'fast-png';

// {width, height, rgba: Uint8Array, alpha}: alpha where the file has a tRNS chunk, as the command
// line then writes RGBA; or null for another picture, or one this does not read (interlaced
// under 8 bits), which the page takes otherwise.
export function decodeKeyedPng(bytes) {
  const png = decode(bytes);
  const {width, height} = png, count = width * height;
  const rgba = new Uint8Array(count * 4);
  if (png.palette) {
    if (png.depth < 8 && bytes[28] !== 0) return null;  // fast-png unpacks these wrongly
    const alpha = png.palette.some((entry) => entry.length === 4);
    const colours = convertIndexedToRgb(png), channels = colours.length / count;
    for (let i = 0, o = 0; o < rgba.length; i += channels, o += 4) {
      rgba.set(colours.subarray(i, i + 3), o);
      rgba[o + 3] = channels === 4 ? colours[i + 3] : 255;
    }
    return {width, height, rgba, alpha};
  }
  // libpng ignores a colour key of another length, and compares only its low byte at 8 bits.
  if (png.depth !== 8 || png.channels !== 3 || png.transparency?.length !== 3) return null;
  const [red, green, blue] = Array.from(png.transparency, (sample) => sample & 0xff);
  for (let i = 0, o = 0; o < rgba.length; i += 3, o += 4) {
    rgba[o] = png.data[i];
    rgba[o + 1] = png.data[i + 1];
    rgba[o + 2] = png.data[i + 2];
    rgba[o + 3] = png.data[i] === red && png.data[i + 1] === green && png.data[i + 2] === blue ? 0 : 255;
  }
  return {width, height, rgba, alpha: true};
}

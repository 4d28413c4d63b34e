// SPDX-License-Identifier: MIT
// Reads the PNG screenshots Chromium takes (8 bits a channel, RGB or RGBA) and the icons the art
// maker draws (palettes of 4 or 8 bits a pixel, with transparency), not interlaced, as
// {width, height, rgba}: four bytes a pixel, row by row from the top left.
'use strict';
const zlib = require('zlib');

function decode(png) {
  if (png.toString('latin1', 1, 4) !== 'PNG') throw new Error('not a PNG picture');
  let at = 8, width = 0, height = 0, channels = 0, depth = 8, palette = null, alpha = null;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      const colour = body[9], interlace = body[12];
      channels = colour === 6 ? 4 : colour === 2 ? 3 : colour === 3 ? 1 : 0;
      if (!(depth === 8 || (colour === 3 && depth === 4)) || !channels || interlace) {
        throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      alpha = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * channels * depth / 8);
  const step = Math.max(1, channels * depth / 8);  // the bytes back to the pixel before
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? out[i - step] : 0, b = up[i];
      const c = i >= step ? up[i - step] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  if (channels === 4) return {width, height, rgba: rows};
  if (channels === 1) {
    const rgba = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const byte = rows[y * stride + Math.floor(x * depth / 8)];
        const index = depth === 8 ? byte : (x & 1 ? byte & 15 : byte >> 4);
        const o = 4 * (y * width + x);
        palette.copy(rgba, o, 3 * index, 3 * index + 3);
        rgba[o + 3] = alpha && index < alpha.length ? alpha[index] : 255;
      }
    }
    return {width, height, rgba};
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i) rows.copy(rgba, 4 * i, 3 * i, 3 * i + 3);
  return {width, height, rgba};
}

module.exports = {decode};

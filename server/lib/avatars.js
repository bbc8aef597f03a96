// Profile pictures drawn by the server, so clients load them without reaching the internet.
import { encodePng } from './png.js';

const PALETTE = [
  [0x3b, 0x82, 0xf6], [0xef, 0x44, 0x44], [0x22, 0xc5, 0x5e], [0xea, 0xb3, 0x08],
  [0x8b, 0x5c, 0xf6], [0xec, 0x48, 0x99], [0x14, 0xb8, 0xa6], [0xf9, 0x73, 0x16],
];
const SIZE = 128;

// Coverage of a pixel by a shape given as a signed distance (negative inside), smoothed over 1 px.
const cover = (d) => Math.min(1, Math.max(0, 0.5 - d));

function drawAvatar(index) {
  const [r, g, b] = PALETTE[index % PALETTE.length];
  const px = new Uint8Array(SIZE * SIZE * 4);
  const c = SIZE / 2;
  for (let y = 0; y < SIZE; y++) {
    for (let x = 0; x < SIZE; x++) {
      const fx = x + 0.5;
      const fy = y + 0.5;
      const disk = Math.hypot(fx - c, fy - c) - (c - 1);
      const head = Math.hypot(fx - c, fy - 50) - 21;
      // Shoulders: the top half of an ellipse centred low in the picture.
      const sx = (fx - c) / 40;
      const sy = (fy - 112) / 36;
      const shoulders = (Math.hypot(sx, sy) - 1) * 36;
      const figure = Math.max(cover(head), fy <= 112 ? cover(shoulders) : 0);
      const inDisk = cover(disk);
      const i = (y * SIZE + x) * 4;
      // White figure over the coloured disk; outside the disk the picture is transparent.
      px[i] = Math.round(r + (255 - r) * figure * 0.92);
      px[i + 1] = Math.round(g + (255 - g) * figure * 0.92);
      px[i + 2] = Math.round(b + (255 - b) * figure * 0.92);
      px[i + 3] = Math.round(255 * inDisk);
    }
  }
  return encodePng(SIZE, SIZE, px);
}

export class Avatars {
  constructor(count) {
    this.count = Math.max(1, count | 0);
    this.cache = new Map();
  }

  png(index) {
    if (!Number.isInteger(index) || index < 0 || index >= this.count) return null;
    if (!this.cache.has(index)) this.cache.set(index, drawAvatar(index));
    return this.cache.get(index);
  }

  pick() {
    return Math.floor(Math.random() * this.count);
  }
}

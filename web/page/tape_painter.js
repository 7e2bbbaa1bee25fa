// How a stretch of tape is drawn: the columns' names, then a row for each
// frame with its number, its holes across the paper, its byte in hex and
// what it means. The same code draws the picture on the screen, on a
// canvas, and the stretch saved as a file, as SVG (through SvgContext,
// which takes the few canvas calls used here) or as PNG.
import { digits, frameLabels, frameLook } from './frame_words.js';

export const kRow = 20; // CSS pixels a frame takes
export const kHeader = 20; // the columns' names, above the frames
const kHole = 14; // between channels
const kFontSize = 13;
const kFontFamily = 'ui-monospace, monospace';
const kFont = `${kFontSize}px ${kFontFamily}`;
// Channels 8 to 1 from left to right, as the bits of the byte are written,
// the feed hole between the third and the fourth.
const kStripWidth = 9 * kHole + 12;
const kFeedHole = 3.5; // the feed hole's place among the channels
// Below this width the byte's hex is left out of the rows (the line under
// the picture gives it) to leave the room to what the frame means.
const kNarrow = 440;
// A label that does not fit is drawn smaller, down to this size, before it
// is cut short.
const kSmallestFont = 10;

const kColours = {
  header: '#eee',
  headerText: '#333',
  paper: '#f3ead2',
  paperMarked: '#f6d4cf',
  // A tape's ends, blank leader and trailer, and a title in the leader:
  // quiet, and unlike the red of damage. The page's legend has the same.
  paperEnd: '#e1e6ea',
  paperTitle: '#e6e0f0',
  cursor: 'rgba(40, 90, 200, 0.25)',
  hover: 'rgba(40, 90, 200, 0.12)',
  linked: 'rgba(240, 170, 20, 0.55)',
  number: '#555',
  hole: '#222',
  unpunched: '#d8c9a3',
  pending: '#888',
  text: '#111',
  marked: '#a0180b',
  end: '#5b6770',
  title: '#5a4a7a',
};
const kPapers = {
  marked: kColours.paperMarked, end: kColours.paperEnd, title: kColours.paperTitle, plain: kColours.paper,
};
const kInks = { marked: kColours.marked, end: kColours.end, title: kColours.title, plain: kColours.text };

// Where everything goes across a picture of a given width, for a tape of
// count frames; g measures text.
export class TapeLayout {
  constructor(g, count, width) {
    g.font = kFont;
    this.width = width;
    // The frame numbers take as much room as the longest needs, and the
    // paper starts after them.
    this.numberWidth = Math.ceil(Math.max(g.measureText('frame').width,
      g.measureText(String(Math.max(count - 1, 0))).width)) + 4;
    this.stripLeft = this.numberWidth + 8;
    this.hex = width >= kNarrow;
    this.hexX = this.stripLeft + kStripWidth + 10;
    this.labelX = this.hex ? this.hexX + Math.ceil(g.measureText('00').width) + 14 : this.hexX;
    this.overflows = 0; // labels cut short for want of room
  }

  // Where a channel's holes are drawn across the strip: 8 at the left, 1
  // at the right, and the feed hole (kFeedHole) between 4 and 3.
  holeX(channel) {
    const place = channel === kFeedHole ? 5 : 8 - channel + (channel <= 3 ? 1 : 0);
    return this.stripLeft + 6 + kHole / 2 + place * kHole;
  }
}

export function paintHeader(g, layout, heading) {
  g.fillStyle = kColours.header;
  g.fillRect(0, 0, layout.width, kHeader);
  g.font = kFont;
  g.textBaseline = 'middle';
  g.fillStyle = kColours.headerText;
  g.textAlign = 'right';
  g.fillText('frame', layout.numberWidth, kHeader / 2);
  g.textAlign = 'center';
  for (let channel = 8; channel >= 1; --channel) {
    g.fillText(String(channel), layout.holeX(channel), kHeader / 2);
  }
  g.textAlign = 'left';
  if (layout.hex) g.fillText('hex', layout.hexX, kHeader / 2);
  g.fillText(heading, layout.labelX, kHeader / 2);
}

// The longest of a frame's labels that fits the room, at the usual size
// or smaller; the shortest cut short, and counted, where none does.
function fitted(g, labels, room) {
  for (let size = kFontSize; size >= kSmallestFont; --size) {
    g.font = `${size}px ${kFontFamily}`;
    const label = labels.find((each) => g.measureText(each).width <= room);
    if (label !== undefined) return { label, cut: false };
  }
  let label = labels[labels.length - 1];
  while (label.length > 1 && g.measureText(`${label}…`).width > room) label = label.slice(0, -1);
  return { label: `${label}…`, cut: true };
}

// Frame i at height y: frame is what TapeFrames.frame gives, or null while
// it is being read. lit says how it is lit: { cursor, hover, linked }.
export function paintRow(g, layout, i, y, frame, labels, lit) {
  const look = frame === null ? 'plain' : frameLook(frame, labels);
  g.fillStyle = kPapers[look];
  g.fillRect(layout.stripLeft, y, kStripWidth, kRow);
  for (const [name, colour] of [['linked', kColours.linked], ['hover', kColours.hover],
    ['cursor', kColours.cursor]]) {
    if (lit[name]) {
      g.fillStyle = colour;
      g.fillRect(0, y, layout.width, kRow);
    }
  }
  const middle = y + kRow / 2;
  g.font = kFont;
  g.textBaseline = 'middle';
  g.fillStyle = kColours.number;
  g.textAlign = 'right';
  g.fillText(String(i), layout.numberWidth, middle);
  g.textAlign = 'left';
  g.beginPath();
  g.arc(layout.holeX(kFeedHole), middle, 2, 0, 2 * Math.PI);
  g.fillStyle = kColours.hole;
  g.fill();
  for (let channel = 8; channel >= 1; --channel) {
    g.beginPath();
    g.arc(layout.holeX(channel), middle, 5, 0, 2 * Math.PI);
    if (frame !== null && (frame.byte >> (channel - 1)) & 1) {
      g.fillStyle = kColours.hole;
      g.fill();
    } else {
      g.strokeStyle = kColours.unpunched;
      g.stroke();
    }
  }
  if (frame === null) {
    g.fillStyle = kColours.pending;
    g.fillText('…', layout.hexX, middle);
    return;
  }
  if (layout.hex) {
    g.fillStyle = kColours.number;
    g.fillText(digits(frame.byte, 16, 2), layout.hexX, middle);
  }
  const { label, cut } = fitted(g, frameLabels(frame, labels), layout.width - layout.labelX - 4);
  if (cut) ++layout.overflows;
  g.fillStyle = kInks[look];
  g.fillText(label, layout.labelX, middle);
}

// The calls paintHeader and paintRow make of a canvas, made into an SVG
// document instead: rectangles, circles and text, in the order drawn.
// measure is a canvas context, which measures text as the screen does.
export class SvgContext {
  constructor(width, height, measure) {
    this.width = width;
    this.height = height;
    this.measure = measure;
    this.parts = [];
    this.path = [];
    this.fillStyle = '#000';
    this.strokeStyle = '#000';
    this.font = kFont;
    this.textAlign = 'left';
    this.textBaseline = 'alphabetic';
  }

  fillRect(x, y, w, h) {
    this.parts.push(`<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="${this.fillStyle}"/>`);
  }

  beginPath() {
    this.path = [];
  }

  arc(x, y, r) {
    this.path.push({ x, y, r });
  }

  fill() {
    for (const { x, y, r } of this.path) {
      this.parts.push(`<circle cx="${x}" cy="${y}" r="${r}" fill="${this.fillStyle}"/>`);
    }
  }

  stroke() {
    for (const { x, y, r } of this.path) {
      this.parts.push(`<circle cx="${x}" cy="${y}" r="${r}" fill="none" stroke="${this.strokeStyle}"/>`);
    }
  }

  measureText(text) {
    this.measure.font = this.font;
    return this.measure.measureText(text);
  }

  fillText(text, x, y) {
    const [, size, family] = /^([\d.]+)px (.*)$/.exec(this.font);
    const anchor = { left: 'start', center: 'middle', right: 'end' }[this.textAlign];
    const baseline = this.textBaseline === 'middle' ? ' dominant-baseline="central"' : '';
    const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    this.parts.push(`<text x="${x}" y="${y}" font-family="${family}" font-size="${size}" ` +
      `text-anchor="${anchor}"${baseline} fill="${this.fillStyle}">${escaped}</text>`);
  }

  toString() {
    return '<?xml version="1.0" encoding="UTF-8"?>\n' +
      `<svg xmlns="http://www.w3.org/2000/svg" width="${this.width}" height="${this.height}" ` +
      `viewBox="0 0 ${this.width} ${this.height}">\n` +
      `<rect width="${this.width}" height="${this.height}" fill="#fff"/>\n${this.parts.join('\n')}\n</svg>\n`;
  }
}

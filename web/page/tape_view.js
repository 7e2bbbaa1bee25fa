// The picture of a tape: a canvas that draws the frames in view, their
// holes and what each means, over a scrolling strip as tall as the tape;
// a cursor the mouse, the keys and the frame's number move; and the search
// for the next frame of some meaning.
/* global tapewise */
/* exported TapeView */
'use strict';

const kRow = 20; // CSS pixels a frame takes
const kHeader = 20; // the columns' names, above the frames
const kHole = 14; // between channels
const kFont = '13px ui-monospace, monospace';
// Channels 8 to 1 from left to right, as the bits of the byte are written,
// the feed hole between the third and the fourth.
const kStripWidth = 9 * kHole + 12;
const kFeedHole = 3.5; // the feed hole's place among the channels
// Browsers give an element at most some tens of millions of pixels; a
// taller tape scrolls in steps of more than a frame.
const kMostScrollPixels = 1 << 24;

class TapeView {
  // elements: the strip that scrolls, the canvas over it, the spacer that
  // makes the strip as tall as the tape, the summary above it, the frame
  // line under it, the frame number to go to, and where the search says
  // how it goes. onProblem takes what went wrong, in words.
  constructor(blob, labels, elements, onProblem) {
    this.frames = new TapeFrames(blob);
    this.count = blob.size;
    this.labels = labels;
    this.elements = elements;
    this.onProblem = onProblem;
    this.cursor = 0;
    this.hover = -1;
    this.strip = elements.strip;
    this.canvas = elements.canvas;
    this.searchId = 0;
    // The frame numbers take as much room as the longest needs, and the
    // paper starts after them.
    const g = this.canvas.getContext('2d');
    g.font = kFont;
    this.numberWidth = Math.ceil(Math.max(g.measureText('frame').width,
      g.measureText(String(Math.max(this.count - 1, 0))).width)) + 4;
    this.stripLeft = this.numberWidth + 8;
    this.canvas.dataset.paperLeft = String(this.stripLeft);
    elements.spacer.style.height = `${Math.min(this.count * kRow, kMostScrollPixels) + kHeader}px`;
    this.strip.scrollTop = 0;
    delete this.strip.dataset.drawn;
    elements.summary.textContent = this.count === 0
      ? 'The tape is empty.'
      : `${this.count.toLocaleString('en')} frames, the first at the top. Holes punched are dark; the small hole is the feed hole. Frames dropped or skipped are marked in red.`;
    this.draw();
    this.describe();
    if (labels === 'program') this.readProgram();
  }

  // Once the program reader has read the tape, its words are drawn.
  readProgram() {
    this.frames.readProgram().then(() => {
      this.draw();
      this.describe();
    }, (error) => this.unreadable(error));
  }

  dispose() {
    this.frames.dispose();
  }

  setLabels(labels) {
    this.labels = labels;
    if (labels === 'program') this.readProgram();
    this.draw();
    this.describe();
  }

  unreadable(error) {
    this.onProblem(`Could not read the tape to draw it: ${error.message}`);
  }

  // The frame at the top of the view, and how far above the view's top
  // it starts, in pixels.
  top() {
    const height = this.strip.clientHeight - kHeader;
    const content = this.count * kRow;
    const scroll = Math.min(content, kMostScrollPixels);
    const room = Math.max(scroll - height, 1);
    const y = content <= kMostScrollPixels
      ? this.strip.scrollTop
      : (this.strip.scrollTop / room) * Math.max(content - height, 0);
    return { first: Math.floor(y / kRow), offset: y % kRow };
  }

  draw() {
    const canvas = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const width = this.strip.clientWidth;
    const height = this.strip.clientHeight;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    }
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, width, height);
    const { first, offset } = this.top();
    const rows = Math.ceil((height - kHeader + offset) / kRow) + 1;
    const missing = new Set();
    g.font = kFont;
    g.textBaseline = 'middle';
    g.save();
    g.beginPath();
    g.rect(0, kHeader, width, height - kHeader);
    g.clip();
    for (let r = 0; r < rows; ++r) {
      const i = first + r;
      if (i >= this.count) break;
      const y = kHeader + r * kRow - offset;
      const frame = this.frames.frame(i);
      if (frame === null) missing.add(Math.floor(i / kChunkFrames));
      this.drawRow(g, i, y, frame, width);
    }
    g.restore();
    this.drawHeader(g, width);
    const programWaited = this.labels === 'program' && this.frames.program === null &&
      this.count <= kProgramFrames;
    if (missing.size === 0 && !programWaited) {
      // Every frame in view is drawn with its meaning: for whoever waits
      // for the first screen.
      this.strip.dataset.drawn = String(first);
    }
    for (const k of missing) {
      this.frames.load(k).then((ok) => { if (ok) this.draw(); }, (error) => this.unreadable(error));
    }
  }

  drawHeader(g, width) {
    g.fillStyle = '#eee';
    g.fillRect(0, 0, width, kHeader);
    g.fillStyle = '#333';
    g.textAlign = 'right';
    g.fillText('frame', this.numberWidth, kHeader / 2);
    g.textAlign = 'center';
    for (let channel = 8; channel >= 1; --channel) {
      g.fillText(String(channel), this.holeX(channel), kHeader / 2);
    }
    g.textAlign = 'left';
    const x = this.stripLeft + kStripWidth + 10;
    g.fillText('hex', x, kHeader / 2);
    const heading = { list: 'in the listing', program: 'in the program', text: 'as text' };
    g.fillText(heading[this.labels], x + 30, kHeader / 2);
  }

  // Where a channel's holes are drawn across the strip: 8 at the left, 1
  // at the right, and the feed hole (kFeedHole) between 4 and 3.
  holeX(channel) {
    const place = channel === kFeedHole ? 5 : 8 - channel + (channel <= 3 ? 1 : 0);
    return this.stripLeft + 6 + kHole / 2 + place * kHole;
  }

  drawRow(g, i, y, frame, width) {
    const marked = frame !== null && frameMarked(frame, this.labels);
    g.fillStyle = marked ? '#f6d4cf' : '#f3ead2';
    g.fillRect(this.stripLeft, y, kStripWidth, kRow);
    if (i === this.cursor || i === this.hover) {
      g.fillStyle = i === this.cursor ? 'rgba(40, 90, 200, 0.25)' : 'rgba(40, 90, 200, 0.12)';
      g.fillRect(0, y, width, kRow);
    }
    g.fillStyle = '#555';
    g.textAlign = 'right';
    g.fillText(String(i), this.numberWidth, y + kRow / 2);
    g.textAlign = 'left';
    const middle = y + kRow / 2;
    g.beginPath();
    g.arc(this.holeX(kFeedHole), middle, 2, 0, 2 * Math.PI);
    g.fillStyle = '#222';
    g.fill();
    for (let channel = 8; channel >= 1; --channel) {
      g.beginPath();
      g.arc(this.holeX(channel), middle, 5, 0, 2 * Math.PI);
      if (frame !== null && (frame.byte >> (channel - 1)) & 1) {
        g.fillStyle = '#222';
        g.fill();
      } else {
        g.strokeStyle = '#d8c9a3';
        g.stroke();
      }
    }
    const x = this.stripLeft + kStripWidth + 10;
    if (frame === null) {
      g.fillStyle = '#888';
      g.fillText('…', x, middle);
      return;
    }
    g.fillStyle = '#555';
    g.fillText(digits(frame.byte, 16, 2), x, middle);
    g.fillStyle = marked ? '#a0180b' : '#111';
    // A picture too narrow for a program word's long label gives each
    // frame the compact one.
    const compact = g.measureText('00····  the word for 177777').width > width - x - 30;
    g.fillText(frameLabel(frame, this.labels, compact), x + 30, middle);
  }

  // The frame at a height on the screen, or -1 for none.
  rowAt(clientY) {
    const box = this.strip.getBoundingClientRect();
    const { first, offset } = this.top();
    const i = first + Math.floor((clientY - box.top - this.strip.clientTop - kHeader + offset) / kRow);
    if (clientY - box.top - this.strip.clientTop < kHeader) return -1;
    return i >= 0 && i < this.count ? i : -1;
  }

  // How many frames the view shows whole, less one: a page's step.
  pageRows() {
    return Math.max(1, Math.floor(this.strip.clientHeight / kRow) - 1);
  }

  // The frame pointed at, or none (-1): the frame line says what it means
  // until the pointer leaves.
  pointAt(i) {
    this.hover = i;
    this.draw();
    this.describe();
  }

  // Brings frame i into view, scrolling as little as it takes.
  show(i) {
    const height = this.strip.clientHeight - kHeader;
    const content = this.count * kRow;
    const { first } = this.top();
    const rows = Math.floor(height / kRow);
    let wanted = first;
    if (i < first) wanted = i;
    else if (i >= first + rows) wanted = i - rows + 1;
    if (wanted !== first) {
      const y = wanted * kRow;
      this.strip.scrollTop = content <= kMostScrollPixels
        ? y
        : (y / Math.max(content - height, 1)) * (kMostScrollPixels - height);
    }
  }

  moveTo(i) {
    if (this.count === 0) return;
    this.cursor = Math.max(0, Math.min(this.count - 1, i));
    this.elements.goto.value = this.cursor;
    this.show(this.cursor);
    this.draw();
    this.describe();
  }

  // The frame line: what the frame pointed at, or else the cursor's, means.
  describe(i = this.hover >= 0 ? this.hover : this.cursor) {
    const line = this.elements.frameLine;
    if (this.count === 0) {
      line.textContent = '';
      return;
    }
    const frame = this.frames.frame(i);
    if (frame === null) {
      line.textContent = `Frame ${i}: reading…`;
      this.frames.load(Math.floor(i / kChunkFrames))
        .then((ok) => { if (ok) this.describe(); }, (error) => this.unreadable(error));
      return;
    }
    line.textContent = frameDescription(i, frame);
  }

  // Moves to the next of frames (ascending) after the cursor, from the
  // first again after the last, and says so in status.
  stepToFrames(frames, status = this.elements.stepStatus) {
    ++this.searchId;
    if (frames.length === 0 || this.count === 0) {
      status.textContent = 'None found.';
      return;
    }
    const next = frames.find((frame) => frame > this.cursor);
    status.textContent = next === undefined ? 'From the start again.' : '';
    this.moveTo(next === undefined ? frames[0] : next);
  }

  // Moves to the next frame after the cursor with one of the meanings
  // given by id ({ text: [ids] } or { listing: [ids] }), from the start
  // again after the end.
  async stepTo(meanings) {
    const id = ++this.searchId;
    const status = this.elements.stepStatus;
    const key = meanings.text !== undefined ? 'text' : 'listing';
    const ids = key === 'text' ? tapewise.textMeaningIds : tapewise.listMeaningIds;
    const wanted = new Set(meanings[key].map((meaning) => ids.indexOf(meaning)));
    const chunks = Math.ceil(this.count / kChunkFrames);
    if (chunks === 0) return;
    const from = this.cursor + 1 < this.count ? this.cursor + 1 : 0;
    for (let n = 0; n <= chunks; ++n) {
      const k = (Math.floor(from / kChunkFrames) + n) % chunks;
      if (!await this.frames.load(k) || id !== this.searchId) return;
      status.textContent = n > 1 ? `Looking, ${megabytes(k * kChunkFrames)} in…` : '';
      const values = this.frames.chunks.get(k).meanings[key];
      const start = n === 0 ? from % kChunkFrames : 0;
      for (let j = start; j < values.length; ++j) {
        if (wanted.has(values[j])) {
          const i = k * kChunkFrames + j;
          status.textContent = i < from ? 'From the start again.' : '';
          this.moveTo(i);
          return;
        }
      }
    }
    status.textContent = 'None found.';
  }
}

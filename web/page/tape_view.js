// The picture of a tape: a canvas that draws the frames in view over a
// scrolling strip as tall as the tape; a cursor the mouse, the keys and
// the frame's number move; the frames the text marks; and the search for
// the next frame of some meaning.
import { sizeInWords } from './words.js';
import { kChunkFrames, kProgramFrames, TapeFrames } from './tape_frames.js';
import { frameDescription } from './frame_words.js';
import { kHeader, kRow, paintHeader, paintRow, TapeLayout } from './tape_painter.js';

// Browsers give an element at most some tens of millions of pixels; a
// taller tape scrolls in steps of more than a frame.
const kMostScrollPixels = 1 << 24;

// Frames of blank leader left in view above a tape's first word when it
// opens there: enough to see where the leader ends.
const kOpenContext = 2;

const kHeadings = { list: 'in the listing', program: 'in the program', text: 'as text' };

export class TapeView {
  // elements: the strip that scrolls, the canvas over it, the spacer that
  // makes the strip as tall as the tape, the frame line under it, the
  // legend of the colours a text tape is drawn in, the frame number to go
  // to, and where the search says how it goes.
  // on: { problem(words), frame(i) when the frame pointed at or the
  // cursor changes, scroll() when the view moves, describe(i) more words
  // for the frame line }.
  constructor(elements, on) {
    this.elements = elements;
    this.on = on;
    this.strip = elements.strip;
    this.canvas = elements.canvas;
    this.frames = null;
    this.count = 0;
    this.labels = 'text';
    this.cursor = 0;
    this.hover = -1;
    this.linked = null; // { from, to }: frames the text marks
    this.searchId = 0;
    this.drawn = 0; // pictures drawn whole, for whoever waits on one
  }

  // Shows a tape (bytes as sources.js reads them). keep leaves the view
  // where it was, for a tape made anew from the same text.
  show(bytes, labels, { keep = false } = {}) {
    const top = keep ? this.top().first : 0;
    if (this.frames !== null) this.frames.dispose();
    this.frames = new TapeFrames(bytes);
    this.count = bytes.size;
    this.labels = labels;
    this.elements.legend.hidden = labels !== 'text';
    this.hover = -1;
    this.linked = null;
    ++this.searchId;
    this.cursor = keep ? Math.min(this.cursor, Math.max(this.count - 1, 0)) : 0;
    this.elements.goto.value = String(this.cursor);
    this.elements.goto.max = String(Math.max(this.count - 1, 0));
    this.elements.spacer.style.height = `${Math.min(this.count * kRow, kMostScrollPixels) + kHeader}px`;
    delete this.strip.dataset.drawn;
    if (keep) this.scrollToTop(top);
    else this.strip.scrollTop = 0;
    this.draw();
    this.describe();
    if (labels === 'program') this.readProgram();
  }

  dispose() {
    if (this.frames !== null) this.frames.dispose();
    this.frames = null;
    this.count = 0;
    this.elements.legend.hidden = true;
  }

  setLabels(labels) {
    this.labels = labels;
    this.elements.legend.hidden = labels !== 'text';
    if (labels === 'program') this.readProgram();
    this.draw();
    this.describe();
  }

  // Once the program reader has read the tape, its words are drawn.
  readProgram() {
    const frames = this.frames;
    frames.readProgram().then(() => {
      if (frames !== this.frames) return;
      this.draw();
      this.describe();
    }, (error) => this.unreadable(error));
  }

  unreadable(error) {
    this.on.problem(`Could not read the tape to draw it: ${error.message}`);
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

  // How many frames the view shows whole.
  rows() {
    return Math.max(1, Math.floor((this.strip.clientHeight - kHeader) / kRow));
  }

  // Scrolls so that frame i is at the top, as far as the tape goes.
  scrollToTop(i) {
    const height = this.strip.clientHeight - kHeader;
    const content = this.count * kRow;
    const y = Math.max(0, Math.min(i, this.count)) * kRow;
    this.strip.scrollTop = content <= kMostScrollPixels
      ? y
      : (y / Math.max(content - height, 1)) * (kMostScrollPixels - height);
  }

  layout(width) {
    return new TapeLayout(this.canvas.getContext('2d'), this.count, width);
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
    if (this.frames === null) return;
    const layout = this.layout(width);
    canvas.dataset.paperLeft = String(layout.stripLeft);
    const { first, offset } = this.top();
    const rows = Math.ceil((height - kHeader + offset) / kRow) + 1;
    const missing = new Set();
    g.save();
    g.beginPath();
    g.rect(0, kHeader, width, height - kHeader);
    g.clip();
    for (let r = 0; r < rows; ++r) {
      const i = first + r;
      if (i >= this.count) break;
      const frame = this.frames.frame(i);
      if (frame === null) missing.add(Math.floor(i / kChunkFrames));
      paintRow(g, layout, i, kHeader + r * kRow - offset, frame, this.labels, this.look(i));
    }
    g.restore();
    paintHeader(g, layout, kHeadings[this.labels]);
    const programWaited = this.labels === 'program' && this.frames.program === null &&
      this.count <= kProgramFrames;
    if (missing.size === 0 && !programWaited) {
      // Every frame in view is drawn with its meaning: for whoever waits
      // for the first screen, or for the picture of what was just typed.
      this.strip.dataset.drawn = String(first);
      this.strip.dataset.pictures = String(++this.drawn);
      this.strip.dataset.overflows = String(layout.overflows);
    }
    const frames = this.frames;
    for (const k of missing) {
      frames.load(k).then((ok) => { if (ok && frames === this.frames) this.draw(); },
        (error) => this.unreadable(error));
    }
  }

  look(i) {
    const linked = this.linked !== null && i >= this.linked.from && i < this.linked.to;
    return { cursor: i === this.cursor, hover: i === this.hover, linked };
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
    return Math.max(1, this.rows() - 1);
  }

  // The frame pointed at, or none (-1): the frame line says what it means
  // until the pointer leaves.
  pointAt(i) {
    if (i === this.hover) return;
    this.hover = i;
    this.draw();
    this.describe();
    this.on.frame(this.hover >= 0 ? this.hover : this.cursor);
  }

  // Marks the frames from to to (not included) as the text's; null for none.
  link(frames) {
    this.linked = frames;
    this.draw();
  }

  // Brings frame i into view, scrolling as little as it takes.
  reveal(i) {
    const { first } = this.top();
    const rows = this.rows();
    if (i < first) this.scrollToTop(i);
    else if (i >= first + rows) this.scrollToTop(i - rows + 1);
  }

  moveTo(i, { quiet = false } = {}) {
    if (this.count === 0) return;
    this.cursor = Math.max(0, Math.min(this.count - 1, i));
    this.elements.goto.value = String(this.cursor);
    this.reveal(this.cursor);
    this.draw();
    this.describe();
    if (!quiet) this.on.frame(this.cursor);
  }

  // Opens the view at frame i, the first its reading uses, with the last
  // frames before it in view; unless the view was moved from its start
  // while the tape was read.
  openAt(i) {
    if (this.count === 0 || this.cursor !== 0 || this.strip.scrollTop !== 0) return;
    this.scrollToTop(Math.max(0, i - kOpenContext));
    this.moveTo(i);
  }

  // The frame line: what the frame pointed at, or else the cursor's, means.
  describe(i = this.hover >= 0 ? this.hover : this.cursor) {
    const line = this.elements.frameLine;
    if (this.count === 0 || this.frames === null) {
      line.textContent = '';
      return;
    }
    const frame = this.frames.frame(i);
    if (frame === null) {
      line.textContent = `Frame ${i}: reading…`;
      const frames = this.frames;
      frames.load(Math.floor(i / kChunkFrames))
        .then((ok) => { if (ok && frames === this.frames) this.describe(); }, (error) => this.unreadable(error));
      return;
    }
    const more = this.on.describe ? this.on.describe(i) : '';
    line.textContent = frameDescription(i, frame) + (more ? ` ${more}` : '');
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
  // again after the end, which it says.
  async stepTo(meanings) {
    const id = ++this.searchId;
    const status = this.elements.stepStatus;
    const key = meanings.text !== undefined ? 'text' : 'listing';
    const ids = key === 'text' ? tapewise.textMeaningIds : tapewise.listMeaningIds;
    const wanted = new Set(meanings[key].map((meaning) => ids.indexOf(meaning)));
    const chunks = Math.ceil(this.count / kChunkFrames);
    if (chunks === 0) return;
    const frames = this.frames;
    const from = this.cursor + 1 < this.count ? this.cursor + 1 : 0;
    for (let n = 0; n <= chunks; ++n) {
      const k = (Math.floor(from / kChunkFrames) + n) % chunks;
      if (!await frames.load(k) || id !== this.searchId || frames !== this.frames) return;
      status.textContent = n > 1 ? `Looking, ${sizeInWords(k * kChunkFrames)} in…` : '';
      const values = frames.meanings(k)[key];
      const start = n === 0 ? from % kChunkFrames : 0;
      for (let j = start; j < values.length; ++j) {
        if (wanted.has(values[j])) {
          const i = k * kChunkFrames + j;
          // Found at or before where the search began: it went round.
          status.textContent = i <= this.cursor ? 'From the start again.' : '';
          this.moveTo(i);
          return;
        }
      }
    }
    status.textContent = 'None found.';
  }
}

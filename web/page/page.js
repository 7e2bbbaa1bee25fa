// The page: opens a file or typed text, runs the chosen job in a worker,
// shows the result and offers it for download, and draws the tape with
// what each frame means. tapewise.js does every conversion and says what
// every frame means; nothing here knows the tape's format.
/* global tapewise, tapewiseWorker */
'use strict';

const $ = (id) => document.getElementById(id);

// How much of a result the page shows as text; the download has it all.
const kShownBytes = 128 << 10;
// How much of an input the guess at its kind reads.
const kGuessBytes = 64 << 10;
// Frames the picture reads and works out at a time, and how many such
// pieces it keeps.
const kChunkFrames = 1 << 18;
const kChunksKept = 8;
// Browsers give an element at most some tens of millions of pixels; a
// taller tape scrolls in steps of more than a frame.
const kMostScrollPixels = 1 << 24;

const extensions = { encode: '.tape', decode: '.txt', list: '.list', unlist: '.tape' };
const jobNames = {
  encode: 'text to tape',
  decode: 'tape to text',
  list: 'the listing',
  unlist: 'listing to tape',
};

// ---- Problems, in words ------------------------------------------------

function showProblem(message) {
  const problem = $('problem');
  problem.textContent = message;
  problem.hidden = message === '';
}

window.addEventListener('error', (event) => showProblem(`Something went wrong: ${event.message}`));
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  showProblem(`Something went wrong: ${reason && reason.message ? reason.message : reason}`);
});

// ---- What was opened, and a guess at what it is ----------------------------

const state = {
  source: null, // { name, blob, typed }
  result: null, // { job, output: Blob, counts, source }
  worker: null,
  asked: null, // what the job in hand, or the result shown, was asked for
  downloadUrl: null,
  tape: null, // the TapeView drawn
};

const printable = (b) => b === 0x09 || b === 0x0a || b === 0x0d || (b >= 0x20 && b <= 0x7e);

// How much of the start of a file the library reads as a listing: its
// words and dots, and where it stopped if it did. A start cut short is
// read up to its last line.
function readsAsListing(head, cut) {
  const lineEnd = head.lastIndexOf(0x0a);
  const lines = cut && lineEnd >= 0 ? head.subarray(0, lineEnd + 1) : head;
  const reader = new tapewise.Unlister();
  let error = null;
  try {
    reader.write(lines);
    reader.close();
  } catch (thrown) {
    if (thrown.name !== 'ListingError') throw thrown;
    error = `line ${thrown.line}, column ${thrown.column}`;
  } finally {
    reader.dispose();
  }
  const counts = reader.counts();
  return { words: counts.words, dots: counts.dots, items: counts.words + counts.dots, error };
}

// The job a user most likely wants for what was opened, and why; the
// tape's kind is told by how much of it the decoder reads as characters.
async function guess(source) {
  const { blob, name } = source;
  if (blob.size === 0) {
    const job = /\.(tape|rim|bin)$/i.test(name) ? 'decode' : 'encode';
    return { job, why: `${name} is empty: ${jobNames[job]} makes what the program makes of nothing` };
  }
  const head = new Uint8Array(await blob.slice(0, kGuessBytes).arrayBuffer());
  const listing = readsAsListing(head, blob.size > head.length);
  // A listing edited by hand may have a typo, which reading it back
  // should find and show.
  if (listing.items > 0 && (listing.error === null || /\.list$/i.test(name))) {
    const typo = listing.error === null ? '' : ` (with a typo at ${listing.error})`;
    return {
      job: 'unlist',
      why: `it reads as a listing, ${listing.words} words and ${listing.dots} dots in its start${typo}`,
    };
  }
  if (head.every(printable)) return { job: 'encode', why: 'it is ASCII text' };
  let utf8 = false;
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(head, { stream: true });
    utf8 = [...text].every((c) => c.codePointAt(0) >= 0x20 || '\t\n\r'.includes(c));
  } catch (error) {
    utf8 = false;
  }
  if (utf8) {
    return {
      job: 'encode',
      why: 'it is text, but not all ASCII: characters FIO-DEC has no code for are dropped, as the program drops them',
    };
  }
  const counts = {};
  tapewise.decode(head, { counts });
  const framesWithHoles = counts.input_frames - counts.blank_frames;
  const read = counts.characters + counts.shift_frames;
  const share = framesWithHoles === 0 ? 0 : Math.round((100 * read) / framesWithHoles);
  // A binary tape's frames read as characters about one time in four.
  if (share >= 60) {
    return { job: 'decode', why: `a FIO-DEC tape: ${share}% of the frames with holes in its start read as characters` };
  }
  return { job: 'list', why: `a binary tape: only ${share}% of the frames with holes in its start read as FIO-DEC characters` };
}

// Opens what was chosen, saying in words why not where it cannot be read.
function open(source, options) {
  opening(source, options).catch((error) => {
    showProblem(`Could not read ${source.name}: ${error.message}`);
  });
}

async function opening(source, { keepJob = false } = {}) {
  state.source = source;
  showProblem('');
  if (keepJob) {
    $('guess').textContent = `Reading ${source.name} (${source.blob.size} bytes): ${jobNames[$('job').value]}, the job chosen.`;
  } else {
    const guessed = await guess(source);
    $('job').value = guessed.job;
    $('guess').textContent = `Opened ${source.name} (${source.blob.size} bytes). Guessed ${jobNames[guessed.job]}: ${guessed.why}. Choose another job above if that is wrong.`;
  }
  showListOptions();
  if (!source.typed) showTape(source.blob, $('job').value === 'list' ? 'list' : 'text');
  run();
}

// ---- Running a job ---------------------------------------------------------

function newWorker() {
  const code = `(${tapewiseWorker.toString()})();`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

function cancel() {
  if (state.worker !== null) {
    state.worker.terminate();
    state.worker = null;
  }
  $('cancel').disabled = true;
}

function numberIn(id) {
  const value = Number($(id).value);
  if ($(id).value.trim() === '' || !Number.isInteger(value)) {
    throw new RangeError(`${$(id).labels[0].textContent} must be a whole number`);
  }
  return value;
}

function run() {
  const source = state.source;
  if (source === null) return;
  const job = $('job').value;
  let perline;
  let gap;
  try {
    perline = numberIn('perline');
    gap = numberIn('gap');
    // The library refuses what does not fit its ints.
    new tapewise.Lister({ perline, gap }).dispose();
  } catch (error) {
    showProblem(error.message);
    return;
  }
  // A control left after a change says so again; that job is in hand.
  const asked = { source, job, perline, gap };
  const same = state.asked !== null && Object.keys(asked).every((key) => asked[key] === state.asked[key]);
  if (same && (state.worker !== null || state.result !== null)) return;
  state.asked = asked;
  cancel();
  showProblem('');
  forgetResult();
  const worker = newWorker();
  state.worker = worker;
  const started = performance.now();
  $('progress').value = 0;
  $('status').textContent = `Working: ${jobNames[job]}…`;
  $('cancel').disabled = false;
  worker.onmessage = ({ data }) => {
    if (state.worker !== worker) return;
    if (data.type === 'progress') {
      $('progress').value = data.total === 0 ? 1 : data.done / data.total;
      $('status').textContent = `Working: ${jobNames[job]}, ${megabytes(data.done)} of ${megabytes(data.total)}…`;
      return;
    }
    cancel();
    $('progress').value = 1;
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    if (data.type === 'error') {
      const where = data.listing ? ` (line ${data.line}, column ${data.column})` : '';
      showProblem(`${jobNames[job]} stopped${where}: ${data.message}`);
      finish({ job, output: data.output, counts: null, source })
        .then(() => { $('status').textContent = `Stopped after ${seconds} s.`; });
      return;
    }
    finish({ job, output: data.output, counts: data.counts, source })
      .then(() => { $('status').textContent = `Done in ${seconds} s.`; });
  };
  worker.onerror = (event) => {
    if (state.worker !== worker) return;
    cancel();
    showProblem(`The worker failed: ${event.message}`);
  };
  worker.postMessage({ job, input: source.blob, perline, gap });
}

function megabytes(bytes) {
  return bytes < 1 << 20 ? `${bytes} bytes` : `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

// ---- The result ------------------------------------------------------------

// No result is offered while the next is being made, nor after it was
// cancelled: a download is always of what the page shows.
function forgetResult() {
  state.result = null;
  if (state.downloadUrl !== null) URL.revokeObjectURL(state.downloadUrl);
  state.downloadUrl = null;
  const download = $('download');
  download.removeAttribute('href');
  download.removeAttribute('download');
  download.setAttribute('aria-disabled', 'true');
  download.textContent = 'Download';
  $('reuse').disabled = true;
  $('result').textContent = '';
  $('result-summary').textContent = '';
  showCounts(null);
}

function outputName(source, job) {
  const base = source.typed ? 'typed' : source.name.replace(/\.[^.]*$/, '') || source.name;
  return base + extensions[job];
}

// Shows a job's result and offers it, or, for a job that stopped (no
// counts), what it made before it stopped, as the program writes it.
async function finish(result) {
  const { job, output, source } = result;
  const name = outputName(source, job);
  const givesText = job === 'decode' || job === 'list';
  const shown = output.size <= kShownBytes;
  let start;
  try {
    start = await output.slice(0, givesText ? kShownBytes : 1).arrayBuffer();
  } catch (error) {
    showProblem(`The browser lost the result (${error.message}); run the job again, or free some memory first.`);
    return;
  }
  state.result = result;
  state.downloadUrl = URL.createObjectURL(output);
  const download = $('download');
  download.href = state.downloadUrl;
  download.download = name;
  download.removeAttribute('aria-disabled');
  download.textContent = `Download ${name} (${megabytes(output.size)})`;
  $('result').textContent = givesText ? new TextDecoder('latin1').decode(start) : '';
  $('reuse').disabled = !(givesText && shown);
  let summary = `${jobNames[job]} made ${name}, ${megabytes(output.size)}`;
  if (result.counts === null) summary += ', up to where it stopped';
  if (givesText && !shown) summary += `; the first ${megabytes(kShownBytes)} are shown, the download has it all`;
  if (!givesText) summary += ': a tape, drawn below';
  $('result-summary').textContent = `${summary}.`;
  if (!givesText) showTape(output, job === 'unlist' ? 'list' : 'text');
  else if (state.tape !== null) state.tape.setLabels(job === 'list' ? 'list' : 'text');
  showCounts(result.counts);
}

// The result's text as the input, to be edited and read back.
function reuse() {
  const { job } = state.result;
  $('typed').value = $('result').textContent;
  $('typed').focus();
  openTyped(job === 'list' ? 'listing' : 'text');
}

// Typing on in text already typed keeps its job: a listing being edited
// stays a listing while a typo is in it.
function openTyped(name) {
  const blob = new Blob([$('typed').value]);
  const keepJob = name === undefined && state.source !== null && state.source.typed;
  open({ name: name === undefined ? 'the typed text' : `the ${name}`, blob, typed: true }, { keepJob });
}

// ---- The damage report -----------------------------------------------------

// The counts that name frames one may step through in the picture, with
// the frame meanings they count.
const steppable = {
  blank_frames: { text: 'blank, dropped' },
  bad_parity_frames: { text: 'bad parity, dropped' },
  bit6_frames: { text: 'bit 6 punched, dropped' },
  no_character_frames: { text: 'no character, dropped' },
  shift_frames: { text: 'shift to upper case|shift to lower case' },
  skipped_frames: { list: 'skipped' },
  dots: { list: 'dot' },
};

// The counts of frames that a tape in good order has none of.
const damage = new Set(['blank_frames', 'bad_parity_frames', 'bit6_frames', 'no_character_frames',
  'skipped_frames']);

function showCounts(counts) {
  const body = $('counts').tBodies[0];
  body.replaceChildren();
  $('step-status').textContent = '';
  if (counts === null) return;
  for (const [name, value] of Object.entries(counts)) {
    const row = body.insertRow();
    const label = row.insertCell();
    label.textContent = name.replace(/_/g, ' ');
    const number = row.insertCell();
    number.textContent = value.toLocaleString('en');
    number.className = 'number';
    const step = row.insertCell();
    const meaning = steppable[name];
    const tapeShown = state.tape !== null &&
      (state.result.job === 'decode' || state.result.job === 'list');
    if (meaning && tapeShown && value > 0) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Next';
      button.setAttribute('aria-label', `Next frame counted in ${label.textContent}`);
      if (damage.has(name)) row.className = 'damage';
      button.addEventListener('click', () => state.tape.stepTo(meaning));
      step.append(button);
    }
  }
}

// ---- The picture -----------------------------------------------------------

// A tape in a Blob, read and worked out a chunk of frames at a time: the
// frames' bytes and their meanings (tapewise.FrameReader), with a reader
// kept at the start of every chunk reached so far, so that any part of a
// long tape can be read from the nearest.
class TapeFrames {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
    this.starts = [new tapewise.FrameReader()];
    this.chunks = new Map(); // chunk number -> { bytes, meanings }
    this.queue = Promise.resolve();
    this.disposed = false;
  }

  dispose() {
    this.disposed = true;
    for (const reader of this.starts) reader.dispose();
    this.starts = [];
  }

  frame(i) {
    const chunk = this.chunks.get(Math.floor(i / kChunkFrames));
    if (chunk === undefined) return null;
    const j = i % kChunkFrames;
    const m = chunk.meanings;
    return {
      byte: chunk.bytes[j], text: m.text[j], character: m.character[j],
      listing: m.listing[j], word: m.word[j], bits: m.bits[j],
    };
  }

  // Reads chunk k, and every one before it that no reader starts yet;
  // resolves false if the tape was put away meanwhile.
  load(k) {
    const loaded = this.queue.then(async () => {
      if (this.disposed) return false;
      if (this.chunks.has(k)) return true;
      for (let c = Math.min(k, this.starts.length - 1); c <= k; ++c) {
        const from = c * kChunkFrames;
        const bytes = new Uint8Array(
          await this.blob.slice(from, Math.min(from + kChunkFrames, this.size)).arrayBuffer());
        if (this.disposed) return false;
        const reader = this.starts[c].clone();
        // Only the chunk asked for, and the one before it, which the view
        // likely shows too, are kept; the rest are passed over.
        if (c >= k - 1) this.keep(c, { bytes, meanings: reader.read(bytes) });
        else reader.skip(bytes);
        if (c + 1 === this.starts.length) this.starts.push(reader);
        else reader.dispose();
      }
      return true;
    });
    // A chunk that could not be read leaves the next to be tried.
    this.queue = loaded.catch(() => false);
    return loaded;
  }

  keep(k, chunk) {
    this.chunks.set(k, chunk);
    if (this.chunks.size > kChunksKept) this.chunks.delete(this.chunks.keys().next().value);
  }
}

const kRow = 20; // CSS pixels a frame takes
const kHeader = 20; // the columns' names, above the frames
const kHole = 14; // between channels
const kFont = '13px ui-monospace, monospace';
// Channels 8 to 1 from left to right, as the bits of the byte are written,
// the feed hole between the third and the fourth.
const kStripWidth = 9 * kHole + 12;
const kFeedHole = 3.5; // the feed hole's place among the channels

class TapeView {
  constructor(blob, labels) {
    this.frames = new TapeFrames(blob);
    this.count = blob.size;
    this.labels = labels;
    this.cursor = 0;
    this.hover = -1;
    this.strip = $('strip');
    this.canvas = $('canvas');
    this.searchId = 0;
    // The frame numbers take as much room as the longest needs, and the
    // paper starts after them.
    const g = this.canvas.getContext('2d');
    g.font = kFont;
    this.numberWidth = Math.ceil(Math.max(g.measureText('frame').width,
      g.measureText(String(Math.max(this.count - 1, 0))).width)) + 4;
    this.stripLeft = this.numberWidth + 8;
    this.canvas.dataset.paperLeft = String(this.stripLeft);
    $('spacer').style.height = `${Math.min(this.count * kRow, kMostScrollPixels) + kHeader}px`;
    this.strip.scrollTop = 0;
    delete this.strip.dataset.drawn;
    $('tape-summary').textContent = this.count === 0
      ? 'The tape is empty.'
      : `${this.count.toLocaleString('en')} frames, the first at the top. Holes punched are dark; the small hole is the feed hole. Frames dropped or skipped are marked in red.`;
    this.draw();
    this.describe();
  }

  dispose() {
    this.frames.dispose();
  }

  setLabels(labels) {
    this.labels = labels;
    this.draw();
    this.describe();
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
    if (missing.size === 0) {
      // Every frame in view is drawn with its meaning: for whoever waits
      // for the first screen.
      this.strip.dataset.drawn = String(first);
    }
    for (const k of missing) {
      this.frames.load(k).then((ok) => { if (ok) this.draw(); }, unreadable);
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
    g.fillText(this.labels === 'list' ? 'in the listing' : 'as text', x + 30, kHeader / 2);
  }

  // Where a channel's holes are drawn across the strip: 8 at the left, 1
  // at the right, and the feed hole (kFeedHole) between 4 and 3.
  holeX(channel) {
    const place = channel === kFeedHole ? 5 : 8 - channel + (channel <= 3 ? 1 : 0);
    return this.stripLeft + 6 + kHole / 2 + place * kHole;
  }

  drawRow(g, i, y, frame, width) {
    const marked = frame !== null && this.marked(frame);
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
    g.fillText(this.label(frame), x + 30, middle);
  }

  marked(frame) {
    return this.labels === 'list'
      ? tapewise.listMeanings[frame.listing] === 'skipped'
      : tapewise.textMeanings[frame.text].endsWith('dropped');
  }

  // What a frame means, in a few characters: the character it gives, or
  // its word's two digits in their place among the word's six.
  label(frame) {
    if (this.labels === 'list') {
      const meaning = tapewise.listMeanings[frame.listing];
      if (!meaning.startsWith('word')) return meaning === 'dot' ? '.' : `✕ ${meaning}`;
      const place = meaning.startsWith('word, first') ? 0 : meaning.startsWith('word, second') ? 1 : 2;
      return `${'··'.repeat(place)}${digits(frame.bits, 8, 2)}${'··'.repeat(2 - place)}  word ${frame.word}`;
    }
    const meaning = tapewise.textMeanings[frame.text];
    if (meaning === 'character') return `${shown(frame.character)}`;
    if (meaning === 'line end') return '↵ line end';
    if (meaning === 'closing frame') return `${shown(frame.character)} closing frame`;
    if (meaning.endsWith('dropped')) return `✕ ${meaning}`;
    return meaning.startsWith('shift to upper') ? `↑ ${meaning}` : `↓ ${meaning}`;
  }

  rowAt(clientY) {
    const box = this.strip.getBoundingClientRect();
    const { first, offset } = this.top();
    const i = first + Math.floor((clientY - box.top - this.strip.clientTop - kHeader + offset) / kRow);
    if (clientY - box.top - this.strip.clientTop < kHeader) return -1;
    return i >= 0 && i < this.count ? i : -1;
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
    $('goto').value = this.cursor;
    this.show(this.cursor);
    this.draw();
    this.describe();
  }

  // Everything a frame means: its byte three ways, and to each job.
  describe(i = this.hover >= 0 ? this.hover : this.cursor) {
    if (this.count === 0) {
      $('frame').textContent = '';
      return;
    }
    const frame = this.frames.frame(i);
    if (frame === null) {
      $('frame').textContent = `Frame ${i}: reading…`;
      this.frames.load(Math.floor(i / kChunkFrames)).then((ok) => { if (ok) this.describe(); }, unreadable);
      return;
    }
    const b = frame.byte;
    const text = tapewise.textMeanings[frame.text];
    const gives = frame.character !== 0 ? ` "${shown(frame.character)}"` : '';
    const listing = tapewise.listMeanings[frame.listing];
    const word = listing.startsWith('word')
      ? ` of word ${frame.word}, digits ${digits(frame.bits, 8, 2)}` : '';
    $('frame').textContent = `Frame ${i}: byte 0x${digits(b, 16, 2)}, ` +
      `octal ${digits(b, 8, 3)}, binary ${digits(b, 2, 8)}. ` +
      `Tape to text: ${text}${gives}. Listing: ${listing}${word}.`;
  }

  // Moves to the next frame after the cursor with one of the meanings
  // named, from the start again after the end.
  async stepTo(meaning) {
    const id = ++this.searchId;
    const names = meaning.text !== undefined ? tapewise.textMeanings : tapewise.listMeanings;
    const key = meaning.text !== undefined ? 'text' : 'listing';
    const wanted = new Set((meaning.text || meaning.list).split('|').map((n) => names.indexOf(n)));
    const chunks = Math.ceil(this.count / kChunkFrames);
    if (chunks === 0) return;
    const from = this.cursor + 1 < this.count ? this.cursor + 1 : 0;
    for (let n = 0; n <= chunks; ++n) {
      const k = (Math.floor(from / kChunkFrames) + n) % chunks;
      if (!await this.frames.load(k) || id !== this.searchId) return;
      $('step-status').textContent = n > 1 ? `Looking, ${megabytes(k * kChunkFrames)} in…` : '';
      const values = this.frames.chunks.get(k).meanings[key];
      const start = n === 0 ? from % kChunkFrames : 0;
      for (let j = start; j < values.length; ++j) {
        if (wanted.has(values[j])) {
          const i = k * kChunkFrames + j;
          $('step-status').textContent = i < from ? 'From the start again.' : '';
          this.moveTo(i);
          return;
        }
      }
    }
    $('step-status').textContent = 'None found.';
  }
}

// A number in a base, with as many digits as its widest value has.
function digits(value, base, width) {
  return value.toString(base).padStart(width, '0');
}

function unreadable(error) {
  showProblem(`Could not read the tape to draw it: ${error.message}`);
}

function shown(code) {
  if (code === 0x0a) return '↵';
  if (code === 0x20) return '␣';
  if (code === 0x09) return '⇥';
  if (code === 0x08) return '⌫';
  return String.fromCharCode(code);
}

function showTape(blob, labels) {
  if (state.tape !== null) state.tape.dispose();
  state.tape = new TapeView(blob, labels);
}

// ---- Wiring ----------------------------------------------------------------

function showListOptions() {
  $('list-options').hidden = $('job').value !== 'list';
}

function wire() {
  $('file').addEventListener('change', () => {
    const file = $('file').files[0];
    if (file) open({ name: file.name, blob: file, typed: false });
  });
  const drop = document.body;
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    $('drop').classList.add('dragging');
  });
  drop.addEventListener('dragleave', () => $('drop').classList.remove('dragging'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    $('drop').classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (file) open({ name: file.name, blob: file, typed: false });
  });
  let typing = 0;
  $('typed').addEventListener('input', () => {
    clearTimeout(typing);
    typing = setTimeout(() => openTyped(), 300);
  });
  $('job').addEventListener('change', () => {
    showListOptions();
    const source = state.source;
    const job = $('job').value;
    if (source !== null && !source.typed && (job === 'decode' || job === 'list')) {
      showTape(source.blob, job === 'list' ? 'list' : 'text');
    }
    run();
  });
  for (const id of ['perline', 'gap']) $(id).addEventListener('change', run);
  $('cancel').addEventListener('click', () => {
    cancel();
    $('status').textContent = 'Cancelled.';
  });
  $('reuse').addEventListener('click', reuse);
  $('download').addEventListener('click', (event) => {
    if ($('download').hasAttribute('aria-disabled')) event.preventDefault();
  });

  $('goto').addEventListener('change', () => {
    const frame = Number($('goto').value);
    if (state.tape !== null && Number.isInteger(frame)) state.tape.moveTo(frame);
  });
  const strip = $('strip');
  strip.addEventListener('scroll', () => state.tape && state.tape.draw());
  window.addEventListener('resize', () => state.tape && state.tape.draw());
  strip.addEventListener('mousemove', (event) => {
    const tape = state.tape;
    if (tape === null) return;
    tape.hover = tape.rowAt(event.clientY);
    tape.draw();
    tape.describe();
  });
  strip.addEventListener('mouseleave', () => {
    const tape = state.tape;
    if (tape === null) return;
    tape.hover = -1;
    tape.draw();
    tape.describe();
  });
  strip.addEventListener('click', (event) => {
    const tape = state.tape;
    if (tape !== null && tape.rowAt(event.clientY) >= 0) tape.moveTo(tape.rowAt(event.clientY));
  });
  strip.addEventListener('keydown', (event) => {
    const tape = state.tape;
    if (tape === null) return;
    const page = Math.max(1, Math.floor(strip.clientHeight / kRow) - 1);
    const moves = {
      ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page,
      Home: -Infinity, End: Infinity,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    tape.hover = -1;
    const step = moves[event.key];
    tape.moveTo(Number.isFinite(step) ? tape.cursor + step : step < 0 ? 0 : tape.count - 1);
  });
}

async function start() {
  wire();
  try {
    await tapewise.ready;
  } catch (error) {
    showProblem(`${error.message}. This page cannot work in this browser.`);
    for (const control of document.querySelectorAll('input, select, textarea, button')) {
      control.disabled = true;
    }
    return;
  }
  $('perline').value = tapewise.perlineDefault;
  $('gap').value = tapewise.gapDefault;
  showListOptions();
  document.body.dataset.ready = 'yes';
}

start();

// The tape and its text, tied together: pointing at a frame (or moving the
// cursor to it) marks what it gave in the text, or the character or word
// it was punched for; pointing into the text, or moving the caret, marks
// its frames; and scrolling either scrolls the other to the same place.
//
// Which bytes went where is the library's to say, through InputPlaces of
// the job's input: a tape read (tape to text, the listing) or a text
// punched (text to tape, listing to tape). This only turns bytes into the
// box's characters and back, and a listing's word into its three frames.
import { kChunkFrames } from './tape_frames.js';
import { InputPlaces } from './places.js';
import { WithoutTitle } from './sources.js';
import { listMeaning } from './frame_words.js';

// After the page scrolls one of the two to follow the other, the scroll
// it hears back from it for this long is its own.
const kOwnScrollMs = 150;

const isSpace = (c) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;

export class Link {
  // tape: the TapeView; text: the TextView; how: { job, options, input
  // (the job's input, as sources.js reads it), fromText (the input is the
  // box's text), bytes (TextBytes of the box, for fromText), outputSize
  // (the tape's, for fromText), shown (how many characters of a job's
  // output the box shows, for a tape read) }.
  constructor(tape, text, how) {
    this.tape = tape;
    this.text = text;
    this.how = how;
    // Tape to text leaves a title in the leader out, so its frames give
    // nothing, as blank frames do.
    this.places = new InputPlaces(how.job === 'decode' ? new WithoutTitle(how.input) : how.input, how.job,
      how.options);
    this.words = how.job === 'list' || how.job === 'unlist';
    // Answers to older questions of a kind are not waited for.
    this.asked = { frame: 0, char: 0, scroll: 0 };
    this.described = null; // { frame, chars }: the last frame's characters
    this.quiet = { tape: 0, text: 0 };
    this.disposed = false;
  }

  dispose() {
    this.disposed = true;
    this.places.dispose();
  }

  // The stretch of the box's text that holds character k's word: a
  // listing's items are what stands between its spaces.
  wordAround(k) {
    const text = this.text.value;
    // A dot is an item of its own, however many stand together.
    if (!this.words || k >= text.length || isSpace(text.charCodeAt(k)) || text[k] === '.') return { from: k, to: k + 1 };
    let from = k;
    let to = k + 1;
    const inWord = (at) => !isSpace(text.charCodeAt(at)) && text[at] !== '.';
    while (from > 0 && inWord(from - 1)) --from;
    while (to < text.length && inWord(to)) ++to;
    return { from, to };
  }

  // A stretch of the text less the spaces around it, where there is more.
  trimmed(from, to) {
    const text = this.text.value;
    let a = from;
    let b = Math.min(to, text.length);
    while (a < b && isSpace(text.charCodeAt(a))) ++a;
    while (b > a && isSpace(text.charCodeAt(b - 1))) --b;
    return a < b ? { from: a, to: b } : { from: Math.min(to, text.length), to: Math.min(to, text.length) };
  }

  // The frame of a listing's word that completes it, for any of its
  // frames: the frame whose output is the word's text.
  async wordEnd(f) {
    const frames = this.tape.frames;
    if (!await frames.load(Math.floor(f / kChunkFrames))) return f;
    const frame = frames.frame(f);
    if (frame === null) return f;
    const id = listMeaning(frame).id;
    if (id !== 'word_first' && id !== 'word_second') return f;
    for (let g = f + 1; g < frames.size; ++g) {
      if (!await frames.load(Math.floor(g / kChunkFrames))) return f;
      const next = frames.frame(g);
      if (next.word === frame.word && listMeaning(next).id === 'word_third') return g;
      if (next.word !== frame.word && listMeaning(next).id.startsWith('word')) return f;
    }
    return f;
  }

  // The first frame of a listing's word, given the frame that completes it.
  async wordStart(f) {
    const frames = this.tape.frames;
    if (!await frames.load(Math.floor(f / kChunkFrames))) return f;
    const frame = frames.frame(f);
    if (frame === null || listMeaning(frame).id !== 'word_third') return f;
    for (let g = f - 1; g >= 0; --g) {
      if (!await frames.load(Math.floor(g / kChunkFrames))) return f;
      const before = frames.frame(g);
      if (before.word === frame.word && listMeaning(before).id === 'word_first') return g;
      if (before.word !== frame.word && listMeaning(before).id.startsWith('word')) return f;
    }
    return f;
  }

  // The item of a listing read back that ends at or just before
  // character k: the library may make a word's frames only at the space
  // that ends it, which then stands for the word.
  itemBefore(k) {
    const text = this.text.value;
    if (k > 0 && (k >= text.length || isSpace(text.charCodeAt(k))) && !isSpace(text.charCodeAt(k - 1))) {
      return this.wordAround(k - 1);
    }
    return this.wordAround(k);
  }

  // The characters frame f stands for in the box: { from, to }, empty
  // where it gave none (at the place it stands), or null where no
  // character is its own (a leader, the closing frame a text gets).
  async charsOfFrame(f) {
    if (this.how.fromText) {
      const b = await this.places.inputAt(f);
      const text = this.text.value;
      // A listing's last item may be made only at its end.
      if (b === null) return this.words && f < this.how.outputSize ? this.itemBefore(text.length) : null;
      // Frames before the first byte's own are the leader's.
      const own = await this.places.outputOf(b);
      if (own === null || own.from > f) return null;
      const k = this.how.bytes.charOf(b);
      return this.words ? this.itemBefore(k) : this.wordAround(k);
    }
    const g = this.how.job === 'list' ? await this.wordEnd(f) : f;
    const output = await this.places.outputOf(g);
    if (output === null || output.from >= this.how.shown) return null;
    return this.trimmed(output.from, output.to);
  }

  // The frames character k of the box became, or gave it: { from, to },
  // or null for none. A listing's item becomes its frames by the byte
  // after it, at the latest, or at the end of the input.
  async framesOfChar(k) {
    if (this.how.fromText) {
      const { from, to } = this.wordAround(k);
      const bytes = this.how.bytes;
      const first = await this.places.outputOf(bytes.byteOf(from));
      if (first === null) return null;
      let end = await this.places.outputOf(Math.max(bytes.byteOf(to) - 1, bytes.byteOf(from)));
      if (this.words && !isSpace(this.text.value.charCodeAt(from))) {
        end = bytes.byteOf(to) < this.how.input.size ? await this.places.outputOf(bytes.byteOf(to))
          : { to: this.how.outputSize };
      }
      if (end === null) return null;
      return { from: first.from, to: Math.max(end.to, first.from) };
    }
    if (k >= this.how.shown) return null;
    const f = await this.places.inputAt(k);
    if (f === null) return null;
    return { from: this.how.job === 'list' ? await this.wordStart(f) : f, to: f + 1 };
  }

  // Asks, and acts on the answer unless a newer question of its kind was
  // asked since.
  ask(kind, question, act) {
    const id = ++this.asked[kind];
    question.then((answer) => {
      if (id === this.asked[kind] && !this.disposed) act(answer);
    });
  }

  // The frame pointed at or gone to: its characters marked, and shown.
  frame(f) {
    this.ask('frame', this.charsOfFrame(f), (chars) => {
      this.text.mark('linked', chars);
      if (chars !== null) this.text.reveal(chars.from);
      this.described = { frame: f, chars };
      this.tape.describe();
    });
  }

  // The character pointed at (-1: none) or gone to: its frames marked.
  char(k, { reveal = false } = {}) {
    if (k < 0) {
      this.asked.char += 1;
      this.tape.link(null);
      return;
    }
    this.ask('char', this.framesOfChar(k), (frames) => {
      this.tape.link(frames);
      if (frames !== null && frames.to > frames.from && reveal) this.tape.reveal(frames.from);
    });
  }

  // The tape scrolled: the text follows, to what the top frame stands for.
  tapeScrolled() {
    if (performance.now() < this.quiet.tape) return;
    this.ask('scroll', this.charsOfFrame(this.tape.top().first), (chars) => {
      if (chars === null) return;
      this.quiet.text = performance.now() + kOwnScrollMs;
      this.text.scrollToChar(chars.from);
    });
  }

  // The text scrolled: the tape follows, to the frames of its top line.
  textScrolled() {
    if (performance.now() < this.quiet.text) return;
    this.ask('scroll', this.framesOfChar(this.text.topChar()), (frames) => {
      if (frames === null) return;
      this.quiet.tape = performance.now() + kOwnScrollMs;
      this.tape.scrollToTop(frames.from);
      this.tape.draw();
    });
  }

  // More words for the frame line: where frame f stands in the text, once
  // that is known.
  describe(f) {
    const known = this.described;
    if (known === null || known.frame !== f || known.chars === null || known.chars.to <= known.chars.from) {
      return '';
    }
    const line = this.text.lineOf(known.chars.from) + 1;
    const column = this.text.columnOf(known.chars.from) + 1;
    return `In the text: line ${line}, column ${column}.`;
  }
}

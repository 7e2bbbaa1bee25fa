// A program tape and the MACRO source of its program, tied together: a
// frame marks the source line of the word it loads (and the listing's
// rows of that line); a source line, pointed at or holding the caret,
// marks the frames of its words, and brings them into view. The tape may
// be the source's own, assembled, or a tape opened, whose source the
// library wrote.
//
// Which words a line assembles into is the assembler's listing (each
// word's line and location); which frames load a word at an address is
// the program reader's (tapewise.programFrames). This only joins the two
// by address.

const kStoring = ['read_in_word', 'block_word'];

export class SourceLink {
  // tape: the TapeView, showing a program tape; text: the TextView of the
  // source; listing: { lines, locations } of the source's words, as
  // assembler_job.js sends them (location -1 for none); rows: what shows
  // the listing, with mark(line) (or null); onCaretLine(line) hears the
  // line the caret moved to.
  constructor(tape, text, { listing, rows = null, onCaretLine = null }) {
    this.tape = tape;
    this.text = text;
    this.rows = rows;
    this.onCaretLine = onCaretLine;
    this.disposed = false;
    this.asked = { frame: 0, char: 0 };
    this.described = null; // { frame, line }
    // Memory holds the last word assembled at an address: its line is the
    // address's. A line's addresses are all it assembled into.
    this.lineAt = new Map();
    this.addressesOf = new Map();
    const { lines, locations } = listing;
    for (let i = 0; i < lines.length; ++i) {
      if (locations[i] < 0) continue;
      this.lineAt.set(locations[i], lines[i]);
      if (!this.addressesOf.has(lines[i])) this.addressesOf.set(lines[i], []);
      this.addressesOf.get(lines[i]).push(locations[i]);
    }
    this.program = null;
    this.wordFrames = null;
    const frames = tape.frames;
    this.ready = frames === null ? Promise.resolve() : frames.readProgram().then((read) => {
      if (read && frames === tape.frames) this.readWords(frames.program);
    });
  }

  dispose() {
    this.disposed = true;
    this.text.mark('linked', null);
    if (this.rows !== null) this.rows.mark(null);
  }

  // The frames of each address's word, the last on the tape (memory holds
  // its word): the word's own three, and a read-in pair's dio before them.
  readWords(program) {
    const ids = tapewise.programFrameMeaningIds;
    const storing = new Set(kStoring.map((id) => ids.indexOf(id)));
    const dio = ids.indexOf('read_in_dio');
    const { meaning, place, address } = program;
    const words = new Map();
    for (let i = 0; i < meaning.length; ++i) {
      if (place[i] !== 0 || !storing.has(meaning[i])) continue;
      const pair = i >= 3 && meaning[i - 3] === dio && place[i - 3] === 0 && address[i - 3] === address[i];
      words.set(address[i], { from: pair ? i - 3 : i, to: i + 3 });
    }
    this.program = { meaning, place, address, storing, dio };
    this.wordFrames = words;
  }

  // The source line (from 1) of the word frame f loads, or null.
  lineOfFrame(f) {
    const p = this.program;
    if (p === null || f < 0 || f >= p.meaning.length || p.place[f] === 255) return null;
    if (!p.storing.has(p.meaning[f]) && p.meaning[f] !== p.dio) return null;
    const line = this.lineAt.get(p.address[f]);
    return line === undefined ? null : line;
  }

  // The frames of the words line assembled into, first to last, or null.
  framesOfLine(line) {
    if (this.wordFrames === null) return null;
    let from = Infinity;
    let to = -Infinity;
    for (const address of this.addressesOf.get(line) || []) {
      const word = this.wordFrames.get(address);
      if (word === undefined) continue;
      from = Math.min(from, word.from);
      to = Math.max(to, word.to);
    }
    return from < to ? { from, to } : null;
  }

  // The characters of a source line (from 1), without its line end.
  lineStretch(line) {
    const starts = this.text.lineStarts();
    if (line < 1 || line > starts.length) return null;
    const from = starts[line - 1];
    const to = line < starts.length ? starts[line] - 1 : this.text.value.length;
    return { from, to: Math.max(from, to) };
  }

  markLine(line, { reveal }) {
    const stretch = line === null ? null : this.lineStretch(line);
    this.text.mark('linked', stretch);
    if (stretch !== null && reveal) this.text.reveal(stretch.from);
    if (this.rows !== null) this.rows.mark(stretch === null ? null : line);
  }

  // Acts once the tape's words are read, unless a newer ask of its kind
  // came meanwhile.
  when(kind, act) {
    const id = ++this.asked[kind];
    this.ready.then(() => {
      if (id === this.asked[kind] && !this.disposed) act();
    });
  }

  // The frame pointed at or gone to: its word's line marked, and shown.
  frame(f) {
    this.when('frame', () => {
      const line = this.lineOfFrame(f);
      this.markLine(line, { reveal: true });
      this.described = { frame: f, line };
      this.tape.describe();
    });
  }

  // A line pointed at in the listing: its frames marked, and the line.
  line(line) {
    this.when('char', () => {
      this.tape.link(this.framesOfLine(line));
      this.markLine(line, { reveal: false });
    });
  }

  // The character pointed at (-1: none) or where the caret went (reveal):
  // its line marked, and the frames of its words, on the caret brought
  // into view.
  char(k, { reveal = false } = {}) {
    if (k < 0) {
      this.asked.char += 1;
      this.tape.link(null);
      return;
    }
    const line = this.text.lineOf(k) + 1;
    this.when('char', () => {
      const frames = this.framesOfLine(line);
      this.tape.link(frames);
      if (frames !== null && reveal) this.revealFrames(frames);
      this.markLine(line, { reveal: false });
      if (reveal && this.onCaretLine !== null) this.onCaretLine(line);
    });
  }

  // Frames out of view brought into it, a third of the way down, where
  // what comes before and after them shows too: the strip may reach below
  // the window's edge.
  revealFrames({ from, to }) {
    const { first } = this.tape.top();
    const rows = this.tape.rows();
    if (from >= first && to <= first + rows) return;
    this.tape.scrollToTop(Math.max(0, from - Math.floor(rows / 3)));
    this.tape.draw();
  }

  // The views do not follow each other's scrolling: a line's words may
  // stand anywhere on the tape.
  tapeScrolled() {}

  textScrolled() {}

  describe(f) {
    const known = this.described;
    if (known === null || known.frame !== f || known.line === null) return '';
    return `In the source: line ${known.line}.`;
  }
}

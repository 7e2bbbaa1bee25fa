  // What each frame of a tape means to tape to text and to the listing,
  // read a piece at a time; read() gives, for each frame of the piece:
  //   text       its meaning to tape to text, a number: its id is
  //              tapewise.textMeaningIds[text] ("character", "shift_up",
  //              "bad_parity", ...), its label tapewise.textMeanings[text]
  //              ("character", "shift to upper case", "bad parity,
  //              dropped", ...)
  //   character  the character code it gives there (0 for none)
  //   listing    its meaning to the listing, a number naming one of
  //              tapewise.listMeaningIds ("dot", "word_second", "skipped",
  //              ...) and of tapewise.listMeanings ("dot", "word, second
  //              frame", "skipped", ...)
  //   word       for a word's frame, its word's number, from 0
  //   bits       the six bits it gives its word (two octal digits)
  // The ids stay as they are from one version to the next; the labels are
  // words for people, and may be put better.
  //
  // On a text tape, blank frames before the text are "leader", blank
  // frames after its closing frame "trailer" and any other frame after it
  // "after_closing"; a title punched in the leader as a picture is
  // "leader_title", read as nothing, where the reader is given the title,
  // { first, end } as textTitle() finds it (null or nothing for none).
  class FrameReader {
    constructor(title) {
      const { first, end } = titleOf(title);
      this._reader = loaded()._tw_frame_reader_new(first, end);
    }

    read(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const tape = bytesOf(piece);
      const n = tape.length;
      const meanings = {
        text: new Uint8Array(n),
        character: new Uint8Array(n),
        listing: new Uint8Array(n),
        word: new Uint32Array(n),
        bits: new Uint8Array(n),
      };
      // A piece at a time: the words' numbers in front of the frames,
      // where they are aligned for 32 bits, a byte of each other meaning
      // for each frame behind them.
      inPieces(tape, (input, k, from, room) => {
        const word = input - 4 * room;
        const text = input + room;
        const character = text + room;
        const listing = character + room;
        const bits = listing + room;
        M._tw_frame_reader_read(this._reader, input, k, text, character, listing, word, bits);
        copyOut(Uint8Array, text, k, meanings.text, from);
        copyOut(Uint8Array, character, k, meanings.character, from);
        copyOut(Uint8Array, listing, k, meanings.listing, from);
        copyOut(Uint32Array, word, k, meanings.word, from);
        copyOut(Uint8Array, bits, k, meanings.bits, from);
        return 1;
      }, { most: kReadFrames, before: 4, after: 4 });
      return meanings;
    }

    // Reads past a piece as read() would, without saying what its frames
    // mean, many times faster: for getting to the middle of a long tape.
    skip(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      inPieces(bytesOf(piece), (at, size) => { M._tw_frame_reader_skip(this._reader, at, size); return 1; });
    }

    // A reader at the same place, which reads on from there as this one
    // would, whatever this one reads next.
    clone() {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const copy = Object.create(FrameReader.prototype);
      copy._reader = M._tw_frame_reader_copy(this._reader);
      return copy;
    }

    dispose() {
      if (this._reader !== 0) M._tw_frame_reader_free(this._reader);
      this._reader = 0;
    }
  }

  // A title given to a FrameReader: null or nothing for none.
  function titleOf(title) {
    if (title === undefined || title === null) return { first: 0, end: 0 };
    if (typeof title !== 'object') {
      throw new TypeError('tapewise: a title is { first, end }, as textTitle() gives it, or null');
    }
    const first = countOf(title.first, 'the title\'s first frame');
    const end = countOf(title.end, 'the title\'s end');
    if (end < first) throw new RangeError('tapewise: a title ends after its first frame');
    return { first, end };
  }

  // Where a title punched in the leader of a text tape is, frames first to
  // end - 1, as { first, end }; null for none. Only the tape's first
  // tapewise.titleReach frames are looked at (the rule: see the library's
  // text_title()).
  function textTitle(tape) {
    const bytes = bytesOf(tape);
    const head = bytes.subarray(0, loaded()._tw_title_reach());
    return withModuleMemory(16 + head.length, (at) => {
      M.HEAPU8.set(head, at + 16);
      M._tw_text_title(at + 16, head.length, at);
      const [first, end] = copyOut(Float64Array, at, 2);
      return first === end ? null : { first, end };
    });
  }

  const abandonedTextTapes = typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry((reader) => M._tw_text_tape_free(reader)) : null;

  // A text tape read as its ends and its text, a piece at a time, cut
  // anywhere, in constant memory: write(piece) as the pieces come,
  // close() at the end, then read() gives { counts, title,
  // textFirstFrame, closingFrame, firstFrames, intact } (see
  // readTextTape); dispose() lets it go.
  class TextTapeReader {
    constructor() {
      this._reader = loaded()._tw_text_tape_new();
      if (abandonedTextTapes) abandonedTextTapes.register(this, this._reader, this);
    }

    write(piece) {
      this._usable();
      inPieces(bytesOf(piece), (at, size) => { M._tw_text_tape_write(this._reader, at, size); return 1; });
    }

    close() {
      this._usable();
      M._tw_text_tape_close(this._reader);
    }

    read() {
      this._usable();
      const n = M._tw_text_tape_numbers();
      return withModuleMemory(8 * n, (at) => {
        M._tw_text_tape_read(this._reader, at);
        const numbers = copyOut(Float64Array, at, n);
        const names = textTapeCountNames();
        const counts = {};
        names.forEach((name, i) => { counts[name] = numbers[i]; });
        let i = names.length;
        const title = numbers[i] === numbers[i + 1] ? null : { first: numbers[i], end: numbers[i + 1] };
        const textFirstFrame = numbers[i + 2];
        const closingFrame = numbers[i + 3] === 1 ? numbers[i + 4] : null;
        const intact = numbers[i + 5] === 1;
        i += 6;
        const firstFrames = {};
        const room = (n - i) / 4;
        for (const id of ['bad_parity', 'bit6', 'no_character', 'after_closing']) {
          firstFrames[id] = [...numbers.subarray(i + 1, i + 1 + numbers[i])];
          i += room;
        }
        return { counts, title, textFirstFrame, closingFrame, firstFrames, intact };
      });
    }

    dispose() {
      if (this._reader === 0) return;
      if (abandonedTextTapes) abandonedTextTapes.unregister(this);
      M._tw_text_tape_free(this._reader);
      this._reader = 0;
    }

    _usable() {
      if (this._reader === 0) throw new Error('tapewise: this TextTapeReader is disposed');
    }
  }

  // A whole text tape read as its ends and its text: { counts, title,
  // textFirstFrame, closingFrame, firstFrames, intact }. counts by the
  // library's names (leader_frames, title_frames, text_frames,
  // trailer_frames, after_closing_frames, and the text's characters and
  // dropped frames); title as textTitle() gives it; closingFrame null for a
  // tape cut short; firstFrames the first ten frames of bad_parity, bit6,
  // no_character and after_closing; intact for a tape closed by its
  // closing frame, with no frame of its text dropped but blank ones and
  // nothing but blank tape after it.
  function readTextTape(tape) {
    const bytes = bytesOf(tape);
    const reader = new TextTapeReader();
    try {
      reader.write(bytes);
      reader.close();
      return reader.read();
    } finally {
      reader.dispose();
    }
  }

  let textTapeCounts = null;
  function textTapeCountNames() {
    if (textTapeCounts === null) {
      textTapeCounts = [];
      for (let i = 0; M._tw_text_tape_count_name(i) !== 0; ++i) {
        textTapeCounts.push(M.UTF8ToString(M._tw_text_tape_count_name(i)));
      }
    }
    return textTapeCounts;
  }

  // A whole tape's meanings, as one FrameReader reads them, told the title
  // the tape's leader holds.
  function frameMeanings(tape) {
    const reader = new FrameReader(textTitle(tape));
    try {
      return reader.read(tape);
    } finally {
      reader.dispose();
    }
  }

// What the worker does for the page's editor of MACRO source: the source
// assembled into its tape, with the listing and the messages, and a
// program tape read back as source, with the listing of that source,
// which ties each of its lines to the words the tape loads. The editor
// asks at every change, so the answer is sent lean: the listing as
// typed arrays, its text left to the page, which holds the source.
//
//   { job: 'assemble', id, source (string or bytes), name, form: 'loader' | 'rim' }
//   { job: 'source', id, tape (bytes), name }
//
// are answered { id, ... }; tapewise is tapewise.js, as in worker.js.

// Location -1 for a line that stores no word.
function leanListing(listing, name) {
  const own = listing.filter((entry) => entry.file === name);
  const lines = new Uint32Array(own.length);
  const locations = new Int32Array(own.length);
  const words = new Int32Array(own.length);
  own.forEach((entry, i) => {
    lines[i] = entry.line;
    locations[i] = entry.location === null ? -1 : entry.location;
    words[i] = entry.word === null ? -1 : entry.word;
  });
  return { lines, locations, words };
}

// The tape in the form asked: the tape that loads itself, as tapewise-asm
// punches it, or read-in pairs only, as tapewise-asm --rim does, which
// needs no room for the loader.
function tapeOf(made, form) {
  if (form !== 'rim' || !made.ok || made.start === null) return { tape: made.tape, tapeError: made.tapeError };
  const blank = { leader: tapewise.tapeLeaderDefault, trailer: tapewise.tapeTrailerDefault };
  return { tape: tapewise.punchReadIn(made.memory, made.start, blank), tapeError: null };
}

function assembled({ source, name, form }) {
  const made = tapewise.assemble(source, { name });
  const { tape, tapeError } = tapeOf(made, form);
  return {
    tape,
    tapeError,
    start: made.start,
    loaded: made.memory.addresses.length,
    first: made.memory.addresses.length > 0 ? made.memory.addresses[0] : null,
    last: made.memory.addresses.length > 0 ? made.memory.addresses[made.memory.addresses.length - 1] : null,
    messages: made.messages.map(({ severity, line, column, text }) => ({ severity, line, column, text })),
    listing: leanListing(made.listing, name),
  };
}

function sourceOfTape({ tape, name }) {
  const source = tapewise.programSource(tape, { name });
  const sourceName = `${name.replace(/\.[^.]*$/, '') || name}.mac`;
  const made = tapewise.assemble(source, { name: sourceName });
  return { source, sourceName, listing: leanListing(made.listing, sourceName) };
}

const asks = { assemble: assembled, source: sourceOfTape };

export const isEditorAsk = (data) => data.job in asks;

export async function answerEditor(data) {
  try {
    await tapewise.ready;
    const answer = { id: data.id, ...asks[data.job](data) };
    const transfer = [answer.listing.lines.buffer, answer.listing.locations.buffer, answer.listing.words.buffer];
    if (answer.tape) transfer.push(answer.tape.buffer);
    self.postMessage(answer, transfer);
  } catch (error) {
    self.postMessage({ id: data.id, error: error.message });
  }
}

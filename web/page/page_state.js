// What the page has open, running and shown, in one object that every part
// of the page reads and changes; and how the parts find the page's
// elements. The other modules import both.

export const $ = (id) => document.getElementById(id);

export const page = {
  // What was opened or typed: { name, label, blob, typed }, blob a File or
  // Blob, label how the page names it; typed for text in the box, whose
  // bytes are the box's own (and no blob).
  source: null,
  // The result shown: { job, output (its bytes, as sources.js reads them),
  // counts, stopped (where a bad listing stopped, or null), program,
  // source, input }.
  result: null,
  worker: null, // the Worker of the job in hand
  asked: null, // what the job in hand, or the result shown, was asked for
  downloadUrl: null, // the result's, once it is offered for download
  tape: null, // the TapeView drawn
  text: null, // the TextView of the box
  boxHolds: 'input', // what the box holds: 'input' to punch, or a tape's 'result'
  link: null, // what ties the two together
  badChecksums: [], // the frames of the bad checksums of the program tape shown
  // A file that looks like something other than a tape, until the user
  // asks for it to be read as one.
  held: null,
};

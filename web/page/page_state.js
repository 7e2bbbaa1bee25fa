// What the page has open, running and shown, in one object that every part
// of the page reads and changes; and how the parts find the page's
// elements. Loaded first: the other scripts use both.
/* exported page, $ */
'use strict';

const $ = (id) => document.getElementById(id);

const page = {
  source: null, // what was opened: { name, blob, typed }
  result: null, // the result shown: { job, output: Blob, counts, source }
  worker: null, // the Worker of the job in hand
  asked: null, // what the job in hand, or the result shown, was asked for
  downloadUrl: null, // the result's, offered for download
  tape: null, // the TapeView drawn
  badChecksums: [], // the frames of the bad checksums of the program tape shown
};

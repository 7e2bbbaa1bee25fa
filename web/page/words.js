// How the page names its jobs and sizes, in its messages.
/* exported jobNames, megabytes */
'use strict';

const jobNames = {
  encode: 'text to tape',
  decode: 'tape to text',
  list: 'the listing',
  unlist: 'listing to tape',
  load: 'what the tape loads',
};

function megabytes(bytes) {
  return bytes < 1 << 20 ? `${bytes} bytes` : `${(bytes / (1 << 20)).toFixed(1)} MiB`;
}

// Running the chosen job in a Worker of its own, with its progress, and
// Cancel, which ends the worker.
/* global tapewise, tapewiseWorker */
/* exported run, cancel */
'use strict';

// A page opened from disk may not start a Worker from a file: it starts
// one from the source of tapewise_worker.js's function, as a Blob.
function newWorker() {
  const code = `(${tapewiseWorker.toString()})();`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

function cancel() {
  if (page.worker !== null) {
    page.worker.terminate();
    page.worker = null;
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
  const source = page.source;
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
  const same = page.asked !== null && Object.keys(asked).every((key) => asked[key] === page.asked[key]);
  if (same && (page.worker !== null || page.result !== null)) return;
  page.asked = asked;
  cancel();
  showProblem('');
  forgetResult();
  const worker = newWorker();
  page.worker = worker;
  const started = performance.now();
  $('progress').value = 0;
  $('status').textContent = `Working: ${jobNames[job]}…`;
  $('cancel').disabled = false;
  worker.onmessage = ({ data }) => {
    if (page.worker !== worker) return;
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
    finish({ job, output: data.output, counts: data.counts, program: data.program, source })
      .then(() => { $('status').textContent = `Done in ${seconds} s.`; });
  };
  worker.onerror = (event) => {
    if (page.worker !== worker) return;
    cancel();
    showProblem(`The worker failed: ${event.message}`);
  };
  worker.postMessage({ job, input: source.blob, perline, gap });
}

// Running a job on a file in a Worker of its own, with its progress, and
// Cancel, which ends the worker. The worker reads the file a piece at a
// time, so that one of any size takes bounded memory.
import { $, page } from './page_state.js';
import { capitalised, jobNames, sizeInWords } from './words.js';
import { showProblem } from './problems.js';
import { labelsFor, showTape } from './picture.js';
import { finish } from './result.js';

// A page opened from disk may not start a Worker from a file: it starts
// one from the source of tapewise_worker.js's function, as a Blob.
export function newWorker() {
  const code = `(${tapewiseWorker.toString()})();`;
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

// Ends the job in hand, if any; cancelled says so, and empties the bar.
export function cancel({ cancelled = false } = {}) {
  if (page.worker !== null) {
    page.worker.terminate();
    page.worker = null;
  }
  $('cancel').disabled = true;
  if (cancelled) {
    stopProgress();
    $('status').textContent = 'Cancelled.';
  }
}

export function stopProgress() {
  $('progress').value = 0;
}

// Runs job over the file in the worker. request: { job, input (a Blob),
// options }; then is given what finish() takes, less what the caller adds
// (extra).
export function runInWorker({ job, input, options, source }, extra = {}, again = false) {
  const worker = newWorker();
  page.worker = worker;
  const started = performance.now();
  $('progress').value = 0;
  $('status').textContent = `Working: ${jobNames[job]}…`;
  $('cancel').disabled = false;
  const makesTape = job === 'encode' || job === 'unlist';
  worker.onmessage = ({ data }) => {
    if (page.worker !== worker) return;
    if (data.type === 'first') {
      // The start of the tape being punched, to look at while the rest is.
      if (makesTape && data.output.length > 0) showTape(data.output, labelsFor(job), { partial: true });
      return;
    }
    if (data.type === 'progress') {
      $('progress').value = data.total === 0 ? 1 : data.done / data.total;
      $('status').textContent = `Working: ${jobNames[job]}, ${sizeInWords(data.done)} of ${sizeInWords(data.total)}…`;
      return;
    }
    // Just after it starts, a browser may lose an output it said it kept:
    // the job is run again, once.
    if (data.type === 'error' && data.lost && !again) {
      cancel();
      runInWorker({ job, input, options, source }, extra, true);
      return;
    }
    cancel();
    $('progress').value = 1;
    $('status').dataset.read = data.read || '';
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    const stopped = data.type === 'error' && data.listing
      ? { line: data.line, column: data.column, reason: data.reason } : null;
    if (data.type === 'error' && !data.listing) {
      showProblem(`${capitalised(jobNames[job])} failed: ${data.message}`);
      $('status').textContent = `Stopped after ${seconds} s.`;
      return;
    }
    const result = {
      job, output: data.output, counts: data.counts, program: data.program, source, options,
      stopped, input: extra.input, firstFrame: data.firstFrame, ...extra,
    };
    if (stopped !== null && extra.placeStop) extra.placeStop(stopped);
    finish(result).then(() => {
      $('status').textContent = stopped === null ? `Done in ${seconds} s.` : `Stopped after ${seconds} s.`;
    });
  };
  worker.onerror = (event) => {
    if (page.worker !== worker) return;
    cancel();
    stopProgress();
    showProblem(`The worker failed: ${event.message}`);
  };
  // A page's tests may make the fast way of reading fail or stall, or the
  // output be lost.
  worker.postMessage({ job, input, ...options, faults: window.tapewiseReadFaults, again });
}

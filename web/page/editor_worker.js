// The worker the editor of MACRO source asks (assembler_job.js answers):
// one, started at the first ask and kept, since a worker takes some
// milliseconds to start and the editor asks at every change. Its answers
// come back by the ask's id.
import { newWorker } from './running.js';

let worker = null;
let lastId = 0;
const waiting = new Map();

function started() {
  if (worker === null) {
    worker = newWorker();
    worker.onmessage = ({ data }) => {
      const asked = waiting.get(data.id);
      waiting.delete(data.id);
      if (asked !== undefined) asked.resolve(data);
    };
    // A worker that failed answers nothing more: the next ask starts another.
    worker.onerror = (event) => {
      for (const asked of waiting.values()) asked.reject(new Error(event.message));
      waiting.clear();
      worker.terminate();
      worker = null;
    };
  }
  return worker;
}

// Resolves with the worker's answer to message: { job, ... } as
// assembler_job.js takes it.
export function askEditorWorker(message) {
  const id = ++lastId;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    started().postMessage({ ...message, id });
  });
}

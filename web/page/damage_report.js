// The damage report: the job's counts, with Next beside each count of
// frames that the picture can step through, and the counts of damage
// marked. Counts of a listing that stopped are those up to the stop, and
// say so.
import { $, page } from './page_state.js';
import { countLabel } from './words.js';

// The counts that name frames one may step through in the picture, with
// the ids of the frame meanings they count, to tape to text or to the
// listing.
const steppable = {
  leader_frames: { text: ['leader', 'leader_title'] },
  title_frames: { text: ['leader_title'] },
  trailer_frames: { text: ['trailer'] },
  after_closing_frames: { text: ['after_closing'] },
  blank_frames: { text: ['blank'] },
  bad_parity_frames: { text: ['bad_parity'] },
  bit6_frames: { text: ['bit6'] },
  no_character_frames: { text: ['no_character'] },
  shift_frames: { text: ['shift_up', 'shift_down'] },
  skipped_frames: { listing: ['skipped'] },
  dots: { listing: ['dot'] },
};

// The counts of frames that a tape in good order has none of, for each job
// that reads a tape: a program tape's leader, passed over, is none, and so
// are a text tape's leader, title and trailer; blank frames inside its text
// are. A text tape without its closing frame is cut short.
const damage = {
  decode: new Set(['blank_frames', 'bad_parity_frames', 'bit6_frames', 'no_character_frames',
    'after_closing_frames']),
  list: new Set(['skipped_frames']),
  load: new Set(['faults']),
};
const isDamage = (name) => page.result !== null && page.result.job in damage && damage[page.result.job].has(name);

// A program tape's faults, stepped through by the frames the library gives
// them.
function faultsStep(counts) {
  const result = page.result;
  if (page.tape.count === 0 || result === null || result.job !== 'load' || !result.program ||
      counts.faults === 0) {
    return null;
  }
  const frames = [...new Set(result.program.faults.map((fault) => fault.frame))].sort((a, b) => a - b);
  return () => page.tape.stepToFrames(frames);
}

function nextButton(label, step) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = 'Next';
  button.setAttribute('aria-label', label);
  // The picture stands above the report on a phone: the frame gone to is
  // shown, not only the cursor moved out of sight.
  button.addEventListener('click', () => {
    step();
    $('strip').scrollIntoView({ block: 'nearest' });
  });
  return button;
}

// stopped: where a listing stopped, for counts up to there; or null.
export function showCounts(counts, stopped = null) {
  const body = $('counts').tBodies[0];
  body.replaceChildren();
  $('step-status').textContent = '';
  const note = $('counts-note');
  note.textContent = stopped ? `Up to where the listing stopped, line ${stopped.line}, column ${stopped.column}:` : '';
  note.className = stopped ? 'partial' : '';
  $('counts').classList.toggle('partial', Boolean(stopped));
  if (counts === null || counts === undefined) return;
  const faults = faultsStep(counts);
  // Next steps through the frames of the tape the job read.
  const tapeRead = page.tape.count > 0 && page.result !== null &&
    (page.result.job === 'decode' || page.result.job === 'list');
  for (const [name, value] of Object.entries(counts)) {
    const row = body.insertRow();
    row.dataset.count = name;
    const label = row.insertCell();
    label.textContent = countLabel(name);
    const number = row.insertCell();
    number.textContent = value.toLocaleString('en');
    number.className = 'number';
    const step = row.insertCell();
    const meanings = steppable[name];
    if (value > 0 && isDamage(name)) row.className = 'damage';
    if (name === 'closing_frames' && value === 0 && page.result !== null && page.result.job === 'decode') {
      row.className = 'damage';
      label.textContent = 'closing frames: none, the tape is cut short';
    }
    if (meanings && tapeRead && value > 0) {
      step.append(nextButton(`Next frame counted in ${label.textContent}`, () => page.tape.stepTo(meanings)));
    } else if (name === 'faults' && faults !== null) {
      row.className = 'damage';
      step.append(nextButton('Next frame of a fault', faults));
    }
  }
}

// Problems, in words: one line above everything, which says what went
// wrong, and is hidden while nothing has.
import { $ } from './page_state.js';

export function showProblem(message) {
  const problem = $('problem');
  problem.textContent = message;
  problem.hidden = message === '';
}

window.addEventListener('error', (event) => showProblem(`Something went wrong: ${event.message}`));
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  showProblem(`Something went wrong: ${reason && reason.message ? reason.message : reason}`);
});

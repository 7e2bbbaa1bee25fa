// The box of text beside the tape. A browser's textarea lays out all of
// its text at every keystroke, a second for a MiB; so the box holds its
// text itself and gives a textarea only the lines about the view, which
// stands in a scrolling box as tall and wide as the whole text. Scrolling
// far moves the textarea's window of lines; typing in it changes the
// text. Lines do not wrap and the font's characters are all as wide, so a
// character's line and column put it on the screen, and a point on the
// screen gives a character. Marks are drawn under the text: the
// characters the tape's frame gave, and the place a listing stopped at.
//
// TextBytes (text_bytes.js) says which bytes of the job's input each
// character is.

const kTabStop = 8;
// Lines the textarea holds before and after the view's; the window moves
// when the view comes within kWindowMargin lines of its edge.
const kWindowLines = 150;
const kWindowMargin = 40;
// Room around the text, in CSS pixels.
const kPad = 4;

export class TextView {
  // elements: { box (the box that scrolls), sizer (as big as the text),
  // textarea, marks }; on: { point(k) for the character pointed at (-1 for
  // none), caret(k) where the caret went, scroll(), input(before) with the
  // whole text before it was typed in }.
  constructor(elements, on) {
    this.box = elements.box;
    this.sizer = elements.sizer;
    this.area = elements.textarea;
    this.layer = elements.marks;
    this.on = on;
    this.text = '';
    this.starts = Uint32Array.of(0); // where each line starts
    this.widest = 0; // the longest line's columns
    this.from = 0; // the window: the characters the textarea holds
    this.to = 0;
    this.firstLine = 0;
    this.selection = { start: 0, end: 0 }; // in the whole text
    this.allSelected = false;
    this.marks = { linked: null, error: null, problem: null };
    this.metrics = null;
    this.placed = { start: 0, end: 0 }; // the selection the page put in the textarea
    const area = this.area;
    this.box.addEventListener('scroll', () => {
      this.follow();
      this.on.scroll();
    });
    area.addEventListener('mousemove', (event) => this.on.point(this.charAt(event.clientX, event.clientY)));
    area.addEventListener('mouseleave', () => this.on.point(-1));
    for (const type of ['keyup', 'mouseup', 'select']) {
      area.addEventListener(type, () => {
        // The selection the page put back when it moved the window is
        // not the user's.
        const placed = this.placed;
        if (type === 'select' && area.selectionStart === placed.start && area.selectionEnd === placed.end) return;
        this.keepSelection();
        this.on.caret(this.selection.start);
      });
    }
    // A click below the last line puts the caret at the end.
    this.box.addEventListener('mousedown', (event) => {
      if (event.target !== this.box && event.target !== this.sizer) return;
      event.preventDefault();
      this.select(this.text.length);
    });
    area.addEventListener('keydown', (event) => this.keyDown(event));
    area.addEventListener('input', () => this.typed());
    area.addEventListener('copy', (event) => this.copyAll(event, false));
    area.addEventListener('cut', (event) => this.copyAll(event, true));
    window.addEventListener('resize', () => {
      this.metrics = null;
      this.layout();
    });
  }

  get value() {
    return this.text;
  }

  get readOnly() {
    return this.area.readOnly;
  }

  // Puts text in the box; editable or only to read.
  setText(text, { editable }) {
    this.text = text;
    this.area.readOnly = !editable;
    this.countLines();
    this.selection = { start: 0, end: 0 };
    this.allSelected = false;
    this.marks = { linked: null, error: null, problem: null };
    this.box.scrollTop = 0;
    this.box.scrollLeft = 0;
    this.windowAt(0);
    this.layout();
  }

  countLines() {
    const text = this.text;
    const starts = [0];
    let widest = 0;
    let from = 0;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
      widest = Math.max(widest, at - from);
      from = at + 1;
      starts.push(from);
    }
    this.widest = Math.max(widest, text.length - from);
    this.starts = Uint32Array.from(starts);
  }

  lineStarts() {
    return this.starts;
  }

  get lineCount() {
    return this.starts.length;
  }

  // The line that character k is on, counted from 0.
  lineOf(k) {
    const starts = this.starts;
    let low = 0;
    let high = starts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (starts[middle] <= k) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // The column character k is drawn at, tabs taken to their stops.
  columnOf(k) {
    const text = this.text;
    let column = 0;
    for (let at = this.starts[this.lineOf(k)]; at < k; ++at) {
      column = text.charCodeAt(at) === 0x09 ? (Math.floor(column / kTabStop) + 1) * kTabStop : column + 1;
    }
    return column;
  }

  // The sizes the box draws its text at.
  measure() {
    if (this.metrics === null) {
      const style = getComputedStyle(this.area);
      const g = document.createElement('canvas').getContext('2d');
      g.font = `${style.fontSize} ${style.fontFamily}`;
      this.metrics = {
        charWidth: g.measureText('0'.repeat(100)).width / 100,
        lineHeight: parseFloat(style.lineHeight),
        left: kPad,
        top: kPad,
      };
    }
    return this.metrics;
  }

  // The textarea given the lines about line, and sized and placed to
  // stand where they stand in the whole text.
  windowAt(line) {
    const first = Math.max(0, line - kWindowLines);
    const last = Math.min(this.lineCount, line + kWindowLines);
    this.firstLine = first;
    this.from = this.starts[first];
    this.to = last < this.lineCount ? this.starts[last] : this.text.length;
    const focused = document.activeElement === this.area;
    this.area.value = this.text.slice(this.from, this.to);
    this.placeSelection();
    if (focused && document.activeElement !== this.area) this.area.focus({ preventScroll: true });
  }

  // The selection put back in the textarea, as far as its window holds it.
  placeSelection() {
    const length = this.to - this.from;
    const inside = (k) => Math.max(0, Math.min(length, k - this.from));
    this.placed = { start: inside(this.selection.start), end: inside(this.selection.end) };
    this.area.setSelectionRange(this.placed.start, this.placed.end);
  }

  // The selection as the textarea has it, in the whole text.
  keepSelection() {
    const area = this.area;
    this.allSelected = this.allSelected && area.selectionStart === 0 && area.selectionEnd === area.value.length;
    this.selection = { start: this.from + area.selectionStart, end: this.from + area.selectionEnd };
  }

  layout() {
    const { charWidth, lineHeight, left, top } = this.measure();
    const windowLines = this.lineOf(Math.max(this.to - 1, this.from)) - this.firstLine + 2;
    this.sizer.style.height = `${this.lineCount * lineHeight + 2 * top}px`;
    this.sizer.style.width = `${(this.widest + 2) * charWidth + 2 * left}px`;
    const area = this.area;
    area.style.top = `${top + this.firstLine * lineHeight}px`;
    area.style.left = `${left}px`;
    area.style.height = `${Math.max(windowLines * lineHeight, this.box.clientHeight - 2 * top)}px`;
    area.style.width = `${Math.max((this.widest + 2) * charWidth, this.box.clientWidth - 2 * left)}px`;
    this.drawMarks();
  }

  // The lines in view, from the box's scroll.
  linesInView() {
    const { lineHeight, top } = this.measure();
    const first = Math.floor(Math.max(0, this.box.scrollTop - top) / lineHeight);
    return { first, last: first + Math.ceil(this.box.clientHeight / lineHeight) };
  }

  // The window follows the view when the view nears its edge.
  follow() {
    const { first, last } = this.linesInView();
    const windowEnd = this.lineOf(Math.max(this.to - 1, this.from)) + 1;
    const roomBefore = this.firstLine === 0 || first - this.firstLine >= kWindowMargin;
    const roomAfter = windowEnd >= this.lineCount || windowEnd - last >= kWindowMargin;
    if (roomBefore && roomAfter) return;
    this.windowAt(Math.floor((first + last) / 2));
    this.layout();
  }

  // A key pressed while the caret is out of the window (the view was
  // scrolled away from it) brings the window, and the view, back to it
  // first, so that the key acts where the caret is.
  keyDown(event) {
    const select = (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a';
    if (select && (this.from > 0 || this.to < this.text.length)) {
      // Everything is selected: what replaces the window replaces it all.
      this.allSelected = true;
      return;
    }
    const { start, end } = this.selection;
    if (start >= this.from && end <= this.to) return;
    this.windowAt(this.lineOf(start));
    this.layout();
    this.reveal(start);
  }

  // The textarea typed in: its window of the text changed.
  typed() {
    const before = this.text;
    const area = this.area;
    if (this.allSelected) {
      this.text = area.value;
      this.from = 0;
    } else {
      this.text = before.slice(0, this.from) + area.value + before.slice(this.to);
    }
    this.to = this.from + area.value.length;
    this.allSelected = false;
    this.countLines();
    this.firstLine = this.lineOf(this.from);
    this.keepSelection();
    // A long text pasted in makes the window as long: it is cut back to
    // the lines about the caret.
    if (this.lineOf(Math.max(this.to - 1, this.from)) - this.firstLine > 3 * kWindowLines) {
      this.windowAt(this.lineOf(this.selection.start));
    }
    this.layout();
    this.reveal(this.selection.start);
    this.on.input(before);
  }

  // All of the text copied or cut, when all of it is selected.
  copyAll(event, cut) {
    if (!this.allSelected) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', this.text);
    if (cut && !this.readOnly) {
      this.area.value = '';
      this.typed();
    }
  }

  // Puts the caret, or a selection, in the whole text, and shows it.
  select(start, end = start) {
    this.selection = { start, end };
    this.windowAt(this.lineOf(start));
    this.layout();
    this.area.focus({ preventScroll: true });
    this.placeSelection();
    this.reveal(start);
  }

  // The character at a point on the screen, or -1 where there is none.
  charAt(clientX, clientY) {
    const { charWidth, lineHeight, left, top } = this.measure();
    const box = this.box.getBoundingClientRect();
    const line = Math.floor((clientY - box.top - this.box.clientTop - top + this.box.scrollTop) / lineHeight);
    const wanted = Math.floor((clientX - box.left - this.box.clientLeft - left + this.box.scrollLeft) / charWidth);
    const starts = this.starts;
    if (line < 0 || line >= starts.length || wanted < 0) return -1;
    const text = this.text;
    const end = line + 1 < starts.length ? starts[line + 1] - 1 : text.length;
    let column = 0;
    for (let at = starts[line]; at < end; ++at) {
      const next = text.charCodeAt(at) === 0x09 ? (Math.floor(column / kTabStop) + 1) * kTabStop : column + 1;
      if (wanted < next) return at;
      column = next;
    }
    return -1;
  }

  // The first character of the line at the top of the box.
  topChar() {
    const { lineHeight, top } = this.measure();
    const line = Math.min(this.lineCount - 1, Math.round(Math.max(0, this.box.scrollTop - top) / lineHeight));
    return this.starts[Math.max(line, 0)];
  }

  // Scrolls so that character k's line is at the top.
  scrollToChar(k) {
    const { lineHeight, top } = this.measure();
    this.box.scrollTop = top + this.lineOf(k) * lineHeight;
  }

  // Scrolls as little as it takes to show character k.
  reveal(k) {
    const { charWidth, lineHeight, left, top } = this.measure();
    const y = top + this.lineOf(k) * lineHeight;
    const x = left + this.columnOf(k) * charWidth;
    const box = this.box;
    if (y < box.scrollTop) box.scrollTop = y - top;
    else if (y + lineHeight > box.scrollTop + box.clientHeight) box.scrollTop = y + lineHeight + top - box.clientHeight;
    if (x < box.scrollLeft) box.scrollLeft = Math.max(0, x - 4 * charWidth);
    else if (x + charWidth > box.scrollLeft + box.clientWidth) box.scrollLeft = x - box.clientWidth / 2;
  }

  // Marks characters from to to (not included) as kind, 'linked',
  // 'error' or 'problem' (the assembler's messages, a list of stretches),
  // or takes the mark away (null). An empty stretch is marked as a thin
  // line where it stands.
  mark(kind, stretch) {
    this.marks[kind] = stretch;
    this.drawMarks();
  }

  drawMarks() {
    const layer = this.layer;
    layer.replaceChildren();
    const text = this.text;
    const all = Object.entries(this.marks).flatMap(([kind, stretch]) =>
      (Array.isArray(stretch) ? stretch : [stretch]).map((each) => [kind, each]));
    for (const [kind, stretch] of all) {
      if (stretch === null || stretch.from > text.length) continue;
      const { charWidth, lineHeight, left, top } = this.measure();
      // A stretch over line ends is marked line by line.
      let from = stretch.from;
      do {
        const lineEnd = text.indexOf('\n', from);
        const to = lineEnd >= 0 && lineEnd < stretch.to ? lineEnd : Math.min(stretch.to, text.length);
        const box = document.createElement('div');
        box.className = `mark ${kind}`;
        const line = this.lineOf(from);
        const column = this.columnOf(from);
        // As wide as the characters are drawn, tabs to their stops.
        const width = to > from ? (this.columnOf(to) - column) * charWidth : 0;
        box.style.left = `${left + column * charWidth}px`;
        box.style.top = `${top + line * lineHeight}px`;
        box.style.width = `${width === 0 ? 2 : width}px`;
        box.style.height = `${lineHeight}px`;
        box.dataset.line = String(line + 1);
        box.dataset.column = String(column + 1);
        box.dataset.from = String(from);
        box.dataset.to = String(to);
        layer.append(box);
        from = to + 1;
      } while (from < stretch.to);
    }
  }
}

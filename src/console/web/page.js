// The page: starts the program in a worker with the query as its command tail, draws
// the screens the worker sends, and sends it the keys. Text only: nothing that comes
// from the query, the field or the program ever becomes markup.
'use strict';
(() => {
  const columns = 80;
  const rows = 25;
  const untouched = 0x07;  // cells the program never wrote: light grey on black

  const screen = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const field = document.getElementById('argument');
  const again = document.getElementById('again');
  const copy = document.getElementById('copy');
  const workerUrl = URL.createObjectURL(
      new Blob([document.getElementById('krelo-worker').textContent], {type: 'text/javascript'}));

  let worker = null;
  let running = false;
  // Code page 437 code -> its character, from the worker; until then ASCII's.
  let glyphs = Array.from({length: 256}, (_, code) => String.fromCharCode(code));
  let codes = null;  // and back, for the keys
  let shown = [];     // the cells of each row as last drawn, to redraw only what changed

  // ---- The query: the command tail ---------------------------------------------

  // Percent-decoded, '+' as a blank; a '%' that starts no escape stays itself, and bytes
  // that are no UTF-8 become U+FFFD.
  function tailOfQuery(search) {
    const text = search.replace(/^\?/, '').replace(/\+/g, ' ');
    const encoder = new TextEncoder();
    const bytes = [];
    let at = 0;
    while (at < text.length) {
      if (/^%[0-9A-Fa-f]{2}/.test(text.slice(at, at + 3))) {
        bytes.push(parseInt(text.slice(at + 1, at + 3), 16));
        at += 3;
        continue;
      }
      let end = text.indexOf('%', at + 1);
      if (end < 0) end = text.length;
      bytes.push(...encoder.encode(text.slice(at, end)));
      at = end;
    }
    return new TextDecoder().decode(new Uint8Array(bytes));
  }

  function queryOfTail(tail) {
    return tail === '' ? '' : '?' + encodeURIComponent(tail);
  }

  // ---- The screen ----------------------------------------------------------------

  const hex = (value) => value.toString(16).toUpperCase().padStart(2, '0');

  function classesOf(attribute) {
    const names = ['f' + (attribute & 0x0F), 'b' + ((attribute >> 4) & 0x07)];
    if (attribute & 0x80) names.push('blink');
    return names.join(' ');
  }

  // One row: a span per run of cells with the same attribute; the cursor's cell alone.
  function rowElement(cells, row, cursorColumn) {
    const element = document.createElement('div');
    const first = (row - 1) * columns;
    let column = 1;
    while (column <= columns) {
      const attribute = cells[(first + column - 1) * 2 + 1];
      let end = column + 1;
      if (column !== cursorColumn) {
        while (end <= columns && end !== cursorColumn &&
               cells[(first + end - 1) * 2 + 1] === attribute) {
          ++end;
        }
      }
      let text = '';
      for (let c = column; c < end; ++c) text += glyphs[cells[(first + c - 1) * 2]];
      const span = document.createElement('span');
      span.className = classesOf(attribute) + (column === cursorColumn ? ' cursor' : '');
      span.dataset.attr = hex(attribute);
      span.textContent = text;
      element.appendChild(span);
      column = end;
    }
    return element;
  }

  function draw(cells, cursorRow, cursorColumn, cursorShown) {
    while (screen.children.length < rows) screen.appendChild(document.createElement('div'));
    for (let row = 1; row <= rows; ++row) {
      const column = cursorShown && row === cursorRow ? cursorColumn : 0;
      const key = cells.subarray((row - 1) * columns * 2, row * columns * 2).join() + '/' + column;
      if (shown[row - 1] === key) continue;
      shown[row - 1] = key;
      screen.replaceChild(rowElement(cells, row, column), screen.children[row - 1]);
    }
    screen.dataset.cursorRow = cursorRow;
    screen.dataset.cursorColumn = cursorColumn;
    screen.dataset.cursorVisible = cursorShown ? 'true' : 'false';
  }

  function blankScreen() {
    const cells = new Uint8Array(columns * rows * 2);
    for (let i = 0; i < columns * rows; ++i) {
      cells[i * 2] = 0x20;
      cells[i * 2 + 1] = untouched;
    }
    return cells;
  }

  // ---- The keys ------------------------------------------------------------------

  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
    'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock']);
  // [character, PC scan code] of the keys without a character of their own text.
  const namedKeys = {
    Enter: [13, 0x1C], Escape: [27, 0x01], Backspace: [8, 0x0E], Tab: [9, 0x0F],
    Home: [0, 0x47], ArrowUp: [0, 0x48], PageUp: [0, 0x49], ArrowLeft: [0, 0x4B],
    ArrowRight: [0, 0x4D], End: [0, 0x4F], ArrowDown: [0, 0x50], PageDown: [0, 0x51],
    Insert: [0, 0x52], Delete: [0, 0x53], F11: [0, 0x85], F12: [0, 0x86],
    Cancel: [0, 0], Pause: [0, 0],  // Ctrl-Break's empty record
  };
  for (let n = 1; n <= 10; ++n) namedKeys['F' + n] = [0, 0x3A + n];
  // The scan codes of the letter and digit keys, by their place on the keyboard.
  const scanCodes = {Space: 0x39, Minus: 0x0C, Equal: 0x0D};
  [['QWERTYUIOP', 0x10], ['ASDFGHJKL', 0x1E], ['ZXCVBNM', 0x2C]].forEach(([keys, first]) => {
    [...keys].forEach((key, i) => { scanCodes['Key' + key] = first + i; });
  });
  [...'1234567890'].forEach((digit, i) => { scanCodes['Digit' + digit] = 0x02 + i; });

  // The PC's key record for a key press, or null for a key that makes none.
  function keyRecordOf(event) {
    if (event.isComposing || modifierKeys.has(event.key)) return null;
    const scan = scanCodes[event.code] || 0;
    if (namedKeys[event.key]) return namedKeys[event.key];
    if ([...event.key].length === 1) {
      if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return [event.key.toUpperCase().charCodeAt(0) & 0x1F, scan];
      if (event.altKey && !event.ctrlKey && scan) return [0, scan];
      const code = codes.get(event.key);
      return [code === undefined ? 0x3F : code, scan];
    }
    return [0, 0];  // a key the PC has not: still a key
  }

  function sendKey(record) {
    if (!running) return;
    delete screen.dataset.awaitingKey;
    worker.postMessage({type: 'key', character: record[0], scan: record[1]});
  }

  screen.addEventListener('keydown', (event) => {
    if (!running || !codes) return;
    const record = keyRecordOf(event);
    if (!record) return;
    event.preventDefault();
    sendKey(record);
  });
  // A tap or a click on the screen is a key: the space bar.
  screen.addEventListener('pointerdown', (event) => {
    if (!running) return;
    event.preventDefault();
    screen.focus({preventScroll: true});
    sendKey([0x20, 0x39]);
  });

  // ---- A run ---------------------------------------------------------------------

  function ended(text) {
    running = false;
    delete screen.dataset.awaitingKey;
    if (worker) worker.terminate();
    worker = null;
    statusLine.textContent = text;
    again.hidden = false;
    copy.hidden = false;
  }

  function run(tail) {
    if (worker) worker.terminate();
    field.value = tail;
    statusLine.textContent = '';
    again.hidden = true;
    copy.hidden = true;
    shown = [];
    draw(blankScreen(), 1, 1, true);
    running = true;
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'charset') {
        glyphs = message.points.map((point) => String.fromCodePoint(point));
        glyphs[0] = ' ';  // code 0 shows a blank too
        codes = new Map(glyphs.map((glyph, code) => [glyph, code]).reverse());
        codes.set(' ', 0x20);
      } else if (message.type === 'screen') {
        draw(message.cells, message.row, message.column, message.cursor);
      } else if (message.type === 'awaiting') {
        screen.dataset.awaitingKey = 'true';  // the fatal report's prompt waits for a key
      } else if (message.type === 'end') {
        ended('krelo ended with status ' + message.status);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      ended('krelo failed: ' + (event.message || 'the worker stopped'));
    };
    worker.postMessage({type: 'start', tail: tail});
    screen.focus({preventScroll: true});
  }

  function runFromQuery() { run(tailOfQuery(location.search)); }

  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const tail = field.value;
    const query = queryOfTail(tail);
    try {
      history.replaceState(null, '', location.pathname + query + location.hash);
    } catch (error) {
      location.search = query;  // loads the page again, which runs from its query
      return;
    }
    run(tail);
  });

  again.addEventListener('click', runFromQuery);

  // The screen as lines of text, each without its trailing blanks.
  function screenText() {
    const lines = [...screen.children].map((row) => row.textContent.replace(/ +$/, ''));
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines.join('\n') + '\n';
  }

  copy.addEventListener('click', async () => {
    const text = screenText();
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch (error) {
      // No clipboard interface outside a secure context: the old way.
    }
    const area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  });

  runFromQuery();
})();

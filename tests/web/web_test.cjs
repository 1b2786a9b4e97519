'use strict';
// krelo's page end to end in one browser engine: runs compared cell for cell with the
// model (krelo_expected_screen, from the counts read off the page), the argument table
// through the query, halting keys and a tap, the fatal report, a query of markup, and
// a window resized and zoomed during a run. The page is served from a server of our own
// on 127.0.0.1 and also opened from file://.
//
//   node web_test.cjs --engine chromium|firefox|webkit --page krelo.html \
//       --model path/to/krelo_expected_screen [--only CASE,...] [--keep DIR]
//
// Waits are for points of the program (an entry on the screen, the status line), with
// time limits far above what a loaded machine needs; nothing sleeps for a fixed time.
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { pathToFileURL } = require('url');
const { launch, sleep } = require('./driver.cjs');

const ROWS = 25;
const COLUMNS = 80;
const PALETTE = [
  '#000000', '#0000AA', '#00AA00', '#00AAAA', '#AA0000', '#AA00AA', '#AA5500', '#AAAAAA',
  '#555555', '#5555FF', '#55FF55', '#55FFFF', '#FF5555', '#FF55FF', '#FFFF55', '#FFFFFF',
];
// Code page 437 as Unicode, as the page shows it (0 and 32 both a blank).
const CP437 =
  ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
  ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const LONG = 60000; // ms: the longest any one wait may take, far above a loaded machine's need

// ---- Arguments --------------------------------------------------------------------------

function parseArguments(argv) {
  const options = { only: null, keep: null, page: process.env.KRELO_WEB_PAGE };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${name} needs a value`);
      return argv[++i];
    };
    if (name === '--engine') options.engine = value();
    else if (name === '--page') options.page = value();
    else if (name === '--model') options.model = value();
    else if (name === '--only') options.only = value().split(',');
    else if (name === '--keep') options.keep = value();
    else throw new Error(`unknown argument ${name}`);
  }
  for (const needed of ['engine', 'page', 'model']) {
    if (!options[needed]) throw new Error(`--${needed} is needed`);
  }
  options.page = path.resolve(options.page);
  options.model = path.resolve(options.model);
  return options;
}

// ---- The model ----------------------------------------------------------------------------

// The model's screen for a run: rows of {text, fg, bg}, its end cursor and status.
function model(args) {
  // The page's screen at start: blanks in light grey on black, the cursor at the top left.
  const result = spawnSync(options.model, ['--size', String(COLUMNS), String(ROWS), '--cursor', '1', '1', ...args]);
  if (result.status !== 0) throw new Error(`${options.model} ${args.join(' ')}: ${result.stderr}`);
  const log = /status (\d+), cursor (\d+) (\d+)/.exec(result.stderr.toString());
  const cells = result.stdout;
  assert.strictEqual(cells.length, 2 * ROWS * COLUMNS, 'the model printed a screen of another size');
  const rows = [];
  for (let r = 0; r < ROWS; r++) {
    let text = '';
    const fg = [];
    const bg = [];
    for (let c = 0; c < COLUMNS; c++) {
      const i = 2 * (r * COLUMNS + c);
      text += CP437[cells[i]];
      fg.push(cells[i + 1] & 0x0f);
      bg.push((cells[i + 1] >> 4) & 0x07);
    }
    rows.push({ text, fg, bg });
  }
  return { rows, status: Number(log[1]), cursor: [Number(log[2]), Number(log[3])] };
}

// ---- The page's screen ----------------------------------------------------------------

// Runs in the page: every row's text, and each cell's colours as palette numbers (the
// colour of the element holding the character, the background of the first one up to
// #screen that has one); a colour off the palette stays a string.
const READ_SCREEN = `
  const palette = arguments[0];
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  if (!screen) return null;
  const index = (css) => {
    const m = /^rgba?\\((\\d+), (\\d+), (\\d+)(?:, ([\\d.]+))?\\)$/.exec(css);
    if (!m || (m[4] !== undefined && Number(m[4]) !== 1)) return css;
    const hex = '#' + [m[1], m[2], m[3]].map((v) => Number(v).toString(16).padStart(2, '0')).join('').toUpperCase();
    const i = palette.indexOf(hex);
    return i < 0 ? hex : i;
  };
  const colours = new Map();
  const coloursOf = (element) => {
    if (!colours.has(element)) {
      let background = 'transparent';
      for (let e = element; e; e = e.parentElement) {
        const b = getComputedStyle(e).backgroundColor;
        if (b !== 'transparent' && !/^rgba\\(.*, 0\\)$/.test(b)) { background = b; break; }
        if (e === screen) break;
      }
      colours.set(element, [index(getComputedStyle(element).color), index(background)]);
    }
    return colours.get(element);
  };
  const rows = [];
  for (const row of screen.children) {
    const fg = [];
    const bg = [];
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const [f, b] = coloursOf(node.parentElement);
      for (let i = 0; i < node.data.length; i++) { fg.push(f); bg.push(b); }
    }
    rows.push({ text: row.textContent, fg, bg, display: getComputedStyle(row).display });
  }
  return {
    rows,
    cursor: [Number(screen.dataset.cursorRow), Number(screen.dataset.cursorColumn)],
    cursorShown: screen.dataset.cursorVisible,
    status: status ? status.textContent : null,
    awaiting: screen.dataset.awaitingKey === 'true',
  };`;

// Cheaper, for waits: the rows' text and the status.
const READ_TEXT = `
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  return {
    rows: screen ? [...screen.children].map((row) => row.textContent) : [],
    status: status ? status.textContent : null,
    awaiting: screen ? screen.dataset.awaitingKey === 'true' : false,
  };`;

const ENTRY = /#\s*%?(\d+) =\s+(%?-?[\d,]+)/g;

// The counts of the entries a screen read shows, rows joined so that an entry wrapped at
// the edge reads whole.
function countsOf(screen) {
  return [...screen.rows.map((row) => row.text).join('').matchAll(ENTRY)].map((m) => m[2].replace(/^%/, '').replace(/,/g, ''));
}

// The fatal report's code location differs from build to build.
const maskAddress = (text) => text.replace(/(at address )[0-9A-F]{4}:[0-9A-F]{4}/, '$1XXXX:XXXX');

// The page's screen against the model's, cell for cell: a list of the differences.
function differences(got, want, { cursor = true } = {}) {
  const problems = [];
  if (got.rows.length !== ROWS) problems.push(`${got.rows.length} rows, want ${ROWS}`);
  got.rows.forEach((row, r) => {
    if (row.text.length !== COLUMNS) problems.push(`row ${r + 1} has ${row.text.length} characters: |${row.text}|`);
    if (/^(inline|contents|none)/.test(row.display)) problems.push(`row ${r + 1} is not a block (${row.display})`);
  });
  for (let r = 0; r < Math.min(ROWS, got.rows.length); r++) {
    const g = got.rows[r];
    const w = want.rows[r];
    const gotText = maskAddress(g.text);
    const wantText = maskAddress(w.text);
    for (let c = 0; c < COLUMNS; c++) {
      if (gotText[c] !== wantText[c] || g.fg[c] !== w.fg[c] || g.bg[c] !== w.bg[c]) {
        problems.push(
          `row ${r + 1} differs from column ${c + 1}:\n  want |${w.text}| colours ${w.fg[c]} on ${w.bg[c]}\n` +
            `  got  |${g.text}| colours ${g.fg[c]} on ${g.bg[c]}`,
        );
        break;
      }
    }
  }
  if (cursor && (got.cursor[0] !== want.cursor[0] || got.cursor[1] !== want.cursor[1])) {
    problems.push(`cursor at ${got.cursor.join(' ')}, the model's at ${want.cursor.join(' ')}`);
  }
  // At every end the cursor is shown again.
  if (cursor && got.status && got.cursorShown !== 'true') problems.push(`cursor not shown at the end (${got.cursorShown})`);
  return problems;
}

function expectScreen(got, want, what, how) {
  const problems = differences(got, want, how);
  if (problems.length) throw new Error(`${what}: the screen differs from the model:\n${problems.join('\n')}`);
}

// ---- Waiting for points of the program ------------------------------------------------

let browser;

// Polls the page until test(state) holds; the state read last goes into the error.
async function waitFor(what, test, { read = READ_TEXT, limit = LONG } = {}) {
  const start = Date.now();
  let state;
  for (;;) {
    state = await browser.evalJs(read, PALETTE);
    if (state && test(state)) return state;
    if (Date.now() - start > limit) {
      const shown = state ? state.rows.map((row) => `  |${row.text ?? row}|`).join('\n') : '  (no #screen)';
      throw new Error(`timed out after ${limit / 1000} s waiting for ${what}; status "${state?.status}", the screen:\n${shown}`);
    }
    await sleep(50);
  }
}

const shows = (text) => (state) => state.rows.some((row) => row.includes(text));
const ended = (state) => state.status !== null && state.status !== '';
const firstEntry = shows('#  1 =');
const banner = (state) => state.rows.length > 2 && state.rows[2].includes('seconds.');

async function readScreen() {
  return browser.evalJs(READ_SCREEN, PALETTE);
}

function expectStatus(state, status) {
  assert.strictEqual(state.status, `krelo ended with status ${status}`, 'the status line');
}

// The banner's duration line for a run of that many seconds.
const bannerLine = (seconds) => `  A counter is incremented for each of  ${seconds}  seconds.`.padEnd(COLUMNS);

// ---- Where the page is opened from ----------------------------------------------------

let server;
const requests = [];

function startServer(page) {
  return new Promise((resolve) => {
    server = http.createServer((req, res) => {
      requests.push(req.url);
      if (req.url.split('?')[0] === '/krelo.html') {
        res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
        res.end(fs.readFileSync(page));
      } else {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('not found');
      }
    });
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}/krelo.html`));
  });
}

let httpPage;
let filePage;
// Firefox opens a file in each engine's file case (run3_file) only: its navigations to
// files are the ones that hang now and then.
const pageFor = () => (browser.engine === 'firefox' ? httpPage : filePage);
const at = (base, query) => (query === undefined ? base : `${base}?${query}`);

// A command tail as the query that gives the page those bytes: the page reads the
// query as UTF-8 and each character as its code page 437 byte, so a byte above 127
// goes as its character's UTF-8, the others as %HH.
function queryOf(bytes) {
  return [...bytes]
    .map((b) => {
      if (b >= 0x80) return encodeURIComponent(CP437[b]);
      const c = String.fromCharCode(b);
      return /[A-Za-z0-9]/.test(c) ? c : '%' + b.toString(16).toUpperCase().padStart(2, '0');
    })
    .join('');
}

// ---- The cases --------------------------------------------------------------------------

// The long cases go in parts (NAME:K/N, the Kth of N), so that tests of the parts can
// run side by side: the Kth of N about equal slices of a list.
const WHOLE = { part: 1, of: 1 };
function partOf(list, { part, of }) {
  const size = Math.ceil(list.length / of);
  return list.slice((part - 1) * size, part * size);
}

// A 3-second run: the screen the model's for the counts shown, the status 0.
async function run3(base) {
  await browser.open(at(base, '3'));
  await waitFor('the end of the run', ended);
  const got = await readScreen();
  expectStatus(got, 0);
  const counts = countsOf(got);
  assert.strictEqual(counts.length, 3, `${counts.length} entries, want 3`);
  assert.strictEqual(got.rows[2].text, bannerLine(3));
  const want = model(['--tail', '3', ...counts]);
  expectScreen(got, want, '3-second run');
  // Copy gives the report as lines; the clipboard itself is the browser's, so the page's
  // call to it is caught here.
  await browser.evalJs(`
    window.kreloCopied = null;
    Object.defineProperty(navigator, 'clipboard', { configurable: true,
      value: { writeText: (text) => { window.kreloCopied = text; return Promise.resolve(); } } });`);
  await browser.click('#copy');
  const start = Date.now();
  let copied;
  while ((copied = await browser.evalJs('return window.kreloCopied')) === null && Date.now() - start < LONG) await sleep(50);
  const lines = want.rows.map((row) => row.text.trimEnd());
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  assert.strictEqual(copied, lines.join('\n') + '\n', 'the text Copy gives');
  return `counts ${counts.join(' ')}, copied`;
}

// The table's escapes (\t \n \r \\ \xHH) as bytes.
function unescaped(text) {
  const out = [];
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '\\' && i + 1 < text.length) {
      const c = text[i + 1];
      if (c === 'x' && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 2, i + 4))) {
        out.push(parseInt(text.slice(i + 2, i + 4), 16));
        i += 3;
        continue;
      }
      out.push({ t: 9, n: 10, r: 13 }[c] ?? c.charCodeAt(0));
      i++;
    } else {
      out.push(text.charCodeAt(i));
    }
  }
  return Buffer.from(out);
}

const FATAL = { mismatch: 'Type mismatch', overflow: 'Overflow' };
const PROMPT = 'Hit any key to return to system';

// Every row of the argument table through the query: the duration in the banner, or the
// fatal report. A run is left as soon as its banner shows; the next row's run ends it.
// The query replaced without a load, then Run again: the new query's run. The answer
// comes once a row shows one of the texts (or the run ended), within 10 s: one call for
// a row instead of a poll from here for each look at the screen.
const RUN_AGAIN_WITH = `
  const [query, texts] = arguments;
  history.replaceState(null, '', location.pathname + query);
  document.getElementById('again').click();
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const shown = () => status.textContent !== '' ||
    [...screen.children].some((row) => texts.some((text) => row.textContent.includes(text)));
  const start = Date.now();
  return new Promise((resolve) => {
    const look = () => (shown() || Date.now() - start > 10000 ? resolve(true) : setTimeout(look, 5));
    look();
  });`;

async function argumentTable(part = WHOLE) {
  const table = path.join(__dirname, '..', 'data', 'arguments.tsv');
  const rows = partOf(
    fs
      .readFileSync(table, 'latin1')
      .split('\n')
      .filter((line) => line && !line.startsWith('#'))
      .map((line) => line.split('\t')),
    part,
  );
  const failures = [];
  let sinceLoad = Infinity;
  for (const [argument, x, seconds] of rows) {
    const tail = unescaped(argument);
    try {
      // A row in fifty loads the page; the others go through its Run again, which reads
      // the query as a load does. WebKit allows a page 100 history.replaceState calls
      // in 10 seconds.
      if (sinceLoad < 50) {
        const texts = [PROMPT, seconds === '0' ? '#  1 =' : 'seconds.'];
        await browser.evalJs(RUN_AGAIN_WITH, `?${queryOf(tail)}`, texts);
        sinceLoad++;
      } else {
        await browser.open(at(httpPage, queryOf(tail)));
        sinceLoad = 1;
      }
      if (seconds === '-' || seconds === '0') {
        // No banner before a type mismatch or an overflow; no entry before the division.
        const state = await waitFor('the prompt', (s) =>
          shows(PROMPT)(s) || ended(s) || (seconds === '-' ? banner(s) : firstEntry(s)));
        const message = seconds === '-' ? FATAL[x] : 'Division by zero';
        const report = new RegExp(`^${message} in module ZRQKRELO at address [0-9A-F]{4}:[0-9A-F]{4} *$`);
        if (!state.rows.some((row) => report.test(row)) || !shows(PROMPT)(state)) {
          throw new Error(`no "${message}" report with its prompt; rows 2 to 5: ${state.rows.slice(1, 5).map((row) => `|${row.trimEnd()}|`).join(' ')}`);
        }
        if (seconds === '0' && state.rows[2] !== bannerLine(0)) throw new Error(`banner |${state.rows[2]}|`);
      } else {
        const state = await waitFor('the banner', (s) => banner(s) || shows(PROMPT)(s) || ended(s));
        if (state.rows[2] !== bannerLine(seconds)) throw new Error(`banner |${state.rows[2]}|, want ${seconds} seconds`);
      }
    } catch (error) {
      failures.push(`"${argument}" (query ?${queryOf(tail)}): ${error.message}`);
      // A page that fails them all would hold the test for a wait per row.
      if (failures.length >= 10) {
        failures.push('(the rows after these not tried)');
        break;
      }
    }
  }
  // The query's own forms: '+' and %20 as blanks, no query at all.
  const forms = partOf([['4+5', 45], ['4%205', 45], [undefined, 30]], part);
  for (const [query, seconds] of forms) {
    await browser.open(at(httpPage, query));
    const state = await waitFor('the banner', banner);
    if (state.rows[2] !== bannerLine(seconds)) failures.push(`query ${query}: banner |${state.rows[2]}|, want ${seconds}`);
  }
  if (failures.length) throw new Error(`${failures.length} of ${rows.length + forms.length} rows:\n${failures.join('\n')}`);
  return `${rows.length} rows and ${forms.length} forms of the query`;
}

// A key after the first entry: the run halts after the second's entry with the halting
// line, the screen the model's with the key at that entry.
async function halt(press, what) {
  await browser.open(at(httpPage, '9'));
  await waitFor('the first entry', firstEntry);
  assert.strictEqual((await readScreen()).cursorShown, 'false', 'the cursor during the run');
  await press();
  await waitFor(`the end after ${what}`, ended, { limit: 30000 });
  const got = await readScreen();
  expectStatus(got, 0);
  const counts = countsOf(got);
  // The entry after the key's second; a loaded machine may take the key a second later.
  assert.ok(counts.length >= 2 && counts.length <= 3, `${what}: ${counts.length} entries, want 2`);
  expectScreen(got, model(['--tail', '9', '--key-at', String(counts.length), ...counts]), what);
  return `${counts.length} entries`;
}

// Each key halts a run of its own, some seconds long.
async function keys(part = WHOLE) {
  const results = [];
  for (const key of partOf(['x', 'Ctrl-C', 'ArrowRight', 'Enter', 'Escape', 'F1'], part)) {
    results.push(`${key}: ${await halt(() => browser.key(key), key)}`);
  }
  return results.join(', ');
}

// A click and a finger's tap on the screen are keys too.
async function tap() {
  const click = await halt(() => browser.click('#screen'), 'a click on the screen');
  const touch = await halt(async () => {
    await browser.evalJs(`document.getElementById('screen').addEventListener('pointerdown',
      (event) => { window.kreloPointer = event.pointerType; }, { capture: true })`);
    await browser.tap('#screen');
  }, 'a tap on the screen');
  // WebKitGTK's WebDriver turns a touch into the mouse's events.
  const pointer = await browser.evalJs('return window.kreloPointer');
  assert.strictEqual(pointer, browser.engine === 'webkit' ? 'mouse' : 'touch', 'the tap\'s pointer');
  return `click: ${click}, tap: ${touch}`;
}

// The fatal report after the screen's contents, its prompt, the key, status 255.
async function fatal() {
  await browser.open(at(pageFor(), '3.5%25'));
  const shown = await waitFor('the prompt', shows(PROMPT));
  assert.strictEqual(shown.status, '', 'the status before the key');
  const want = model(['--tail', '3.5%']);
  expectScreen(await readScreen(), want, 'at the prompt', { cursor: false });
  // A key before the prompt's wait is dropped, as on every platform: the key goes once
  // the page says that the wait has begun (#screen's data-awaiting-key), and that one
  // key must end the program.
  const waiting = await waitFor("the prompt's wait", (state) => state.awaiting);
  assert.strictEqual(waiting.status, '', 'the status while the prompt waits');
  await browser.key('Enter');
  await waitFor('the end after the key', ended);
  const got = await readScreen();
  expectStatus(got, 255);
  expectScreen(got, want, 'after the key');
  return 'Type mismatch, prompt, key, 255';
}

// A query of markup stays text: the default 30-second run, no element added, no
// script run.
async function markup() {
  const query = '<img src=x onerror=alert(1)>';
  // The page's elements outside the screen, as with a query of plain text.
  const elements = `const screen = document.getElementById('screen');
    return [...document.querySelectorAll('*')].filter((e) => !screen.contains(e))
      .map((e) => e.tagName + (e.id ? '#' + e.id : '')).join(' ');`;
  await browser.open(at(httpPage, 'x'));
  await waitFor('the banner', banner);
  const plain = await browser.evalJs(elements);
  await browser.open(at(httpPage, query));
  await waitFor('the banner', banner);
  assert.strictEqual(await browser.evalJs(elements), plain, 'the elements outside the screen');
  const count = () => browser.evalJs("return document.querySelectorAll('img, [onerror]').length");
  assert.strictEqual(await count(), 0, 'an element was made of the query');
  assert.strictEqual(await browser.evalJs("return document.getElementById('argument').value"), query, 'the field');
  await waitFor('the first entry', firstEntry);
  await browser.key('x');
  await waitFor('the end', ended);
  const got = await readScreen();
  expectStatus(got, 0);
  assert.strictEqual(got.rows[2].text, bannerLine(30));
  const counts = countsOf(got);
  expectScreen(got, model(['--tail', query, '--key-at', String(counts.length), ...counts]), 'markup query');
  assert.strictEqual(await count(), 0, 'an element was made of the query');
  assert.deepStrictEqual(browser.dialogs, [], 'a dialog was opened');
  return 'banner 30, no element, no dialog';
}

// The field: Enter runs what was typed and makes it the query; the buttons show at the
// end only; Run again runs the query once more.
async function field() {
  const hidden = "return ['again', 'copy'].map((id) => document.getElementById(id).hidden)";
  await browser.open(at(pageFor(), '1'));
  const start = await browser.evalJs(READ_TEXT);
  if (start.status === '') assert.deepStrictEqual(await browser.evalJs(hidden), [true, true], 'the buttons while running');
  await waitFor('the end of the first run', ended);
  assert.deepStrictEqual(await browser.evalJs(hidden), [false, false], 'the buttons at the end');
  assert.strictEqual(await browser.evalJs("return document.getElementById('argument').value"), '1', 'the field at start');
  await browser.click('#argument');
  await browser.evalJs("document.getElementById('argument').value = ''");
  await browser.type('2');
  await browser.key('Enter');
  await waitFor('the run of the field', (s) => s.rows[2] === bannerLine(2) && ended(s) === false);
  let got = await waitFor('its end', ended, { read: READ_SCREEN });
  expectStatus(got, 0);
  assert.strictEqual(await browser.evalJs('return location.search'), '?2', 'the query after Enter');
  expectScreen(got, model(['--tail', '2', ...countsOf(got)]), 'the run of the field');
  await browser.click('#again');
  await waitFor('the run again', (s) => s.status === '');
  got = await waitFor('its end', ended, { read: READ_SCREEN });
  expectStatus(got, 0);
  expectScreen(got, model(['--tail', '2', ...countsOf(got)]), 'the run again');
  return 'field, query ?2, run again';
}

// Resizes and zooms during a run change the scale only: the screen fits the window each
// time, and the final screen is the model's.
async function resize() {
  await browser.open(at(httpPage, '4'));
  await waitFor('the first entry', firstEntry);
  const sizes = [
    [360, 640, 1],
    [1600, 900, 1],
    [1024, 768, 2],
    [1024, 768, 0.5],
    [800, 600, 1.5],
    [1024, 768, 1],
  ];
  const fits = `
    const r = document.getElementById('screen').getBoundingClientRect();
    return { fits: r.width > 0 && r.right <= innerWidth + 1 && r.bottom <= innerHeight + 1,
             rect: [r.left, r.top, r.width, r.height].map(Math.round), window: [innerWidth, innerHeight] };`;
  const seen = [];
  for (const [width, height, zoom] of sizes) {
    await browser.viewport(width, height, zoom);
    // WebKit's stand-in for the browser's zoom is the page's own; the window's size
    // there is the outer one. The fit is checked where the size is the page's own.
    if (browser.engine !== 'webkit') {
      const start = Date.now();
      let state;
      while (!(state = await browser.evalJs(fits)).fits) {
        if (Date.now() - start > 10000) throw new Error(`at ${width}x${height} zoom ${zoom}: the screen ${JSON.stringify(state)} does not fit`);
        await sleep(50);
      }
      seen.push(`${state.window.join('x')}: ${state.rect[2]}x${state.rect[3]}`);
    }
  }
  await waitFor('the end of the run', ended);
  const got = await readScreen();
  expectStatus(got, 0);
  const counts = countsOf(got);
  assert.strictEqual(counts.length, 4, `${counts.length} entries, want 4`);
  expectScreen(got, model(['--tail', '4', ...counts]), 'after resizes and zooms');
  return seen.join(', ') || 'sizes set';
}

// ---- Main -------------------------------------------------------------------------------

const options = parseArguments(process.argv.slice(2));

const CASES = {
  run3_http: () => run3(httpPage),
  run3_file: () => run3(filePage),
  table: argumentTable,
  keys,
  tap,
  fatal,
  markup,
  field,
  resize,
};
const IN_PARTS = new Set(['table', 'keys']);

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `krelo-web-${options.engine}-`));
  const names = options.only || Object.keys(CASES);
  // NAME, or NAME:K/N for the Kth part of N of a case that takes parts.
  const caseOf = (name) => {
    const [, base, part, of] = name.match(/^([a-z0-9_]+)(?::([1-9][0-9]*)\/([1-9][0-9]*))?$/) || [];
    if (!CASES[base] || (part && !IN_PARTS.has(base)) || Number(part) > Number(of)) throw new Error(`no case ${name}`);
    return () => CASES[base](part ? { part: Number(part), of: Number(of) } : WHOLE);
  };
  const runs = names.map(caseOf);
  httpPage = await startServer(options.page);
  filePage = pathToFileURL(options.page).href;
  let failed = 0;
  let passed = 0;
  const started = Date.now();
  browser = await launch(options.engine, { work });
  console.log(`${options.engine}: ${browser.version}; page ${options.page}`);
  try {
    for (const [index, name] of names.entries()) {
      const start = Date.now();
      try {
        const note = await runs[index]();
        passed++;
        console.log(`ok: ${options.engine} ${name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${note}`);
      } catch (error) {
        failed++;
        console.log(`FAIL: ${options.engine} ${name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${error.message}`);
        if (options.keep) {
          fs.mkdirSync(options.keep, { recursive: true });
          await browser.screenshot(path.join(options.keep, `${options.engine}-${name}.png`)).catch(() => {});
        }
        // The next case in a browser of its own, so that a browser left stuck by this
        // one fails this case only.
        await browser.close().catch(() => {});
        browser = await launch(options.engine, { work: fs.mkdtempSync(path.join(work, 'again-')) });
      }
    }
    // The page makes no request of its own (not even for an icon): the server saw the
    // page and nothing else.
    const others = requests.filter((url) => url.split('?')[0] !== '/krelo.html');
    if (others.length) {
      failed++;
      console.log(`FAIL: ${options.engine}: the page asked the server for ${others.join(', ')}`);
    }
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${options.engine}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(`FAIL: ${options.engine}: ${error.stack || error}`);
  process.exit(1);
});

// krelo.html's counts against the bare loop's (bench-web.html), alternating in one
// browser session: each round runs krelo.html?SECONDS, then the bare loop for as many
// seconds. Prints each round's median counts and, last, the ratio of the medians of all
// rounds' seconds: medians, because on a shared machine single seconds fall by half when
// another job takes the core. The first second of each run is left out: it is the one in
// which a browser may still be compiling the loop again, optimised.
//   node ratio.mjs BUILD_WEB_DIR [SECONDS] [ROUNDS] [chromium|firefox|webkit]
// Chromium through chromium.mjs; Firefox and WebKit through the web tests' driver
// (tests/web/driver.cjs, with the node modules of tests/web/install.sh on NODE_PATH).
import {createRequire} from 'node:module';
import {mkdtempSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {openChromium} from './chromium.mjs';

const [dir, secondsText = '8', roundsText = '3', engine = 'chromium'] = process.argv.slice(2);

// The same few calls over either driver.
async function openBrowser() {
  if (engine === 'chromium') {
    const browser = await openChromium();
    return {navigate: (url) => browser.navigate(url), evaluate: (e) => browser.evaluate(e),
      close: () => browser.close()};
  }
  const require = createRequire(import.meta.url);
  const here = dirname(fileURLToPath(import.meta.url));
  const {launch} = require(join(here, '../../tests/web/driver.cjs'));
  const browser = await launch(engine, {work: mkdtempSync(join(tmpdir(), 'krelo-ratio-'))});
  return {navigate: (url) => browser.open(url),
    evaluate: (e) => browser.evalJs(`return (async () => ${e})();`), close: () => browser.close()};
}

const seconds = Number(secondsText);
const rounds = Number(roundsText);
const pageUrl = pathToFileURL(join(resolve(dir), 'krelo.html')).href;
const benchUrl = pathToFileURL(join(resolve(dir), 'bench-web.html')).href;

const until = (condition) => `new Promise((done) => {
  const look = () => (${condition}) ? done() : setTimeout(look, 100);
  look();
})`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const half = sorted.length >> 1;
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};
const steady = (counts) => counts.slice(1);

const browser = await openBrowser();
const version = await browser.evaluate('navigator.userAgent');
const allKrelo = [];
const allBare = [];
try {
  for (let round = 1; round <= rounds; ++round) {
    await browser.navigate(`${pageUrl}?${seconds}`);
    await browser.evaluate(until(`document.getElementById('status').textContent !== ''`));
    const screen = await browser.evaluate(`document.getElementById('screen').textContent`);
    const krelo = [...screen.matchAll(/#\s*\d+ =\s*%?([\d,]+)/g)].map((m) => Number(m[1].replace(/,/g, '')));
    if (krelo.length !== seconds) throw new Error(`krelo.html gave ${krelo.length} entries`);

    await browser.navigate(`${benchUrl}?${seconds}`);
    await browser.evaluate(until(`document.getElementById('status').textContent === 'done'`));
    const bare = (await browser.evaluate(`document.getElementById('counts').textContent`))
        .split(' ').map(Number);

    const k = median(steady(krelo));
    const b = median(steady(bare));
    allKrelo.push(...steady(krelo));
    allBare.push(...steady(bare));
    console.log(`round ${round}: krelo ${Math.round(k)}  bare ${Math.round(b)}  ratio ${(k / b).toFixed(3)}` +
        `  (krelo ${krelo.join(' ')}; bare ${bare.join(' ')})`);
  }
} finally {
  await browser.close();
}
console.log(`# ${version}`);
const k = median(allKrelo);
const b = median(allBare);
console.log(`ratio ${(k / b).toFixed(3)} (medians: krelo ${Math.round(k)}, bare ${Math.round(b)})`);

// The page from the release zip in headless Chromium, from file://: a 2-second run ends
// with status 0 and two entries; the fatal report's prompt takes a key and ends with 255.
//   node web_check.mjs PAGE
import {pathToFileURL} from 'node:url';

import {openChromium} from '../../bench/web/chromium.mjs';

const page = pathToFileURL(process.argv[2]).href;
const status = `document.getElementById('status').textContent`;
const screen = `document.getElementById('screen').textContent`;
const until = (condition) => `new Promise((done) => {
  const look = () => (${condition}) ? done() : setTimeout(look, 50);
  look();
})`;

const browser = await openChromium();
const failures = [];
try {
  await browser.navigate(`${page}?2`);
  await browser.evaluate(until(`${status} !== ''`));
  const entries = (await browser.evaluate(screen)).match(/#\s*\d+ =/g) || [];
  if (await browser.evaluate(status) !== 'krelo ended with status 0' || entries.length !== 2) {
    failures.push(`a 2-second run: "${await browser.evaluate(status)}", ${entries.length} entries`);
  }
  await browser.navigate(`${page}?3.5%25`);
  await browser.evaluate(until(`document.getElementById('screen').dataset.awaitingKey`));
  await browser.key('x', 'KeyX', 88);
  await browser.evaluate(until(`${status} !== ''`));
  const text = await browser.evaluate(screen);
  if (await browser.evaluate(status) !== 'krelo ended with status 255' ||
      !text.includes('Type mismatch in module ZRQKRELO at address')) {
    failures.push(`the fatal report: "${await browser.evaluate(status)}"`);
  }
} finally {
  await browser.close();
}
if (failures.length) {
  console.log(failures.join('\n'));
  process.exit(1);
}

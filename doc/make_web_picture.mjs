// Makes doc/web-report.png: a real 6-second run of krelo.html in headless Chromium,
// photographed once the page says that krelo has ended.
//   node doc/make_web_picture.mjs build-web/krelo.html doc/web-report.png
import {writeFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {openChromium} from '../bench/web/chromium.mjs';

const [page = 'build-web/krelo.html', out = 'doc/web-report.png'] = process.argv.slice(2);
const browser = await openChromium({width: 900, height: 560});
try {
  await browser.navigate(`${pathToFileURL(resolve(page)).href}?6`);
  await browser.evaluate(`new Promise((done) => {
    const look = () => document.getElementById('status').textContent ? done() : setTimeout(look, 100);
    look();
  })`);
  // The picture shows the report, not the focus ring of the screen.
  await browser.evaluate(`document.activeElement.blur()`);
  writeFileSync(out, await browser.screenshot());
} finally {
  await browser.close();
}

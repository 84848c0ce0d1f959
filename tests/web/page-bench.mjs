// Times the page's full render of bench-picture.png, the best of three, as the page reports it.
//   node page-bench.mjs URL MODE
import {createRequire} from 'node:module';
import process from 'node:process';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.PLAYWRIGHT_CORE ?? 'playwright-core');
const [url, mode] = process.argv.slice(2);
// From a press and release on the cold/hot slider's track to the last change of the dialog's
// face, the median of five.
async function previewAfterRelease(page) {
  await page.click('#dialog');
  const field = page.locator('.dialog-window input[data-id="85"]');
  await field.waitFor({timeout: 60000});
  // The preview has changed since `after`, and then no more for 400 ms.
  const quiet = (after) => page.waitForFunction((since) => {
    const layer = window.corvantixDialogs;
    return layer.lastFaceAt > since && performance.now() - layer.lastFaceAt > 400;
  }, after, {timeout: 60000, polling: 50});
  await quiet(0);
  const box = await field.boundingBox();
  const times = [];
  for (let run = 0; run < 5; ++run) {
    await page.mouse.move(box.x - 120 + run * 20, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    const released = await page.evaluate(() => performance.now());
    await quiet(released);
    times.push(await page.evaluate((at) => window.corvantixDialogs.lastFaceAt - at, released));
  }
  await page.click('.dialog-window button.dialog-control:text-is("Cancel")');
  times.sort((a, b) => a - b);
  return Math.round(times[2]);
}

const browser = await chromium.launch({executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                       args: process.getuid?.() === 0 ? ['--no-sandbox'] : []});
try {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('#glue:not([disabled])', {timeout: 30000});
  const engine = await page.textContent('#engine');
  await page.setInputFiles('#picture', []);
  const picture = await (await fetch(new URL('bench-picture.png', url))).arrayBuffer();
  await page.setInputFiles('#picture', {name: 'bench.png', mimeType: 'image/png', buffer: Buffer.from(picture)});
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('4000 × 3000'));
  let best = Infinity;
  for (let run = 0; run < 3; ++run) {
    await page.click('#apply');
    await page.waitForFunction(() => /^Done in \d+ ms/.test(document.getElementById('status').textContent),
                               null, {timeout: 120000});
    best = Math.min(best, Number((await page.textContent('#status')).match(/\d+/)[0]));
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  }
  console.log(`browser, ${mode} (${engine.trim()}): ${best} ms`);
  if (mode === 'isolated') console.log(`dialog preview after a slider release, fit zoom: ${await previewAfterRelease(page)} ms`);
} finally {
  await browser.close();
}

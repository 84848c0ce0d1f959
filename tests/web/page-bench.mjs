// Times the page's full render of bench-picture.png, the best of three, as the page reports it.
//   node page-bench.mjs URL MODE
import {createRequire} from 'node:module';
import process from 'node:process';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.PLAYWRIGHT_CORE ?? 'playwright-core');
const [url, mode] = process.argv.slice(2);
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
} finally {
  await browser.close();
}

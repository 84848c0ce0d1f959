// Drives the page in Chromium as a person would: opens the sample, picks a glue, drags a slider,
// types a setting, applies, and saves the downloaded PNG.
//   node page-scenario.mjs URL OUT.png [--single]
// --single: the page is served without cross-origin isolation and must say it renders on one
// thread. Prints the settings the page sent, for the caller to replay with corvantix apply.
import {createRequire} from 'node:module';
import process from 'node:process';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.PLAYWRIGHT_CORE ?? 'playwright-core');
const [url, outPath, mode] = process.argv.slice(2);
const single = mode === '--single';

function fail(message) {
  console.error(`page-scenario: ${message}`);
  process.exit(1);
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
try {
  const page = await browser.newPage({acceptDownloads: true});
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForSelector('#glue:not([disabled])', {timeout: 30000});
  const engine = await page.textContent('#engine');
  if (single !== engine.includes('one thread')) fail(`the page says "${engine}"`);

  await page.click('#sample');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('640 × 400'));
  await page.selectOption('#glue', 'screen');
  // A drag along the slider's track, then the exact value typed with the keyboard.
  const slider = page.locator('#slider-sun-radius');
  const box = await slider.boundingBox();
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2, {steps: 5});
  await page.mouse.up();
  await slider.focus();
  const dragged = Number(await slider.inputValue());
  for (let value = dragged; value < 40; ++value) await page.keyboard.press('ArrowRight');
  for (let value = dragged; value > 40; --value) await page.keyboard.press('ArrowLeft');
  await page.fill('#more', 'sun type=eclipse; random seed=7');
  await page.click('#apply');
  await page.waitForSelector('#download:not(.disabled)', {timeout: 60000});
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await download.saveAs(outPath);
  if (problems.length) fail(`the page reported: ${problems.join('; ')}`);
  const sent = await page.evaluate(() => {
    const parts = [`glue=${document.getElementById('glue').value}`];
    for (const input of document.querySelectorAll('#sliders input')) parts.push(`${input.dataset.parameter}=${input.value}`);
    return [...parts, ...document.getElementById('more').value.split(';').map((s) => s.trim())];
  });
  console.log(sent.join('\n'));
} finally {
  await browser.close();
}

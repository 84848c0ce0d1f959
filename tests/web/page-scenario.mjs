// Drives the page in Chromium as a person would: opens the sample, picks a glue, drags a slider,
// types a setting, applies, and saves the downloaded PNG.
//   node page-scenario.mjs URL OUT.png [--single | --dialog | --dots | --load | --extras]
// --single: the page is served without cross-origin isolation and must say it renders on one
// thread. --dialog: the same through the filter's own dialog on the page, accepted with OK.
// Prints the settings the run used, one NAME=VALUE a line, for the caller to replay with
// corvantix apply. --extras: the About box from the page (its website button opens a tab, which
// loads nothing: no request leaves the machine), the quick-reference card, a drag of the dialog
// by its caption (after which the plug-in places its tips where the dialog went), and a catalog page of the sample settings files (saved to
// OUT.png.html).
import {createRequire} from 'node:module';
import process from 'node:process';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.PLAYWRIGHT_CORE ?? 'playwright-core');
const [url, outPath, mode] = process.argv.slice(2);
const single = mode === '--single';
const throughDialog = mode === '--dialog';
const dots = mode === '--dots';
const load = mode === '--load';
const extras = mode === '--extras';

function fail(message) {
  console.error(`page-scenario: ${message}`);
  process.exit(1);
}

// The sun's radius typed into its value field, a glue picked from the list, a press on the
// cold/hot slider's track, a tooltip, then OK.
async function runDialog(page) {
  await openDialog(page);
  const field = page.locator('.dialog-window input[data-id="86"]');
  await field.hover();
  await page.waitForSelector('.dialog-tip:not([hidden])', {timeout: 5000});
  const tip = await page.textContent('.dialog-tip');
  if (!tip.trim()) fail('the value field\'s tooltip is empty');
  await field.click({clickCount: 3});
  await page.keyboard.type('44');
  await page.selectOption('.dialog-window select[data-id="73"]', 'screen');
  const coldHot = await page.locator('.dialog-window input[data-id="85"]').boundingBox();
  await page.mouse.click(coldHot.x - 60, coldHot.y + coldHot.height / 2);
  // The sun's swatch opens the colour chooser.
  await page.click('.dialog-window button[data-id="7"]');
  await page.fill('.colour-panel input[type=color]', '#ff8000');
  await page.click('.colour-panel button:text-is("OK")');
  // Save: the settings file comes down as a download, for corvantix preset to read.
  await page.click('.dialog-window button[data-id="26"]');
  await page.fill('#file-name', 'browser-look');
  const [saved] = await Promise.all([page.waitForEvent('download'), page.click('.file-panel button:text-is("Save")')]);
  if (saved.suggestedFilename() !== 'browser-look.r4u') fail(`the settings file came as ${saved.suggestedFilename()}`);
  await saved.saveAs(`${outPath}.r4u`);
  // The PSD export, behind its progress window, comes down the same way.
  await page.click('.dialog-window button[data-id="117"]');
  const [psd] = await Promise.all([page.waitForEvent('download', {timeout: 60000}),
                                   page.click('.file-panel button:text-is("Save")')]);
  await psd.saveAs(`${outPath}.psd`);
  await page.click('.dialog-window button.dialog-control:text-is("OK")');
  await page.waitForSelector('#download:not(.disabled)', {timeout: 60000});
  if (await page.locator('.dialog-window').count()) fail('the dialog stayed open after OK');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await download.saveAs(outPath);
  const recorded = (await page.textContent('#recorded')).trim();
  for (const wanted of ['sun radius=44', 'glue=screen', 'sun red=255', 'sun green=128', 'sun blue=0'])
    if (!recorded.split('\n').includes(wanted)) fail(`the run recorded no "${wanted}": ${recorded}`);
  if (recorded.split('\n').includes('sun cold/hot=0')) fail('the press on the cold/hot slider changed nothing');
  return recorded;
}

async function openDialog(page) {
  await page.click('#dialog');
  await page.locator('.dialog-window input[data-id="86"]').waitFor({timeout: 30000});
  return page.locator('.dialog-window canvas.dialog-face').boundingBox();
}

// A memory dot kept across a reload: the look goes into an empty dot, Escape cancels the dialog,
// the page loaded again; there the sun's radius changes, the dot brings the look back, and OK.
async function runDots(page) {
  const dot5 = {x: 400, y: 518};
  let face = await openDialog(page);
  await page.mouse.click(face.x + dot5.x, face.y + dot5.y);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('not accepted'));
  await page.reload();
  await page.waitForSelector('#glue:not([disabled])', {timeout: 30000});
  await page.click('#sample');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('640 × 400'));
  face = await openDialog(page);
  await page.locator('.dialog-window input[data-id="86"]').click({clickCount: 3});
  await page.keyboard.type('9');
  await page.waitForTimeout(1500);  // a typed value commits after a second
  await page.mouse.click(face.x + dot5.x, face.y + dot5.y);
  await page.click('.dialog-window button.dialog-control:text-is("OK")');
  await page.waitForSelector('#download:not(.disabled)', {timeout: 60000});
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await download.saveAs(outPath);
  const recorded = (await page.textContent('#recorded')).trim();
  if (!recorded.split('\n').includes('sun radius=38')) fail(`the dot did not bring the look back: ${recorded}`);
  return recorded;
}

async function acceptDialog(page) {
  await page.click('.dialog-window button.dialog-control:text-is("OK")');
  await page.waitForSelector('#download:not(.disabled)', {timeout: 60000});
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await download.saveAs(outPath);
  return (await page.textContent('#recorded')).trim();
}

// Runs in the page: how many pixels of the file window's extra area are not grey.
function colouredPixels() {
  const canvas = document.querySelector('.file-panel .file-area canvas.dialog-face');
  if (!canvas) return 0;
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let i = 0; i < pixels.length; i += 4)
    if (Math.abs(pixels[i] - pixels[i + 1]) > 16 || Math.abs(pixels[i + 1] - pixels[i + 2]) > 16) ++count;
  return count;
}

// Load: a settings file from the machine, through the page's file window, then OK.
async function runLoad(page) {
  await openDialog(page);
  await page.click('.dialog-window button[data-id="35"]');
  // The file window shows the chosen file's thumbnail, in colour where the placeholder is grey.
  await page.locator('.file-panel .file-area canvas.dialog-face').waitFor({timeout: 10000});
  if (await page.evaluate(colouredPixels)) fail('the file window shows a coloured thumbnail before a file is chosen');
  await page.setInputFiles('#file-choice', new URL('../../samples/presets/eclipse.r4u', import.meta.url).pathname);
  await page.waitForFunction(colouredPixels, null, {timeout: 10000})
      .catch(() => fail('the file window shows no thumbnail of the chosen file'));
  await page.click('.file-panel button:text-is("Open")');
  await page.waitForFunction(() => document.querySelector('.dialog-window input[data-id="86"]')?.value === '26');
  const recorded = await acceptDialog(page);
  for (const wanted of ['sun radius=26', 'sun type=eclipse', 'glue=screen'])
    if (!recorded.split('\n').includes(wanted)) fail(`the loaded file gave no "${wanted}": ${recorded}`);
  return recorded;
}

// Runs in the page: how many pixels of a window's face are neither white nor the face's grey.
function drawnPixels(caption) {
  const window = [...document.querySelectorAll('.dialog-window')]
                     .find((w) => w.querySelector('.dialog-caption span')?.textContent === caption);
  const canvas = window?.querySelector('canvas.dialog-face');
  if (!canvas) return 0;
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let i = 0; i < pixels.length; i += 4)
    if (Math.abs(pixels[i] - pixels[i + 2]) > 40) ++count;
  return count;
}

const windowLeft = (page, caption) => page.evaluate((caption) => {
  const window = [...document.querySelectorAll('.dialog-window')]
                     .find((w) => w.querySelector('.dialog-caption span')?.textContent === caption);
  return window ? window.getBoundingClientRect().left : null;
}, caption);

// The quick-reference card, drawn, then closed by its close box.
async function showInfoCard(page) {
  await page.click('.dialog-window button[data-id="116"]');
  await page.waitForFunction(drawnPixels, 'Info', {timeout: 10000})
      .catch(() => fail('the "i" button opened no quick-reference card'));
  await page.locator('.dialog-window', {hasText: 'Info'}).locator('.dialog-close').click();
  await page.waitForFunction(() => ![...document.querySelectorAll('.dialog-caption span')]
                                       .some((span) => span.textContent === 'Info'));
}

// Where the tip of a memory dot (drawn on the face, so placed by the plug-in) comes up.
async function dotTipLeft(page) {
  const face = await page.locator('.dialog-window canvas.dialog-face').first().boundingBox();
  await page.mouse.move(face.x + 400, face.y + 518);
  await page.mouse.move(face.x + 401, face.y + 518);
  await page.waitForSelector('.dialog-tip:not([hidden])', {timeout: 5000});
  const left = (await page.locator('.dialog-tip').boundingBox()).x;
  await page.mouse.move(face.x + 400, face.y - 40);
  await page.waitForSelector('.dialog-tip', {state: 'hidden', timeout: 5000});
  return left;
}

async function runExtras(page, website) {
  await page.click('#about');
  await page.waitForFunction(drawnPixels, 'About', {timeout: 10000})
      .catch(() => fail('the page\'s About button opened no About box'));
  const [tab] = await Promise.all([page.context().waitForEvent('page'),
                                   page.click('.dialog-window button:text-is("Visit Tawny Quince\'s website...")')]);
  await page.waitForFunction(() => !document.querySelector('.dialog-window') && !document.getElementById('about').disabled);
  if (await website() !== process.env.WEBSITE) fail(`the website button asked for ${await website()}`);
  await tab.close();

  await openDialog(page);
  await showInfoCard(page);
  const before = await dotTipLeft(page);
  const caption = await page.locator('.dialog-window .dialog-caption').first().boundingBox();
  await page.mouse.move(caption.x + 200, caption.y + 10);
  await page.mouse.down();
  await page.mouse.move(caption.x + 150, caption.y + 10, {steps: 3});
  await page.mouse.move(caption.x + 100, caption.y + 10, {steps: 3});
  await page.mouse.up();
  const moved = await page.locator('.dialog-window .dialog-caption').first().boundingBox();
  if (Math.round(moved.x - caption.x) !== -100) fail(`the dialog moved by ${moved.x - caption.x}, not -100`);
  const after = await dotTipLeft(page);
  if (Math.round(after - before) !== -100)
    fail(`a tip came up ${after - before} pixels from where it came before the dialog moved 100 left`);

  // The catalog: every settings file chosen goes into the folder it pages, and only those chosen
  // last (the one shown first, and then chosen no more, is not).
  await page.click('.dialog-window button[data-id="150"]');
  const presets = ['cold-morning', 'eclipse', 'starburst', 'warm-dusk'];
  const {readFileSync} = await import('node:fs');
  await page.setInputFiles('#file-choice', {name: 'passed-over.r4u', mimeType: 'application/octet-stream',
                                            buffer: readFileSync(new URL('../../samples/presets/eclipse.r4u', import.meta.url))});
  await page.waitForFunction(colouredPixels, null, {timeout: 10000})
      .catch(() => fail('the catalog\'s file window shows no thumbnail of the chosen file'));
  await page.setInputFiles('#file-choice',
                           presets.map((name) => new URL(`../../samples/presets/${name}.r4u`, import.meta.url).pathname));
  await page.click('.file-panel button:text-is("Open")');
  await page.waitForSelector('#file-name');
  const [catalog, shown] = await Promise.all([page.waitForEvent('download', {timeout: 30000}),
                                              page.context().waitForEvent('page', {timeout: 30000}),
                                              page.click('.file-panel button:text-is("Save")')]);
  await catalog.saveAs(`${outPath}.html`);
  await shown.waitForLoadState();
  const pictures = await shown.evaluate(() => [...document.images].filter((image) => image.alt.endsWith('.jpg'))
                                                  .map((image) => `${image.alt}:${image.naturalWidth}`));
  if (pictures.join() !== presets.map((name) => `${name}.jpg:128`).join())
    fail(`the catalog's tab shows ${pictures.join() || 'no pictures'}`);
  return acceptDialog(page);
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  // Nothing but the page's own server is looked up.
  args: ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const context = await browser.newContext({acceptDownloads: true});
  let asked = null;
  await context.route((address) => address.hostname !== '127.0.0.1', (route) => {
    asked ??= route.request().url();
    return route.abort();
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForSelector('#glue:not([disabled])', {timeout: 30000});
  const engine = await page.textContent('#engine');
  if (single !== engine.includes('one thread')) fail(`the page says "${engine}"`);

  // PICTURE: a picture of the machine's own in place of the sample.
  if (process.env.PICTURE) await page.setInputFiles('#picture', process.env.PICTURE);
  else await page.click('#sample');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('640 × 400'));
  if (throughDialog || dots || load || extras) {
    console.log(await (dots      ? runDots(page)
                       : load    ? runLoad(page)
                       : extras  ? runExtras(page, () => asked)
                                 : runDialog(page)));
    if (problems.length) fail(`the page reported: ${problems.join('; ')}`);
    process.exit(0);
  }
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

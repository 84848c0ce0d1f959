// The page: a picture in, the filter over it on the module's worker, the result out as a PNG.
import {DialogLayer, InputQueue} from './dialog-layer.js';
import {decodeDeepPng, eightBitView, encodeDeepPng} from './deep-png.js';
import {decodeGreyPng, encodeGreyPng, greyView} from './grey-png.js';
import {answerCodec} from './jpeg-codec.js';
import {decodeKeyedPng} from './keyed-png.js';
import {encodePng, pngBitDepth, pngColourType, pngHasTransparency} from './png-file.js';

// The parameters offered as sliders; every other one goes through "More settings".
const sliders = [
  {name: 'sun radius', min: 0, max: 100, step: 1},
  {name: 'halo radius', min: 0, max: 100, step: 1},
  {name: 'master brightness', min: 0, max: 100, step: 1},
  {name: 'X center', min: 0, max: 1, step: 0.01},
  {name: 'Y center', min: 0, max: 1, step: 0.01},
];

const $ = (id) => document.getElementById(id);
const view = $('view');
const context = view.getContext('2d', {willReadFrequently: true});
const worker = new Worker('render-worker.js');
let nextId = 0;
const pending = new Map();
// {pixels: Uint8ClampedArray, width, height, name, alpha, deep, grey}: alpha for an 8-bit RGBA
// PNG or one with a tRNS chunk, whose download keeps its alpha even where it is opaque; deep for
// a 16-bit RGB(A) PNG's own samples, grey for a grey PNG's.
let picture = null;
let resultUrl = null;

// Dialogs need memory shared with the worker, which only a cross-origin-isolated page has.
const input = self.crossOriginIsolated ? new InputQueue() : null;
const dialogs = input ? new DialogLayer($('dialogs'), input) : null;
window.corvantixDialogs = dialogs;
// The plug-in's JPEG streams, from its thread and from its worker threads, coded into the
// module's memory; another tab's requests carry another token.
const codecToken = crypto.randomUUID();
let codecMemory = null;
const codecChannel = input ? new BroadcastChannel('corvantix-jpeg') : null;
if (codecChannel)
  codecChannel.onmessage = ({data}) => { if (codecMemory && data.token === codecToken) answerCodec(data, codecMemory); };

worker.onmessage = ({data}) => {
  if (data.ui) {
    dialogs?.handle(data.ui);
    return;
  }
  pending.get(data.id)?.(data);
  pending.delete(data.id);
};
function ask(message, transfer = []) {
  const id = nextId++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({id, ...message}, transfer);
  });
}

function say(text, failed = false) {
  $('status').textContent = text;
  $('status').classList.toggle('error', failed);
}

function buildControls(catalog) {
  const glue = catalog.find((p) => p.name.trim() === 'glue');
  for (const choice of glue.choices) $('glue').add(new Option(choice.name, choice.name, false, false));
  $('glue').value = glue.choices.find((c) => c.code === glue.default || c.name === glue.default)?.name ?? 'normal';
  $('glue').disabled = false;
  for (const slider of sliders) {
    const parameter = catalog.find((p) => p.name.trim() === slider.name);
    if (!parameter) continue;
    const label = document.createElement('label');
    const title = document.createElement('span');
    const value = document.createElement('output');
    const input = Object.assign(document.createElement('input'),
                                {type: 'range', min: slider.min, max: slider.max, step: slider.step,
                                 value: parameter.default, id: `slider-${slider.name.replace(/\W+/g, '-')}`});
    input.dataset.parameter = slider.name;
    value.textContent = input.value;
    input.addEventListener('input', () => { value.textContent = input.value; });
    title.append(slider.name, value);
    label.append(title, input);
    $('sliders').append(label);
  }
}

function assignments() {
  const parts = [`glue=${$('glue').value}`];
  for (const input of $('sliders').querySelectorAll('input')) parts.push(`${input.dataset.parameter}=${input.value}`);
  if ($('more').value.trim()) parts.push($('more').value);
  return parts.join(';');
}

function show(pixels, width, height) {
  view.width = width;
  view.height = height;
  context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
}

// Through the canvas, whose premultiplied alpha rounds partly transparent colours.
async function decodeThroughCanvas(blob) {
  const bitmap = await createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const drawing = canvas.getContext('2d', {willReadFrequently: true});
  drawing.drawImage(bitmap, 0, 0);
  return {width: bitmap.width, height: bitmap.height,
          rgba: drawing.getImageData(0, 0, bitmap.width, bitmap.height).data, exact: false};
}

// The reader's answer, or null where it cannot read the file.
function readWith(reader, bytes) {
  try {
    return reader(bytes);
  } catch {
    return null;
  }
}

// A grey PNG file's own samples, or null for one the page does not keep exactly.
function readGrey(bytes) {
  return pngColourType(bytes) === 0 || pngColourType(bytes) === 4 ? readWith(decodeGreyPng, bytes) : null;
}

// An indexed PNG file, or an 8-bit RGB one with a transparent colour, as RGBA; or null.
function readKeyed(bytes) {
  const keyed = pngColourType(bytes) === 3 ||
                (pngColourType(bytes) === 2 && pngBitDepth(bytes) === 8 && pngHasTransparency(bytes));
  return keyed ? readWith(decodeKeyedPng, bytes) : null;
}

async function open(blob, name) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let decoded = null, deep = null;
  // Grey, grey + alpha, indexed, RGB and RGBA PNG files exactly; any other picture as the
  // browser draws it.
  const grey = readGrey(bytes), keyed = grey ? null : readKeyed(bytes);
  if (grey) {
    decoded = {width: grey.width, height: grey.height, rgba: greyView(grey), exact: true};
  } else if (keyed) {
    decoded = {...keyed, exact: true};
  } else if (pngBitDepth(bytes) === 16) {
    deep = readWith(decodeDeepPng, bytes);
    if (deep) decoded = {width: deep.width, height: deep.height, rgba: eightBitView(deep.rgba), exact: true};
  } else if (pngBitDepth(bytes) === 8) {
    try {
      decoded = {...await decodePngExact(bytes), exact: true};
    } catch {
      decoded = null;
    }
  }
  try {
    decoded ??= await decodeThroughCanvas(blob);
  } catch {
    say(`${name}: the browser cannot read this picture`, true);
    return;
  }
  const data = new Uint8ClampedArray(decoded.rgba.buffer, decoded.rgba.byteOffset, decoded.rgba.length);
  picture = {pixels: data, width: decoded.width, height: decoded.height, name, alpha: decoded.alpha === true, deep,
             grey};
  show(data, decoded.width, decoded.height);
  $('hint').hidden = true;
  $('apply').disabled = false;
  $('dialog').disabled = !dialogs;
  setDownload(null);
  const notes = [];
  if (grey) notes.push(grey.channels === 2 ? 'grey with alpha' : 'grey');
  if (deep || grey?.depth === 16) notes.push('16 bits a sample');
  else if (pngBitDepth(bytes) === 16) notes.push('the browser gives its 16-bit samples as 8-bit ones');
  if (!decoded.exact)
    for (let i = 3; i < data.length; i += 4)
      if (data[i] !== 255 && data[i] !== 0) { notes.push('its partly transparent colours come rounded through the canvas'); break; }
  say(`${name}: ${decoded.width} × ${decoded.height}` + (notes.length ? ` (${notes.join('; ')})` : ''));
}

function setDownload(blob, name) {
  if (resultUrl) URL.revokeObjectURL(resultUrl);
  resultUrl = blob ? URL.createObjectURL(blob) : null;
  const link = $('download');
  link.classList.toggle('disabled', !blob);
  link.setAttribute('aria-disabled', String(!blob));
  if (blob) {
    link.href = resultUrl;
    link.download = name;
  } else {
    link.removeAttribute('href');
  }
}

const pageSize = () => [window.innerWidth, window.innerHeight];

async function apply(dialog) {
  if (!picture) return;
  $('apply').disabled = $('dialog').disabled = true;
  say(dialog ? 'The dialog is open.' : 'Painting the sun…');
  const {deep, grey, alpha, name} = picture;  // another picture may open while this one renders
  const copy = (grey ? grey.samples : deep ? deep.rgba : picture.pixels).slice().buffer;
  const answer = await ask({kind: 'apply', pixels: copy, width: picture.width, height: picture.height,
                            depth: grey?.depth ?? (deep ? 16 : 8), channels: grey?.channels ?? 4,
                            assignments: assignments(), dialog, pageSize: pageSize()}, [copy]);
  $('apply').disabled = false;
  $('dialog').disabled = !dialogs;
  if (answer.error) {
    say(answer.error, true);
    return;
  }
  const base = name.replace(/\.[^.]*$/, '');
  if (grey) {
    const result = {...grey, samples: new (grey.depth === 16 ? Uint16Array : Uint8Array)(answer.pixels)};
    show(greyView(result), answer.width, answer.height);
    setDownload(encodeGreyPng(result), `${base}-sun.png`);
  } else if (deep) {
    const samples = new Uint16Array(answer.pixels);
    show(eightBitView(samples), answer.width, answer.height);
    setDownload(encodeDeepPng(samples, answer.width, answer.height, deep.alpha), `${base}-sun.png`);
  } else {
    const pixels = new Uint8Array(answer.pixels);
    show(pixels, answer.width, answer.height);
    setDownload(await encodePng(pixels, answer.width, answer.height, alpha), `${base}-sun.png`);
  }
  $('recorded').textContent = answer.recorded;
  $('recorded-box').hidden = false;
  say(dialog ? 'Done.' : `Done in ${Math.round(answer.milliseconds)} ms.`);
}

async function start() {
  const answer = await ask({kind: 'open', input: input?.buffer, codecToken, pageSize: pageSize()});
  if (answer.error) {
    say(answer.error, true);
    return;
  }
  codecMemory = answer.memory;
  buildControls(answer.catalog);
  $('engine').textContent = answer.threaded
      ? `Rendering on ${answer.processors} worker threads.`
      : 'Rendering on one thread: the page is not cross-origin isolated, so the browser allows no worker threads.';
  $('about').disabled = !answer.dialogs;
  if (!answer.dialogs) $('about').title = $('dialog').title = 'The dialog needs a cross-origin-isolated page (scripts/web-serve).';
  say('Open a picture to begin.');
}

$('picture').addEventListener('change', () => {
  const file = $('picture').files[0];
  if (file) open(file, file.name);
});
$('sample').addEventListener('click', async () => {
  const response = await fetch('dusk-landscape.png');
  open(await response.blob(), 'dusk-landscape.png');
});
$('apply').addEventListener('click', () => apply(false));
$('about').addEventListener('click', async () => {
  $('about').disabled = true;
  const answer = await ask({kind: 'about', pageSize: pageSize()});
  $('about').disabled = false;
  if (answer.error) say(answer.error, true);
});
$('dialog').addEventListener('click', () => apply(true));
const stage = $('stage');
stage.addEventListener('dragover', (event) => {
  event.preventDefault();
  stage.classList.add('over');
});
stage.addEventListener('dragleave', () => stage.classList.remove('over'));
stage.addEventListener('drop', (event) => {
  event.preventDefault();
  stage.classList.remove('over');
  const file = event.dataTransfer.files[0];
  if (file) open(file, file.name);
});
start();

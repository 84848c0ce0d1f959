// The plug-in's module, on a worker of its own so the page stays live while it renders; with
// cross-origin isolation it renders on worker threads, one per processor, else on this one.
// Its dialogs draw on the page (dialog-layer.js) and wait here for the page's input, which
// comes through memory shared with the page: so they need cross-origin isolation too.
'use strict';

const threaded = self.crossOriginIsolated === true;
const script = threaded ? 'corvantix-threads.js' : 'corvantix-single.js';
importScripts(script, 'png-decode.js');

// The module's threads load its script by this address: loaded into a worker, it knows none.
const options = {processorCount: navigator.hardwareConcurrency || 1,
                 mainScriptUrlOrBlob: new URL(script, self.location.href).href};

// The dialogs' pictures, decoded before the plug-in opens.
async function decodePictures(module) {
  for (let index = 0; index < module._corvantixPictureCount(); ++index) {
    const at = module._corvantixPictureFile(index);
    const file = module.HEAPU8.slice(at, at + module._corvantixPictureFileSize(index));
    const picture = await decodePngExact(file);
    const pixels = module._malloc(picture.rgba.length);
    module.HEAPU8.set(picture.rgba, pixels);
    module._corvantixPictureDecoded(index, picture.width, picture.height, pixels);
    module._free(pixels);
  }
}

// The plug-in keeps its last settings and the memory dots in its cache folder, which lives in
// the browser's storage for this page, as it lives in the user's home on a desktop.
const cacheFolder = '/home/web_user/.cache';
const syncCache = (module, load) => new Promise((resolve) => {
  if (!module.keptCache) return resolve();
  module.FS.syncfs(load, (error) => {
    if (error) console.warn(`corvantix: the cache folder could not be ${load ? 'read' : 'kept'}: ${error}`);
    resolve();
  });
});

async function mountCache(module) {
  if (typeof indexedDB === 'undefined') return;
  try {
    module.FS.mkdirTree(cacheFolder);
    module.FS.mount(module.FS.filesystems.IDBFS, {}, cacheFolder);
    module.keptCache = true;
  } catch (error) {
    console.warn(`corvantix: no cache folder in the browser's storage: ${error}`);
    return;
  }
  await syncCache(module, true);
}

const ready = createCorvantix(options).then(async (module) => {
  await decodePictures(module);
  await mountCache(module);
  const failure = module.UTF8ToString(module._corvantixOpen());
  if (failure) throw new Error(failure);
  return module;
});

// pixels: `channels` samples a pixel (4 RGBA, 1 grey, 2 grey and alpha) of 8 or 16 bits (depth),
// as the page's picture holds them.
function apply(module, {pixels, width, height, depth = 8, channels = 4, assignments, dialog}) {
  const bytes = new Uint8Array(pixels);
  const buffer = module._malloc(bytes.length);
  if (!buffer) return {error: 'out of memory for the picture'};
  try {
    module.HEAPU8.set(bytes, buffer);
    const started = performance.now();
    const error = module.ccall('corvantixApply', 'string',
                               ['number', 'number', 'number', 'number', 'number', 'string', 'number'],
                               [buffer, width, height, depth, channels, assignments, dialog ? 1 : 0]);
    const milliseconds = performance.now() - started;
    if (error) return {error};
    bytes.set(module.HEAPU8.subarray(buffer, buffer + bytes.length));
    return {pixels: bytes.buffer, width, height, milliseconds, recorded: module.UTF8ToString(module._corvantixRecorded())};
  } finally {
    module._free(buffer);
  }
}

self.onmessage = async ({data}) => {
  let module;
  try {
    module = await ready;
  } catch (error) {
    self.postMessage({id: data.id, error: `the plug-in cannot start: ${error.message}`});
    return;
  }
  if (data.kind === 'open') {
    if (data.input) self.corvantixInput = {control: new Int32Array(data.input, 0, 2), data: new Uint8Array(data.input, 8)};
    self.corvantixPageSize = data.pageSize;
    // The page codes the plug-in's JPEG streams into this module's memory (jpeg-codec.js).
    const shared = threaded && self.corvantixInput && data.codecToken;
    if (shared) module.ccall('corvantixAttachCodecPage', null, ['string'], [data.codecToken]);
    self.postMessage({id: data.id, catalog: JSON.parse(module.UTF8ToString(module._corvantixCatalog())), threaded,
                      processors: module._corvantixProcessors(), dialogs: Boolean(self.corvantixInput),
                      memory: shared ? module.HEAPU8.buffer : null});
  } else if (data.kind === 'about') {
    if (data.pageSize) self.corvantixPageSize = data.pageSize;
    self.postMessage({id: data.id, error: module.UTF8ToString(module._corvantixAbout())});
  } else if (data.kind === 'apply') {
    if (data.pageSize) self.corvantixPageSize = data.pageSize;
    const answer = apply(module, data);
    await syncCache(module, false);
    self.postMessage({id: data.id, ...answer}, answer.pixels ? [answer.pixels] : []);
  }
};

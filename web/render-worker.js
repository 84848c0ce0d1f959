// The plug-in's module, on a worker of its own so the page stays live while it renders; with
// cross-origin isolation it renders on worker threads, one per processor, else on this one.
'use strict';

const threaded = self.crossOriginIsolated === true;
const script = threaded ? 'corvantix-threads.js' : 'corvantix-single.js';
importScripts(script);

// The module's threads load its script by this address: loaded into a worker, it knows none.
const options = {processorCount: navigator.hardwareConcurrency || 1,
                 mainScriptUrlOrBlob: new URL(script, self.location.href).href};
const ready = createCorvantix(options).then((module) => {
  const failure = module.UTF8ToString(module._corvantixOpen());
  if (failure) throw new Error(failure);
  return module;
});

function apply(module, {pixels, width, height, assignments}) {
  const bytes = new Uint8Array(pixels);
  const buffer = module._malloc(bytes.length);
  if (!buffer) return {error: 'out of memory for the picture'};
  try {
    module.HEAPU8.set(bytes, buffer);
    const started = performance.now();
    const error = module.ccall('corvantixApply', 'string', ['number', 'number', 'number', 'string'],
                               [buffer, width, height, assignments]);
    const milliseconds = performance.now() - started;
    if (error) return {error};
    bytes.set(module.HEAPU8.subarray(buffer, buffer + bytes.length));
    return {pixels: bytes.buffer, width, height, milliseconds};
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
    self.postMessage({id: data.id, catalog: JSON.parse(module.UTF8ToString(module._corvantixCatalog())), threaded,
                      processors: module._corvantixProcessors()});
  } else if (data.kind === 'apply') {
    const answer = apply(module, data);
    self.postMessage({id: data.id, ...answer}, answer.pixels ? [answer.pixels] : []);
  }
};

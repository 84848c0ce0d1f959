// The page as the plug-in's window system: each of its dialogs is a window on the page, the
// face in a canvas and real HTML controls over it at the control table's rectangles. Input goes
// back through memory shared with the plug-in's worker, where the dialog's loop waits for it.

// control[0] is 1 while data holds a batch the worker has not taken; control[1] its length.
export class InputQueue {
  constructor() {
    this.buffer = new SharedArrayBuffer(1 << 20);
    this.control = new Int32Array(this.buffer, 0, 2);
    this.data = new Uint8Array(this.buffer, 8);
    this.pending = [];
    this.waiting = false;
  }

  push(input) {
    const last = this.pending[this.pending.length - 1];
    // Pointer moves not yet taken give way to the newest one.
    if (last && input.kind === 1 && input.value === 0 && last.kind === 1 && last.value === 0 &&
        last.window === input.window)
      this.pending.pop();
    this.pending.push(input);
    this.flush();
  }

  flush() {
    if (!this.pending.length || this.waiting) return;
    if (Atomics.load(this.control, 0) !== 0) {
      this.waiting = true;
      const wait = Atomics.waitAsync(this.control, 0, 1);
      (wait.async ? wait.value : Promise.resolve()).then(() => {
        this.waiting = false;
        this.flush();
      });
      return;
    }
    const bytes = new TextEncoder().encode(JSON.stringify(this.pending));
    this.pending = [];
    this.data.set(bytes);
    Atomics.store(this.control, 1, bytes.length);
    Atomics.store(this.control, 0, 1);
    Atomics.notify(this.control, 0);
  }
}

const kColour = 15, kFile = 16, kFileSelected = 17, kMoved = 18;
const kMouse = 1, kClick = 2, kCheck = 3, kEdit = 4, kCombo = 5, kEnter = 6, kEscape = 7, kClose = 8, kFocus = 9,
      kOverControl = 10, kLeftControl = 11, kOwnerPressed = 12, kCtrl = 13, kLeftFace = 14;


// "&OK" underlines its O as a mnemonic on a desktop; "&&" is one "&".
const caption = (text) => text.replace(/&(&?)/g, '$1');

export class DialogLayer {
  constructor(root, queue) {
    this.root = root;
    this.queue = queue;
    this.windows = new Map();
    this.tip = document.createElement('div');
    this.tip.className = 'dialog-tip';
    this.tip.hidden = true;
    this.tip.setAttribute('role', 'tooltip');
    document.body.append(this.tip);
  }

  send(input) { this.queue.push(input); }

  handle(message) {
    const window = this.windows.get(message.window);
    switch (message.type) {
      case 'create': this.create(message); break;
      case 'destroy':
        window?.element.remove();
        this.windows.delete(message.window);
        this.root.hidden = this.windows.size === 0;
        if (!this.windows.size) this.tip.hidden = true;
        break;
      case 'show':
        if (!window) break;
        window.element.hidden = !message.visible;
        // Keys go to the dialog from the start, as to a window that comes up active.
        if (message.visible) window.element.focus({preventScroll: true});
        break;
      case 'enable': if (window) window.element.classList.toggle('disabled', !message.enabled); break;
      case 'move':
        if (window) Object.assign(window.element.style, {left: `${message.x}px`, top: `${message.y}px`});
        break;
      case 'resize': if (window) this.size(window, message.width, message.height); break;
      case 'face':
        // For scripts/web-bench: the preview's updates, not a thumb's or a field's.
        if (message.width * message.height >= 160 * 120) this.lastFaceAt = performance.now();
        window?.context.putImageData(new ImageData(message.pixels, message.width, message.height), message.x,
                                     message.y);
        break;
      case 'control': if (window) this.control(window, message); break;
      case 'picture': if (window) this.picture(window, message); break;
      case 'tooltip': this.tooltip(message); break;
      case 'colour': this.colour(message.rgb); break;
      case 'file': this.file(message); break;
      case 'download': this.download(message); break;
      case 'open': this.openTab(message); break;
      case 'cursor':
        for (const w of this.windows.values()) w.canvas.style.cursor = message.shape;
        break;
    }
  }

  create(message) {
    const element = document.createElement('div');
    element.className = 'dialog-window';
    element.dataset.window = message.window;
    element.tabIndex = -1;
    if (message.captioned) {
      const caption = document.createElement('div');
      caption.className = 'dialog-caption';
      const title = document.createElement('span');
      title.textContent = message.caption;
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'dialog-close';
      close.textContent = '×';
      close.title = 'Close';
      close.addEventListener('click', () => this.send({kind: kClose, window: message.window}));
      caption.append(title, close);
      element.append(caption);
      this.dragByCaption(caption, element, message.window);
    }
    const client = document.createElement('div');
    client.className = 'dialog-client';
    const canvas = document.createElement('canvas');
    canvas.className = 'dialog-face';
    client.append(canvas);
    element.append(client);
    const window = {number: message.window, element, client, canvas, context: canvas.getContext('2d'),
                    controls: new Map()};
    this.size(window, message.width, message.height);
    this.faceInput(window);
    this.keys(window);
    element.hidden = true;
    this.windows.set(message.window, window);
    this.root.append(element);
    this.root.hidden = false;
  }

  // As a desktop window moves: the frame follows the pointer while the caption is held, and the
  // plug-in learns where it ended. The caption stays within reach.
  dragByCaption(caption, element, number) {
    caption.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || event.target.closest('.dialog-close')) return;
      event.preventDefault();
      element.focus({preventScroll: true});
      caption.setPointerCapture(event.pointerId);
      const start = {x: event.clientX, y: event.clientY, left: element.offsetLeft, top: element.offsetTop};
      const follow = (move) => {
        const left = Math.min(Math.max(start.left + move.clientX - start.x, 48 - element.offsetWidth),
                              this.root.clientWidth - 48);
        const top = Math.min(Math.max(start.top + move.clientY - start.y, 0), this.root.clientHeight - 24);
        Object.assign(element.style, {left: `${Math.round(left)}px`, top: `${Math.round(top)}px`});
      };
      const end = () => {
        caption.removeEventListener('pointermove', follow);
        caption.removeEventListener('pointerup', end);
        caption.removeEventListener('pointercancel', end);
        if (element.offsetLeft !== start.left || element.offsetTop !== start.top)
          this.send({kind: kMoved, window: number, x: element.offsetLeft, y: element.offsetTop});
      };
      caption.addEventListener('pointermove', follow);
      caption.addEventListener('pointerup', end);
      caption.addEventListener('pointercancel', end);
    });
  }

  size(window, width, height) {
    window.canvas.width = width;
    window.canvas.height = height;
    Object.assign(window.client.style, {width: `${width}px`, height: `${height}px`});
  }

  faceInput(window) {
    const canvas = window.canvas;
    const at = (event) => ({x: Math.floor(event.offsetX), y: Math.floor(event.offsetY)});
    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      window.element.focus({preventScroll: true});
      this.send({kind: kMouse, window: window.number, ...at(event), value: event.button === 2 ? 3 : 1,
                 flags: event.ctrlKey ? 1 : 0});
      event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => {
      this.send({kind: kMouse, window: window.number, ...at(event), value: 0, flags: event.ctrlKey ? 1 : 0});
    });
    canvas.addEventListener('pointerup', (event) => {
      this.send({kind: kMouse, window: window.number, ...at(event), value: event.button === 2 ? 4 : 2,
                 flags: event.ctrlKey ? 1 : 0});
    });
    canvas.addEventListener('pointerleave', (event) => {
      if (!canvas.hasPointerCapture(event.pointerId)) this.send({kind: kLeftFace, window: window.number, ...at(event)});
    });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  keys(window) {
    window.element.addEventListener('keydown', (event) => {
      const target = event.target;
      if (event.key === 'Control') {
        this.send({kind: kCtrl, window: window.number, value: 1});
      } else if (event.key === 'Escape') {
        event.preventDefault();
        this.send({kind: kEscape, window: window.number});
      } else if (event.key === 'Enter') {
        // A text button moved to with Tab takes Enter for itself; anywhere else Enter means OK.
        if (target.tagName === 'BUTTON' && !target.classList.contains('owner') && target.dataset.tabbed) return;
        event.preventDefault();
        this.send({kind: kEnter, window: window.number});
      }
    });
    window.element.addEventListener('keyup', (event) => {
      if (event.key === 'Control') this.send({kind: kCtrl, window: window.number, value: 0});
    });
  }

  makeControl(window, message) {
    const id = message.id;
    const base = {window: window.number, id};
    let element, input;
    switch (message.class) {
      case 'check': {
        element = document.createElement('label');
        element.className = 'dialog-check';
        input = document.createElement('input');
        input.type = 'checkbox';
        input.addEventListener('click', () => this.send({...base, kind: kCheck, value: input.checked ? 1 : 0}));
        element.append(input, document.createElement('span'));
        break;
      }
      case 'edit':
        element = input = document.createElement('input');
        input.type = 'text';
        input.spellcheck = false;
        input.addEventListener('input', () => this.send({...base, kind: kEdit, text: input.value}));
        break;
      case 'combo':
        element = input = document.createElement('select');
        input.addEventListener('change', () => this.send({...base, kind: kCombo, value: input.selectedIndex}));
        break;
      case 'owner':
        element = input = document.createElement('button');
        input.type = 'button';
        input.className = 'owner';
        input.addEventListener('pointerdown', () => this.send({...base, kind: kOwnerPressed, value: 1}));
        for (const type of ['pointerup', 'pointerleave'])
          input.addEventListener(type, () => this.send({...base, kind: kOwnerPressed, value: 0}));
        input.addEventListener('click', () => this.send({...base, kind: kClick}));
        break;
      default:
        element = input = document.createElement('button');
        input.type = 'button';
        input.addEventListener('click', () => this.send({...base, kind: kClick}));
        input.addEventListener('keyup', (event) => { if (event.key === 'Tab') input.dataset.tabbed = '1'; });
        input.addEventListener('blur', () => { delete input.dataset.tabbed; });
        break;
    }
    element.classList.add('dialog-control');
    element.dataset.id = id;
    input.addEventListener('focus', () => this.send({...base, kind: kFocus}));
    input.addEventListener('blur', () => this.send({...base, kind: kFocus, id: -1}));
    element.addEventListener('pointermove', (event) => {
      if (element.dataset.tooltip) this.send({...base, kind: kOverControl, x: event.clientX, y: event.clientY, value: 0});
    });
    element.addEventListener('pointerdown', (event) => {
      if (element.dataset.tooltip) this.send({...base, kind: kOverControl, x: event.clientX, y: event.clientY, value: 1});
    });
    element.addEventListener('pointerleave', () => {
      if (element.dataset.tooltip) this.send({...base, kind: kLeftControl});
    });
    window.client.append(element);
    const control = {element, input, message};
    window.controls.set(id, control);
    return control;
  }

  control(window, message) {
    const control = window.controls.get(message.id) ?? this.makeControl(window, message);
    const {element, input} = control;
    control.message = message;
    const height = message.class === 'combo' ? Math.min(message.height, 22) : message.height;
    Object.assign(element.style, {left: `${message.x}px`, top: `${message.y}px`, width: `${message.width}px`,
                                  height: `${height}px`});
    element.hidden = !message.visible;
    input.disabled = !message.enabled;
    input.tabIndex = message.tabStop ? 0 : -1;
    if (message.tooltip) element.dataset.tooltip = '1';
    element.classList.toggle('bordered', message.border > 0);
    switch (message.class) {
      case 'check':
        element.querySelector('span').textContent = caption(message.text);
        input.checked = message.checked;
        break;
      case 'edit':
        if (input.value !== message.text) input.value = message.text;
        break;
      case 'combo': {
        const same = input.options.length === message.items.length &&
                     message.items.every((text, i) => input.options[i].text === text);
        if (!same) {
          input.replaceChildren();
          for (const text of message.items) input.add(new Option(text));
        }
        input.selectedIndex = message.selection;
        break;
      }
      case 'button':
        if (!message.icon) input.textContent = caption(message.text);
        input.classList.toggle('default', message.default);
        break;
    }
  }

  picture(window, message) {
    const control = window.controls.get(message.id);
    if (!control) return;
    const canvas = document.createElement('canvas');
    canvas.width = message.width;
    canvas.height = message.height;
    canvas.getContext('2d').putImageData(new ImageData(message.pixels, message.width, message.height), 0, 0);
    control.input.replaceChildren(canvas);
    control.input.setAttribute('aria-label', caption(control.message.text));
  }

  // A small window of its own over the dialogs: the colour, then OK or Cancel.
  colour(rgb) {
    this.colourPanel?.remove();
    this.colourPanel = null;
    if (rgb === null) return;
    const panel = document.createElement('div');
    panel.className = 'colour-panel';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', 'Colour');
    const input = Object.assign(document.createElement('input'),
                                {type: 'color', value: `#${rgb.toString(16).padStart(6, '0')}`, id: 'colour-choice'});
    const answer = (value) => {
      panel.remove();
      this.colourPanel = null;
      this.send({kind: kColour, value});
    };
    const ok = Object.assign(document.createElement('button'), {type: 'button', textContent: 'OK'});
    ok.addEventListener('click', () => answer(parseInt(input.value.slice(1), 16)));
    const cancel = Object.assign(document.createElement('button'), {type: 'button', textContent: 'Cancel'});
    cancel.addEventListener('click', () => answer(-1));
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') answer(-1);
      if (event.key === 'Enter') answer(parseInt(input.value.slice(1), 16));
      event.stopPropagation();
    });
    const label = Object.assign(document.createElement('label'), {textContent: 'Colour '});
    label.append(input);
    panel.append(label, ok, cancel);
    this.root.append(panel);
    this.colourPanel = panel;
    ok.focus();
  }

  // Open: files from the machine, read here and handed to the plug-in (the first is the one
  // chosen, the others come beside it, so a folder's catalog takes them all), beside the
  // plug-in's extra area, which shows the first as the choice changes. Save: a name, and the
  // file the plug-in writes comes back as a download.
  file(message) {
    this.filePanel?.remove();
    this.filePanel = null;
    if (message.kind === null) return;
    const panel = document.createElement('div');
    panel.className = 'colour-panel file-panel';
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-label', message.title);
    const title = Object.assign(document.createElement('strong'), {textContent: message.title});
    const saving = message.kind === 'save';
    const input = saving
        ? Object.assign(document.createElement('input'), {type: 'text', value: message.name, id: 'file-name'})
        : Object.assign(document.createElement('input'), {type: 'file', id: 'file-choice', multiple: true,
                                                          accept: message.extension ? `.${message.extension}` : ''});
    const choice = this.choices = (this.choices ?? 0) + 1;
    const answer = (fields) => {
      panel.remove();
      this.filePanel = null;
      this.send({kind: kFile, ...fields});
    };
    // They travel in the memory shared with the plug-in, as text.
    const read = async () => {
      const files = [...input.files];
      if (files.reduce((sum, file) => sum + file.size, 0) > 600000) {
        title.textContent = files.length > 1 ? 'These files are too large together' :
                                               `${files[0].name} is too large for a settings file`;
        return null;
      }
      title.textContent = message.title;
      return Promise.all(files.map(async (file) => {
        const bytes = new Uint8Array(await file.arrayBuffer());
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return {name: file.name, bytes: btoa(binary)};
      }));
    };
    const ok = Object.assign(document.createElement('button'), {type: 'button', textContent: saving ? 'Save' : 'Open'});
    ok.addEventListener('click', async () => {
      if (saving) return answer({text: input.value.trim()});
      if (!input.files.length) return;
      const files = await read();
      if (files) answer({text: files[0].name, files, choice});
    });
    const cancel = Object.assign(document.createElement('button'), {type: 'button', textContent: 'Cancel'});
    cancel.addEventListener('click', () => answer({text: ''}));
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') answer({text: ''});
      event.stopPropagation();
    });
    const fields = document.createElement('div');
    fields.className = 'file-fields';
    fields.append(title, input, ok, cancel);
    panel.append(fields);
    const area = this.windows.get(message.area);
    if (area) {
      input.addEventListener('change', async () => {
        const files = input.files.length ? await read() : null;
        if (files) this.send({kind: kFileSelected, window: message.area, text: files[0].name, files: [files[0]], choice});
      });
      area.element.classList.add('file-area');
      area.client.style.marginLeft = `${-message.areaLeft}px`;
      area.element.style.width = `${area.canvas.width - message.areaLeft}px`;
      area.element.hidden = false;
      panel.append(area.element);
    }
    this.root.append(panel);
    this.filePanel = panel;
    input.focus();
  }

  // The maker's site, or a page the plug-in wrote (whole, its pictures inside), in a new tab.
  openTab(message) {
    if (message.url) {
      window.open(message.url, '_blank', 'noopener,noreferrer');
      return;
    }
    // The tab shares this page's origin: what it shows may run nothing and fetch nothing.
    const policy = '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; img-src data:; ' +
                   'style-src \'unsafe-inline\'">';
    const html = /<head[^>]*>/i.test(message.html) ? message.html.replace(/<head[^>]*>/i, (head) => head + policy)
                                                  : policy + message.html;
    const url = URL.createObjectURL(new Blob([html], {type: 'text/html'}));
    window.open(url, '_blank');
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  download(message) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([message.bytes]));
    link.download = message.name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  tooltip(message) {
    if (message.text === null) {
      this.tip.hidden = true;
      return;
    }
    this.tip.textContent = message.text;
    Object.assign(this.tip.style, {left: `${message.x}px`, top: `${message.y + 20}px`});
    this.tip.hidden = false;
  }
}


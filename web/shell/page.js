'use strict';
// The page around the game (ringmerge.js + ringmerge.wasm, built from the same sources as the
// desktop game). It lays the canvas out, keeps the game's store in IndexedDB, tells the game the
// page's life (hidden, shown, focus), lets one tab of a browser profile play at a time, and
// offers window.ringmerge.dump() to tests.
(function () {
  const DATA = '/data';            // the game's data folder in the virtual file system
  const DB = 'ringmerge', FILES = 'files';
  const OWNER = 'ringmerge-owner'; // localStorage: the tab that plays now
  const me = Date.now().toString(36) + Math.random().toString(36).slice(2);
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  let db = null;                   // IndexedDB, open for the page's life
  let running = false, retired = false, hidden = document.visibilityState === 'hidden';
  let flushing = false, again = false;
  let firstPresent = null;         // ms from navigation to the game's first frame

  // ---- the layout: the whole safe area in portrait, a centred 9:16 column when wider
  function layout() {
    const cs = getComputedStyle(stage);
    const w = stage.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    const h = stage.clientHeight - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom);
    const cw = w / h > 9 / 16 ? Math.round(h * 9 / 16) : Math.round(w);
    canvas.style.width = cw + 'px';
    canvas.style.height = Math.round(h) + 'px';
    return [cw, Math.round(h)];
  }
  window.addEventListener('resize', layout, true);  // ahead of SDL's own handler, which reads the size
  layout();

  // ---- no scroll, zoom, selection, bounce, pull to refresh or long-press menu over the game
  for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart'])
    document.addEventListener(type, e => { if (e.cancelable) e.preventDefault(); }, { passive: false });

  // ---- cards over the game
  function card(title, text, button, action) {
    document.getElementById('card-title').textContent = title;
    document.getElementById('card-text').textContent = text;
    const b = document.getElementById('card-button');
    b.hidden = !button;
    if (button) { b.textContent = button; b.onclick = action; }
    document.getElementById('card').classList.add('shown');
  }

  // ---- the store: the data folder's files, copied to IndexedDB after each write
  function problem(text) {
    if (running && Module._ringmerge_page_storage_problem) Module.ccall('ringmerge_page_storage_problem', null, ['string'], [text]);
  }
  function openDb() {
    return new Promise(resolve => {
      let req;
      try { req = indexedDB.open(DB, 1); } catch (e) { resolve(null); return; }
      req.onupgradeneeded = () => req.result.createObjectStore(FILES);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => resolve(null);
      req.onblocked = () => resolve(null);
    });
  }
  function readAll(d) {
    return new Promise(resolve => {
      if (!d) { resolve(new Map()); return; }
      const out = new Map();
      const tx = d.transaction(FILES, 'readonly');
      const req = tx.objectStore(FILES).openCursor();
      req.onsuccess = () => { const c = req.result; if (c) { out.set(c.key, c.value); c.continue(); } };
      tx.oncomplete = () => resolve(out);
      tx.onerror = () => resolve(out);
    });
  }
  // One transaction holds every file as it is now: the copy is never half old, half new. It is
  // started here, at once (the page may be closing), and runs again when writes came meanwhile.
  function flush() {
    if (!running || retired) return;
    if (localStorage.getItem(OWNER) !== me) { retire(); return; }
    if (!db) { problem('the browser\'s storage (IndexedDB) cannot be opened'); return; }
    if (flushing) { again = true; return; }
    flushing = true;
    let tx;
    try {
      tx = db.transaction(FILES, 'readwrite');
      const files = tx.objectStore(FILES);
      files.clear();
      for (const name of FS.readdir(DATA)) {
        if (name === '.' || name === '..' || name.endsWith('-shm')) continue;  // SQLite remakes its index
        const path = DATA + '/' + name;
        if (FS.isFile(FS.stat(path).mode)) files.put(FS.readFile(path), name);
      }
    } catch (e) {
      flushing = false;
      problem('the browser refused to save (' + (e && e.name || e) + ')');
      return;
    }
    tx.oncomplete = () => { flushing = false; problem(''); if (again) { again = false; flush(); } };
    tx.onerror = tx.onabort = () => {
      flushing = false;
      const e = tx.error;
      problem(e && e.name === 'QuotaExceededError' ? 'the browser\'s storage is full' :
              'the browser refused to save (' + (e && e.name || 'aborted') + ')');
    };
  }

  // ---- the page's life
  function hide() {
    if (hidden) return;
    hidden = true;
    if (!running) return;
    Module._ringmerge_page_hidden(1);  // the game's pause: it saves, and the copy starts here
    flush();
    const audio = sdlAudio();
    if (audio && audio.suspend) audio.suspend();
  }
  function show() {
    if (!hidden) return;
    hidden = false;
    if (!running) return;
    if (localStorage.getItem(OWNER) !== me) { retire(); return; }
    Module._ringmerge_page_hidden(0);
    const audio = sdlAudio();
    if (audio && audio.resume) audio.resume();
    keepAwake();
  }
  document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' ? hide() : show());
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', () => { if (document.visibilityState !== 'hidden') show(); });
  document.addEventListener('freeze', hide);
  document.addEventListener('resume', () => { if (document.visibilityState !== 'hidden') show(); });
  window.addEventListener('blur', () => { if (running) Module._ringmerge_page_focused(0); });
  window.addEventListener('focus', () => { if (running) Module._ringmerge_page_focused(1); });

  // ---- sound: unlocked by the first touch (Safari wants the touch's end), silent while hidden
  function sdlAudio() {
    const s = (typeof Module !== 'undefined' && Module.SDL2) || window.SDL2;
    return s && s.audioContext;
  }
  for (const type of ['touchend', 'pointerup', 'keydown'])
    document.addEventListener(type, () => { const a = sdlAudio(); if (a && a.state === 'suspended' && !hidden) a.resume(); }, true);

  // ---- the screen stays on while the game plays
  let wake = null;
  function keepAwake() {
    if (!navigator.wakeLock || wake || hidden) return;
    navigator.wakeLock.request('screen').then(l => { wake = l; l.addEventListener('release', () => { wake = null; }); }, () => {});
  }

  // ---- one game per browser profile: the newest tab takes it
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel('ringmerge') : null;
  function retire() {
    if (retired) return;
    if (running && !hidden) { Module._ringmerge_page_hidden(1); }
    retired = true;
    if (running) Module.pauseMainLoop();
    const audio = sdlAudio();
    if (audio && audio.suspend) audio.suspend();
    card('ringmerge is already running', 'It is playing in another tab or window of this browser. ' +
         'Reload this page to play here instead.', 'Play here', () => location.reload());
  }
  if (channel) channel.onmessage = e => {
    if (!e.data || e.data.type !== 'take' || e.data.from === me || retired) return;
    channel.postMessage({ type: 'releasing', from: me });
    // Its last save goes to IndexedDB before the new tab reads it.
    if (running && !hidden) Module._ringmerge_page_hidden(1);
    hidden = true;
    const done = () => { channel.postMessage({ type: 'released', from: me }); retire(); };
    if (!running || !db) { done(); return; }
    if (flushing) { const wait = setInterval(() => { if (!flushing) { clearInterval(wait); flush(); whenFlushed(done); } }, 20); return; }
    flush();
    whenFlushed(done);
  };
  function whenFlushed(then) {
    const wait = setInterval(() => { if (!flushing) { clearInterval(wait); then(); } }, 20);
  }
  function take() {
    localStorage.setItem(OWNER, me);
    if (!channel) return Promise.resolve();
    return new Promise(resolve => {
      let answered = false;
      const listen = e => {
        if (!e.data || e.data.from === me) return;
        if (e.data.type === 'releasing') answered = true;
        if (e.data.type === 'released') { channel.removeEventListener('message', listen); resolve(); }
      };
      channel.addEventListener('message', listen);
      channel.postMessage({ type: 'take', from: me });
      // A tab that does not answer (frozen, closing) holds nothing: it finds itself replaced when
      // it comes back. One that answers is waited for, a few seconds at most.
      setTimeout(() => { if (!answered) resolve(); }, 300);
      setTimeout(resolve, 4000);
    });
  }

  // ---- the game
  const storeReady = take().then(openDb).then(d => { db = d; return readAll(d); });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

  window.Module = {
    canvas: canvas,
    print: text => console.log(text),
    printErr: text => console.warn(text),
    onStoreWritten: flush,  // each write that reached the store's file
    onRuntimeInitialized: () => {
      storeReady.then(files => {
        if (retired) return;
        FS.mkdir(DATA);
        for (const [name, bytes] of files) FS.writeFile(DATA + '/' + name, bytes);
        const [w, h] = layout();
        running = true;
        Module.callMain(['--data-dir', DATA, '--window', w + 'x' + h]);
        firstPresent = performance.now();  // the game's first frame is drawn before callMain returns
        if (!db) problem('the browser\'s storage (IndexedDB) cannot be opened');
        if (hidden) { hidden = false; hide(); }
        keepAwake();
      });
    },
  };

  // ---- hooks for tests and tools (they only read)
  window.ringmerge = {
    dump() {
      if (!running || !Module._ringmerge_page_dump) return null;
      const r = canvas.getBoundingClientRect();
      const text = Module.ccall('ringmerge_page_dump', 'string', ['number', 'number'], [r.width, r.height]);
      if (!text) return null;
      const d = JSON.parse(text);
      for (const k in d.buttonRects) { const b = d.buttonRects[k]; b[0] += r.left; b[1] += r.top; }
      return d;
    },
    get running() { return running && !retired; },
    get retired() { return retired; },
    get firstPresentMs() { return firstPresent; },
  };

  // ---- offline: the service worker caches this version's files. On a first visit the game is
  // loaded once the worker has cached them and controls the page, so that each file crosses the
  // network once; without a worker (plain HTTP off this computer) it loads at once.
  function loadGame() {
    const s = document.createElement('script');
    s.src = 'ringmerge.js';
    document.body.appendChild(s);
  }
  function controlled() {
    return new Promise(resolve => {
      if (navigator.serviceWorker.controller) { resolve(); return; }
      navigator.serviceWorker.addEventListener('controllerchange', () => resolve(), { once: true });
      setTimeout(resolve, 15000);  // a worker that cannot install (storage refused) holds nothing up for long
    });
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').then(controlled, () => {}).then(loadGame);
  } else {
    loadGame();
  }
})();

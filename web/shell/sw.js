'use strict';
// The site's service worker. This version's files are cached whole when it installs, under a
// cache of the version's own, and the pages it controls are served from that cache alone: a page
// never mixes files of two versions. A new version installs beside the running one and waits
// (no skipWaiting) until no page of the old one is open, so it takes over at the next launch,
// never in the middle of a run. scripts/web.sh fills in the version and the list of files.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'ringmerge-' + VERSION;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES.map(f => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('ringmerge-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(event.request, { ignoreSearch: true }))
    .then(hit => hit || fetch(event.request)));
});

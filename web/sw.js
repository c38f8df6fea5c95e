// The page's service worker: it keeps this build's files, so that a page
// opened once opens and plays again with no connection. The build writes the
// two lines above this comment: the build's name, made of all its files'
// hashes, and the files to keep (web/publish.mjs). A new build is so a new
// worker, byte for byte, which the browser finds when it checks the worker
// on a visit.
//
// How a new build takes over: the page is always asked of the network first
// (the cached one only where the network fails), so a visit online gets the
// new page, whose new files the old worker does not know and leaves to the
// network. The new worker meanwhile keeps the new build, takes over at once
// (skipWaiting, clients.claim) and drops the older builds' caches. A build
// that could not be kept whole (the connection lost while installing) leaves
// the old worker and the old build in place, whole too. The player's files
// live in IndexedDB, which no worker touches.
'use strict';
const scope = new URL('./', self.location);
const cacheName = 'zozeroz ' + scope.pathname + ' ';
const kept = new Set(buildFiles.map((name) => new URL(name, scope).href));
// A name that carries its content's hash: what is under it never changes.
const hashed = /\.[0-9a-f]{8}\.[a-z0-9]+$/;

self.addEventListener('install', (event) => {
  // Each file revalidated with the server, never taken stale from the browser's own cache.
  event.waitUntil(caches.open(cacheName + build)
    .then((cache) => cache.addAll(buildFiles.map((name) => new Request(new URL(name, scope), { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(cacheName) && name !== cacheName + build)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

const cached = (address) => caches.match(address, { cacheName: cacheName + build });

// The network, and this build's copy where the network fails.
function networkFirst(request, address) {
  return fetch(request).catch((error) => cached(address).then((response) => response || Promise.reject(error)));
}

// This build's copy, and the network for what it does not hold.
function cacheFirst(request) {
  return cached(request.url).then((response) => response || fetch(request));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // Whatever the build does not make (the board's answers, a replay to
  // watch, another site's files) goes to the network untouched.
  if (request.method !== 'GET' || url.origin !== scope.origin) return;
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  if (page && (request.mode === 'navigate' || !url.search)) {
    event.respondWith(networkFirst(request, scope.href));
  } else if (kept.has(url.href)) {
    event.respondWith(hashed.test(url.pathname) ? cacheFirst(request) : networkFirst(request, url.href));
  }
});

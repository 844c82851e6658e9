// The offline copy of the game. The site's own files (the page, the program, the runtime files) come from the
// cache first: they change only with a new build, whose service worker brings a new cache (its name holds the
// build's id, written in by scripts/web-site). The object storage (cdn/) goes to the network first, so the hot
// update still sees new packs when online, and falls back to the copy of the last answer when offline.
"use strict";
const BUILD = "@BUILD@";
const CACHE = "inkway-" + BUILD;
const SHELL = @SHELL@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("inkway-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

async function networkFirst(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok && request.method === "GET") cache.put(request, response.clone());
    return response;
  } catch (e) {
    const kept = await cache.match(request);
    if (kept) return kept;
    throw e;
  }
}

async function cacheFirst(request, ignoreSearch) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(request, { ignoreSearch });
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok && request.method === "GET") cache.put(request, response.clone());
  return response;
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin || event.request.method !== "GET") return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.slice(scope.pathname.length);
  if (path.startsWith("cdn/")) {
    event.respondWith(networkFirst(event.request));
  } else if (event.request.mode === "navigate") {
    // The page with any query (?level=3): the one page of the site.
    event.respondWith(cacheFirst(new Request(new URL("index.html", scope).href), true));
  } else {
    event.respondWith(cacheFirst(event.request, false));
  }
});

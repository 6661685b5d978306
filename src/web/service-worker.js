// The page's files kept by the browser, so that the page starts with no
// network once it has been opened: each file is fetched afresh while the
// network answers (and the copy renewed), taken from the copy when it does not.
"use strict";
const CACHE = "spiraldo";
const FILES = ["./", "index.html", "spiraldo.css", "spiraldo.js", "spiraldo.wasm", "spiraldo.svg", "manifest.webmanifest"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// The page's own request goes out while the worker starts (navigation preload).
self.addEventListener("activate", (event) => {
  event.waitUntil(Promise.all([
    self.registration.navigationPreload ? self.registration.navigationPreload.enable() : null,
    self.clients.claim(),
  ]));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const fetched = request.mode === "navigate"
    ? Promise.resolve(event.preloadResponse).then((preloaded) => preloaded || fetch(request))
    : fetch(request);
  event.respondWith(fetched.then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});

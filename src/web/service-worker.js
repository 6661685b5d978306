// The page's files kept by the browser, so that the page starts with no
// network once it has been opened. Every file is answered from the copy,
// which is faster than asking the server and the same offline; the copy
// belongs to one build (its name carries a hash of the build's files,
// written in at build time), so a new build changes this script, the
// browser installs it beside the old one and takes it once no tab runs the
// old build, and the old copy is then deleted. The running page never mixes
// the two: its restart fetches the WebAssembly again, from its own build.
"use strict";
const CACHE = "spiraldo-@PAGE_VERSION@";
const FILES = ["./", "index.html", "spiraldo.css", "spiraldo.js", "spiraldo.wasm", "spiraldo.svg", "manifest.webmanifest"];

self.addEventListener("install", (event) => {
  // From the server, past the browser's HTTP cache: one build's files together.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(Promise.all([
    caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith("spiraldo") && name !== CACHE).map((name) => caches.delete(name)))),
    // An earlier worker asked for the page's request alongside its own
    // start (navigation preload); answered from the copy, it would be wasted.
    self.registration.navigationPreload ? self.registration.navigationPreload.disable() : null,
    self.clients.claim(),
  ]));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});

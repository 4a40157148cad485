// The game's files, one version at a time: this worker keeps every file of its version in a cache of
// that version's name and answers the page from it alone, so a start never mixes two builds. A new
// build is a new sw.js (its version and files below change); the browser installs it in the
// background, and it takes over at the next start, once no page of the old one is open.
"use strict";

const VERSION = "@VERSION@";
// Each file with the SHA-256 of its bytes: a file that changed on the server while this version was
// being fetched (a deploy half done) fails the install, which the browser tries again later.
const FILES = @FILES@;
const CACHE = "busker-" + VERSION;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

async function fetchOnce(name, digest, cache) {
  const response = await fetch(new Request(name, { cache }));
  if (!response.ok) throw new Error(name + ": HTTP " + response.status);
  const body = await response.clone().arrayBuffer();
  return hex(await crypto.subtle.digest("SHA-256", body)) === digest ? response : null;
}

// The page has just downloaded these files: the browser's copy, once the server says it is current,
// costs a round trip and no bytes. A copy that is not of this version is fetched anew.
async function fetchChecked(name, digest) {
  const response = (await fetchOnce(name, digest, "no-cache")) || (await fetchOnce(name, digest, "reload"));
  if (!response) throw new Error(name + " is not of " + VERSION);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.entries(FILES).map(([name, digest]) =>
      fetchChecked(name, digest).then((r) => [name, r])));
    // Written only once every file is in and checked.
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([name, r]) => cache.put(name, r)));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("busker-") && name !== CACHE) await caches.delete(name);
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (request.mode === "navigate" && (name === "" || name === "index.html")) name = "index.html";
  if (name === null || !(name in FILES)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(name)) || fetch(request);
  })());
});

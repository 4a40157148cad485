// The installable page: chromium finds it installable, it starts offline after one visit, and a new
// build reaches a phone whole, at its next start, never one file of it beside files of the old one.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { PAGE_DIR, servePage, launch, phoneWithProfile, Game } = require("./harness.js");

const WEB_SRC = path.join(__dirname, "..", "..", "Targets", "web");

// A build of our own to change: the page's folder copied, its worker written again after each change.
function copyOfPage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "busker-page-"));
  for (const name of fs.readdirSync(PAGE_DIR, { recursive: true })) {
    const from = path.join(PAGE_DIR, name);
    if (fs.statSync(from).isDirectory()) fs.mkdirSync(path.join(dir, name), { recursive: true });
    else if (!/\.(br|gz)$/.test(name)) fs.copyFileSync(from, path.join(dir, name));
  }
  return dir;
}
// Build `tag`: the page and its loader say which build they are, and the worker is that build's.
function makeBuild(dir, tag) {
  const html = fs.readFileSync(path.join(PAGE_DIR, "index.html"), "utf8");
  fs.writeFileSync(path.join(dir, "index.html"), html.replace("<head>", `<head><meta name="build" content="${tag}">`));
  fs.writeFileSync(path.join(dir, "loader.js"),
                   fs.readFileSync(path.join(PAGE_DIR, "loader.js"), "utf8") + `\nwindow.buskerBuild = "${tag}";\n`);
  writeWorker(dir);
}
function writeWorker(dir) {
  execFileSync("/usr/bin/python3", [path.join(WEB_SRC, "make_sw.py"), path.join(WEB_SRC, "sw.template.js"), dir]);
}

// Which build the page's document and its loader came from.
function builds(page) {
  return page.evaluate(() => [document.querySelector('meta[name="build"]')?.content, window.buskerBuild]);
}
// Until the worker of this visit holds the files and answers the page.
async function workerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
}
// Until no build waits or is on its way in: the last page of the old build has gone, and the browser hands
// the origin to the new worker a moment later. A phone's next start comes long after; a test's, at once.
function handedOver(cdp) {
  return new Promise((resolve) => {
    const states = new Map();
    cdp.on("ServiceWorker.workerVersionUpdated", ({ versions }) => {
      for (const v of versions) states.set(v.versionId, v.status);
      const all = [...states.values()];
      if (all.includes("activated") && !all.some((s) => ["installing", "installed", "activating"].includes(s)))
        resolve();
    });
    cdp.send("ServiceWorker.enable");
  });
}

describe("the installed page", () => {
  let browser, dir, site;
  before(async () => {
    browser = await launch();
    dir = copyOfPage();
    makeBuild(dir, "one");
    site = await servePage(dir);
  });
  after(async () => {
    if (browser) await browser.close();
    if (site) await site.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  it("passes chromium's installability check and starts offline after one visit", async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "busker-profile-"));
    const context = await phoneWithProfile(profile);
    const page = context.pages()[0] || await context.newPage();
    await new Game(page).open(site.url + "/");
    await workerReady(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await page.request.get(site.url + "/busker.webmanifest")).json();
    assert.equal(manifest.orientation, "portrait");
    for (const icon of manifest.icons) assert.ok((await page.request.get(site.url + "/" + icon.src)).ok(), icon.src);

    await context.setOffline(true);
    const offline = new Game(await context.newPage());
    await offline.open(site.url + "/?seed=7");
    assert.deepEqual(await builds(offline.page), ["one", "one"]);
    assert.equal((await offline.state()).world, 0);
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });

  it("takes a new build whole at the next start, and keeps the old whole while the new one is half there", async () => {
    // A small phone: three starts of the game, in software, beside the other tests.
    const context = await browser.newContext({
      viewport: { width: 180, height: 320 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: "en-US",
    });
    context.setDefaultNavigationTimeout(60000);
    let page = await context.newPage();
    await new Game(page).open(site.url + "/");
    await workerReady(page);

    // A deploy half done: the worker of build two is up, but the loader on the server is still one's.
    makeBuild(dir, "two");
    const two = fs.readFileSync(path.join(dir, "loader.js"));
    fs.writeFileSync(path.join(dir, "loader.js"), two.toString().replace('"two"', '"one"'));
    await page.reload();
    assert.deepEqual(await builds(page), ["one", "one"]);
    const refused = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update().catch(() => {});
      await new Promise((done) => setTimeout(done, 500));
      return !r.waiting;
    });
    assert.ok(refused, "a worker whose files do not match it was installed");

    // The deploy finished: the new build downloads in the background while build one plays on.
    fs.writeFileSync(path.join(dir, "loader.js"), two);
    await page.reload();
    assert.deepEqual(await builds(page), ["one", "one"]);
    await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update();
      const worker = r.installing || r.waiting;
      if (worker && worker.state !== "installed")
        await new Promise((done) => worker.addEventListener("statechange", () => worker.state === "installed" && done()));
    });
    await page.close();

    // The next start is build two, every file of it, from its cache alone.
    page = await context.newPage();
    await handedOver(await context.newCDPSession(page));
    await new Game(page).open(site.url + "/");
    await page.evaluate(() => navigator.serviceWorker.ready);
    assert.deepEqual(await builds(page), ["two", "two"]);
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, JSON.stringify(caches));
    await context.close();
  });
});

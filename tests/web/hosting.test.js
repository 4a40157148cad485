// The page as a static host serves it (tools/serve-web.py, which `tools/play.sh --web` runs): the
// compressed copies the build writes beside each file go out with their Content-Encoding, the browser
// takes them, and the game starts from them.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { PAGE_DIR, serveHosted, launch, phone, Game } = require("./harness.js");

const FILES = ["index.html", "loader.js", "busker.js", "busker.wasm", "busker.data"];
// What a phone downloads, brotli as sent: the bound a slow line's first frame in 3 s needs.
const SENT_LIMIT = 600 * 1024;

describe("the page served compressed", () => {
  let browser, site;
  before(async () => {
    browser = await launch();
    site = await serveHosted(PAGE_DIR);
  });
  after(async () => {
    if (browser) await browser.close();
    if (site) await site.close();
  });

  it("writes a .gz and a .br beside each file that decode to the file", () => {
    let sent = 0;
    for (const f of FILES) {
      const body = fs.readFileSync(path.join(PAGE_DIR, f));
      const br = fs.readFileSync(path.join(PAGE_DIR, f + ".br"));
      assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(PAGE_DIR, f + ".gz"))).equals(body), f + ".gz");
      assert.ok(zlib.brotliDecompressSync(br).equals(body), f + ".br");
      sent += br.length;
    }
    console.log(`download as sent: ${sent} bytes`);
    assert.ok(sent <= SENT_LIMIT, `${sent} bytes`);
  });

  it("sends brotli, or gzip to a client that takes only gzip, with the file's own type", async () => {
    const get = (name, encoding) => new Promise((resolve, reject) => {
      require("node:http").get(site.url + "/" + name, { headers: { "Accept-Encoding": encoding } }, (res) => {
        res.resume();
        res.on("end", () => resolve(res.headers));
      }).on("error", reject);
    });
    const cases = [
      ["busker.wasm", "gzip, deflate, br", "br", "application/wasm"],
      ["busker.wasm", "gzip", "gzip", "application/wasm"],
      ["busker.js", "br;q=0, gzip", "gzip", "text/javascript; charset=utf-8"],
      ["", "br", "br", "text/html; charset=utf-8"],
      ["busker.data", "identity", undefined, "application/octet-stream"],
    ];
    for (const [name, accept, encoding, type] of cases) {
      const headers = await get(name, accept);
      assert.equal(headers["content-encoding"], encoding, `${name} for ${accept}`);
      assert.equal(headers["content-type"], type, `${name} for ${accept}`);
      assert.equal(headers["vary"], "Accept-Encoding");
    }
  });

  it("starts the game from the compressed files, each sent once: the worker asks after the first frame, for the browser's copies", async () => {
    const context = await phone(browser);
    const page = await context.newPage();
    const encodings = {}, fetched = {};
    let workerAsked = 0;
    const workerGot = {};
    context.on("requestfinished", async (r) => {
      if (r.serviceWorker()) workerGot[path.basename(new URL(r.url()).pathname)] = (await r.sizes()).responseBodySize;
    });
    page.on("response", (r) => {
      const name = path.basename(new URL(r.url()).pathname) || "index.html";
      encodings[name] = r.headers()["content-encoding"];
      fetched[name] = (fetched[name] || 0) + 1;
    });
    context.on("request", (r) => { if (r.url().endsWith("/sw.js") && !workerAsked) workerAsked = Date.now(); });
    const game = new Game(page);
    const timings = await game.open(site.url + "/?seed=7");
    assert.deepEqual(FILES.map((f) => encodings[f]), FILES.map(() => "br"));
    // A preload the loader's fetch does not match would download the file twice.
    assert.deepEqual(FILES.map((f) => fetched[f]), FILES.map(() => 1));
    assert.equal((await game.state()).world, 0);
    // The worker's copy of every file must not share the line with the game's first download.
    await game.until(() => workerAsked, (t) => t > 0, 10000, "the worker");
    const firstFrameAt = await page.evaluate((t) => performance.timeOrigin + t, timings.firstFrame);
    assert.ok(workerAsked >= firstFrameAt, `the worker was asked for ${firstFrameAt - workerAsked} ms before the first frame`);
    // Nor does it download them again: the browser's copy, confirmed by the server, costs no body.
    await page.evaluate(() => navigator.serviceWorker.ready);
    const big = ["busker.js", "busker.wasm", "busker.data"];
    await game.until(() => big.filter((f) => f in workerGot), (got) => got.length === big.length, 10000, "the worker's copies");
    assert.deepEqual(big.map((f) => workerGot[f]), big.map(() => 0));
    await context.close();
  });
});

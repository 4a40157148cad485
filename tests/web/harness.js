// What the browser tests share: a static server for the page, a revenue endpoint that records what
// reaches it, and Debian's chromium as a phone (touch, 390 x 844 CSS pixels at a pixel ratio of 2).
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { before, after } = require("node:test");
const { spawn } = require("node:child_process");
const { chromium } = require("playwright-core");

// The web build that tools/test.sh and tests/web/run.sh make.
const PAGE_DIR = process.env.BUSKER_PAGE_DIR || path.join(__dirname, "..", "..", "build", "web", "page");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(`http://127.0.0.1:${server.address().port}`));
  });
}

// Serves the files of `root`, nothing above it.
async function servePage(root) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const name = decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname);
    const file = path.resolve(base, "." + name);
    if (!file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-store",
      });
      res.end(body);
    });
  });
  const url = await listen(server);
  return { url, close: () => new Promise((r) => server.close(r)) };
}

// tools/serve-web.py on a free port, as `tools/play.sh --web` serves the page: each file's .br or .gz
// copy with its Content-Encoding where `encodings` ("br,gzip", "gzip", "none") allow.
function serveHosted(root, encodings = "br,gzip") {
  const script = path.join(__dirname, "..", "..", "tools", "serve-web.py");
  const server = spawn("/usr/bin/python3", [script, "--port", "0", "--directory", root, "--encodings", encodings],
                       { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    server.stdout.on("data", (d) => {
      const m = /on (http:\S+)\//.exec(String(d));
      if (m) resolve({ url: m[1], close: () => new Promise((r) => { server.once("exit", r); server.kill(); }) });
    });
    server.once("exit", (code) => reject(new Error("serve-web.py ended: " + code)));
  });
}

// Answers every request with 200 and keeps its path and query, in arrival order.
async function serveRevenue() {
  const requests = [];
  const waiters = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    requests.push({ path: url.pathname, query: Object.fromEntries(url.searchParams) });
    res.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" });
    res.end("ok");
    waiters.splice(0).forEach((w) => w());
  });
  const url = await listen(server);
  // Resolves once at least `count` requests have arrived, or rejects after `ms`.
  function waitFor(count, ms) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${requests.length} of ${count} requests after ${ms} ms`)), ms);
      const check = () => {
        if (requests.length >= count) {
          clearTimeout(timer);
          resolve(requests);
        } else {
          waiters.push(check);
        }
      };
      check();
    });
  }
  return { url, requests, waitFor, close: () => new Promise((r) => server.close(r)) };
}

function chromiumPath() {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  return "/usr/bin/chromium";
}

const BROWSER = {
  executablePath: chromiumPath(),
  headless: true,
  // WebGL2 through SwiftShader, which headless chromium only uses when told.
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
};
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: "en-US" };

async function launch() {
  return chromium.launch(BROWSER);
}

async function phone(browser) {
  return browser.newContext(PHONE);
}

// A phone with a profile of its own in `userDataDir`, not an incognito one: what installing needs.
async function phoneWithProfile(userDataDir, overrides = {}) {
  return chromium.launchPersistentContext(userDataDir, { ...BROWSER, ...PHONE, ...overrides });
}

// The page's server and one browser for the tests of a file: up before the first test, down after the
// last. Tests read `.site` and `.browser` once they run.
function sharedBrowser() {
  const shared = {};
  before(async () => {
    assert.ok(fs.existsSync(path.join(PAGE_DIR, "busker.wasm")), `no web build in ${PAGE_DIR}`);
    shared.site = await servePage(PAGE_DIR);
    shared.browser = await launch();
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.site) await shared.site.close();
  });
  return shared;
}

module.exports = { PAGE_DIR, servePage, serveHosted, serveRevenue, launch, phone, phoneWithProfile, sharedBrowser };

// The game in one page: waits for its first frame and reads it through the functions it exports.
class Game {
  constructor(page) {
    this.page = page;
    this.console = [];
    page.on("console", (m) => this.console.push(m.text()));
    page.on("pageerror", (e) => this.console.push("pageerror: " + e.message));
  }

  // Loads `url` and waits until the first frame is drawn (or the page reports why it cannot start).
  async open(url) {
    await this.page.goto(url);
    return this.started();
  }

  async started() {
    await this.page.waitForFunction(
      () => window.buskerTimings && (window.buskerTimings.firstFrame || window.buskerTimings.error),
      null, { timeout: 60000 });
    const timings = await this.page.evaluate(() => window.buskerTimings);
    if (timings.error) throw new Error("the game did not start: " + timings.error);
    return timings;
  }

  call(name, type, ...args) {
    return this.page.evaluate(([name, type, args]) => {
      const types = ["number"].concat(args.map((a) => typeof a === "string" ? "string" : "number"));
      return Module.ccall(name, type, types, [Module.buskerGame].concat(args));
    }, [name, type, args]);
  }

  async state() { return JSON.parse(await this.call("busker_state", "string")); }
  async node(path) { return JSON.parse(await this.call("busker_node", "string", path)); }
  count(name) { return this.call("busker_count", "number", name); }

  // Waits, checking on every frame inside the page, until at least `n` nodes of that name are active:
  // short-lived nodes such as tap marks can come and go between two polls from here on a busy machine.
  async countReaches(name, n, ms) {
    await this.page.waitForFunction(([name, n]) =>
      Module.ccall("busker_count", "number", ["number", "string"], [Module.buskerGame, name]) >= n,
      [name, n], { polling: "raf", timeout: ms });
  }

  // Polls `read` until `ok` holds for its value; the last value is in the error otherwise.
  async until(read, ok, ms, what) {
    const end = Date.now() + ms;
    let value;
    for (;;) {
      value = await read();
      if (ok(value)) return value;
      if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms, last ${JSON.stringify(value)}`);
      await this.page.waitForTimeout(100);
    }
  }

  // Page (CSS) coordinates of a point in the game's screen pixels (origin bottom left).
  async toPage(x, y) {
    return this.page.evaluate(([x, y]) => {
      const c = document.getElementById("canvas");
      const box = c.getBoundingClientRect();
      return { x: box.left + x * box.width / c.width, y: box.top + (c.height - y) * box.height / c.height };
    }, [x, y]);
  }

  async tapAt(x, y) {
    const p = await this.toPage(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  // Taps the middle of an interface node.
  async tapNode(path) {
    const n = await this.node(path);
    if (!n.found || !n.rect) throw new Error(`no interface node ${path}`);
    const [x, y, w, h] = n.rect;
    await this.tapAt(x + w / 2, y + h / 2);
  }

  // Counts of the canvas's colours, from a screenshot decoded by the browser itself.
  async colours() {
    const png = await this.page.locator("#canvas").screenshot();
    return this.page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const counts = new Map();
      for (let i = 0; i < px.length; i += 4) {
        // 4 bits a channel: anti-aliasing does not count as colours of its own.
        const key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      let topKey = 0, top = 0;
      counts.forEach((n, key) => { if (n > top) { top = n; topKey = key; } });
      return {
        width: img.width, height: img.height, distinct: counts.size, topShare: top / (px.length / 4),
        // The commonest colour, 0..15 a channel.
        top: [topKey >> 8, (topKey >> 4) & 15, topKey & 15],
      };
    }, png.toString("base64"));
  }
}

module.exports.Game = Game;

// The web build in Debian's chromium as a phone: it loads and draws, takes taps, earns, buys, keeps its
// save across a reload and a hidden page, and reports rewarded-video revenue to a local endpoint.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { serveRevenue, phone, Game, sharedBrowser, PAGE_DIR } = require("./harness.js");

const DOWNLOAD_LIMIT = 2 * 1024 * 1024;

const shared = sharedBrowser();

// What a phone downloads, each file gzipped as a server would send it.
function downloadSizes() {
  const sizes = {};
  for (const f of ["busker.js", "busker.wasm", "busker.data", "index.html", "loader.js"]) {
    const body = fs.readFileSync(path.join(PAGE_DIR, f));
    sizes[f] = { raw: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length };
  }
  return sizes;
}

describe("a fresh game on a phone", () => {
  let context, game;
  before(async () => {
    context = await phone(shared.browser);
    game = new Game(await context.newPage());
  });
  after(async () => context && context.close());

  it("loads with its progress bar, fills the screen at the pixel ratio and draws", async () => {
    const timings = await game.open(shared.site.url + "/");
    const sizes = downloadSizes();
    const total = Object.values(sizes).reduce((n, s) => n + s.gzip, 0);
    for (const [f, s] of Object.entries(sizes)) console.log(`download ${f}: ${s.raw} bytes, ${s.gzip} gzipped`);
    console.log(`download total: ${total} bytes gzipped`);
    console.log(`first frame: ${timings.firstFrame.toFixed(0)} ms after navigation ` +
                `(files in at ${timings.downloaded.toFixed(0)} ms)`);
    assert.ok(total < DOWNLOAD_LIMIT, `the download is ${total} bytes gzipped`);

    const page = await game.page.evaluate(() => ({
      loadingHidden: document.getElementById("loading").hidden,
      progress: document.querySelector("#loading .bar").getAttribute("aria-valuenow"),
      canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
      scrolls: document.scrollingElement.scrollHeight > innerHeight,
    }));
    assert.deepEqual(page, { loadingHidden: true, progress: "100", canvas: [780, 1688], scrolls: false });
    const state = await game.state();
    assert.deepEqual(state.screen, [780, 1688]);
    assert.equal(state.focus, true);

    // Let a few frames pass, then look: a drawn game has many colours and no colour covering it all.
    await game.until(() => game.state(), (s) => s.frames > 10, 10000, "frames");
    const c = await game.colours();
    assert.ok(c.distinct > 40 && c.topShare < 0.9, `canvas looks blank: ${JSON.stringify(c)}`);
  });

  it("a tap on the play area leaves a tap mark and dismisses the first hint", async () => {
    assert.equal((await game.node("Tutor1")).active, true);
    const { screen } = await game.state();
    await game.tapAt(screen[0] / 2, screen[1] * 0.33);
    await game.until(() => game.count("TapMark"), (n) => n >= 1, 3000, "tap mark");
    const hint = await game.until(() => game.node("Tutor1"), (n) => !n.active, 3000, "hint");
    assert.equal(hint.active, false);
    assert.ok((await game.state()).tapSpeed > 0, "the tap speeds the road up");
  });

  it("every finger of a multi-touch counts as a tap of its own", async () => {
    // The first test's mark is gone after its short life, so both marks counted are this tap's.
    await game.until(() => game.count("TapMark"), (n) => n === 0, 5000, "no tap mark left");
    const cdp = await game.page.context().newCDPSession(game.page);
    const points = [{ x: 100, y: 500, id: 11 }, { x: 290, y: 560, id: 12 }];
    // Watched from before the touch: on a slow machine both marks may be up for a single frame only.
    const reached = game.countReaches("TapMark", 2, 5000);
    await game.page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
    await reached;
  });

  it("earns money as coins reach the hat", async () => {
    const start = (await game.state()).money[0];
    const s = await game.until(() => game.state(), (s) => s.money[0] > start, 90000, "money");
    assert.ok(s.experience > 0, "caught coins add experience");
  });

  it("a tap on the objects upgrade buys it once it is affordable", async () => {
    const priceText = async () => (await game.node("LevelObjectsPrice")).text;
    const shown = await priceText();
    const cost = Number(shown.replace(/[^0-9]/g, ""));
    assert.ok(cost > 0, `the price is shown: ${shown}`);
    let s = await game.state();
    if (s.money[0] < cost) {
      // Not yet affordable: the tap changes nothing.
      await game.tapNode("LevelObjects");
      await game.page.waitForTimeout(300);
      assert.equal((await game.state()).upgrades[0][0], 0);
    }
    await game.until(() => game.node("LevelObjects"), (n) => n.interactable, 120000, "affordable");
    s = await game.state();
    await game.tapNode("LevelObjects");
    const after = await game.until(() => game.state(), (v) => v.upgrades[0][0] === 1, 3000, "bought");
    assert.ok(after.money[0] < s.money[0], "the price was paid");
    // The window shows the next level's price from its next refresh on.
    await game.until(priceText, (text) => text !== shown, 3000, "the next price");
  });

  it("a reload keeps money and levels", async () => {
    const before = await game.state();
    await game.page.reload();
    await game.started();
    const after = await game.state();
    assert.deepEqual(after.upgrades, before.upgrades);
    assert.equal(after.level, before.level);
    assert.ok(after.money[0] >= before.money[0], `money ${before.money[0]} came back as ${after.money[0]}`);
    assert.equal((await game.node("Tutor1")).active, false, "the dismissed hint stays away");
  });

  it("a hidden page loses the focus with its save stored, and gains it back when shown", async () => {
    const setHidden = (hidden) => game.page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    const s = await game.state();
    assert.equal(s.focus, false);
    const stored = JSON.parse(await game.page.evaluate(() => localStorage.getItem("busker:gamedata")));
    assert.equal(stored.Worlds[0].Money, s.money[0]);
    await setHidden(false);
    assert.equal((await game.state()).focus, true);
    // pagehide alone (a page put into the back-forward cache) counts as well.
    await game.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true })));
    assert.equal((await game.state()).focus, false);
    await game.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })));
    assert.equal((await game.state()).focus, true);
  });

  it("plays sound from the first tap on, and suspends it while the page is hidden", async () => {
    const audio = () => game.page.evaluate(() => window.buskerAudio ? window.buskerAudio.state() : "missing");
    const setHidden = (hidden) => game.page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    assert.equal(await audio(), "none", "browsers allow sound only after the player's first touch");
    const screen = (await game.state()).screen;
    await game.tapAt(screen[0] / 2, screen[1] * 0.33);
    await game.until(audio, (s) => s === "running", 5000, "a running AudioContext");
    await game.until(() => game.page.evaluate(() => window.buskerAudio.sent), (n) => n >= 4800, 5000, "mixed sound");
    assert.equal((await game.state()).music, "OldTown");
    await setHidden(true);
    await game.until(audio, (s) => s === "suspended", 3000, "a suspended AudioContext");
    await setHidden(false);
    await game.until(audio, (s) => s === "running", 3000, "the sound back");
  });
});

describe("a desktop browser in Austria", () => {
  it("takes mouse clicks and the browser's language", async () => {
    const context = await shared.browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "de-AT" });
    try {
      const game = new Game(await context.newPage());
      await game.open(shared.site.url + "/");
      const s = await game.state();
      assert.equal(s.culture, "de-DE", "the nearest culture of our table");
      // The whole landscape window, laid out around the street.
      assert.deepEqual(s.screen, [1280, 800]);
      const p = await game.toPage(s.screen[0] / 2, s.screen[1] * 0.33);
      await game.page.mouse.click(p.x, p.y);
      await game.until(() => game.count("TapMark"), (n) => n >= 1, 3000, "tap mark");
      assert.equal((await game.node("Tutor1")).active, false);
    } finally {
      await context.close();
    }
  });
});

describe("a phone on its side", () => {
  it("fills the screen with the wide layout: the street in the middle, the upgrades at the side", async () => {
    const context = await shared.browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true, locale: "en-US",
    });
    try {
      const game = new Game(await context.newPage());
      await game.open(shared.site.url + "/");
      const canvas = await game.page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return { w: r.width, h: r.height };
      });
      assert.deepEqual(canvas, { w: 844, h: 390 });
      const s = await game.state();
      assert.deepEqual(s.screen, [1688, 780]);
      // Upgrades stacked at the right, the money at the left, its text readable: at least 16 CSS pixels.
      const speed = (await game.node("LevelSpeed")).rect, money = (await game.node("MoneyText")).rect;
      assert.ok(speed[0] > 1688 * 0.7, `the upgrades at the right: ${speed}`);
      assert.ok(money[0] + money[2] < 1688 * 0.35, `the money at the left: ${money}`);
      assert.ok(money[3] / 2 >= 16, `the money's line is too small to read: ${money}`);
      // Upright again: the portrait layout, the tray along the bottom.
      await game.page.setViewportSize({ width: 390, height: 844 });
      await game.until(() => game.state(), (st) => st.screen[0] === 780, 5000, "upright screen");
      await game.until(async () => (await game.node("LevelSpeed")).rect, (r) => Math.abs(r[0] + r[2] / 2 - 390) < 2,
                       5000, "the tray along the bottom");
    } finally {
      await context.close();
    }
  });
});

describe("a rewarded video", () => {
  let context, game, revenue;
  before(async () => {
    revenue = await serveRevenue();
    context = await phone(shared.browser);
    game = new Game(await context.newPage());
  });
  after(async () => {
    if (context) await context.close();
    if (revenue) await revenue.close();
  });

  it("stops the game's time while it shows, pays out when watched out and reports its revenue", async () => {
    const fast = { initSeconds: 0.1, loadSeconds: 0.2, fillRate: 1, loadFailureRate: 0, displayFailureRate: 0,
                   videoSeconds: 3, closeSeconds: 1 };
    const query = new URLSearchParams({ "revenue-url": revenue.url, "house-ads": JSON.stringify(fast) });
    await game.open(`${shared.site.url}/?${query}`);
    await game.until(() => game.state(), (s) => s.rewardedReady, 10000, "rewarded ready");
    assert.equal(await game.call("busker_show_rewarded", "number"), 1);

    const showing = await game.until(() => game.state(), (s) => s.video && s.videoSecondsLeft < 2.9, 5000, "video");
    assert.equal(showing.focus, false, "the video takes the focus");
    await game.page.waitForTimeout(500);
    const later = await game.state();
    assert.equal(later.time, showing.time, "game time stands still");
    assert.ok(later.realtime > showing.realtime, "real time goes on");

    const [report] = await revenue.waitFor(1, 15000);
    assert.equal(report.path, "/rt-revenue-api/");
    assert.deepEqual(Object.keys(report.query), ["bundle", "revenue", "country", "network", "precision", "idfa"]);
    assert.equal(report.query.revenue, "0.0123");
    assert.equal(report.query.network, "Busker House Ads");
    assert.equal(report.query.precision, "exact");
    assert.equal(report.query.country, "US");

    const done = await game.until(() => game.state(), (s) => !s.video, 10000, "video end");
    assert.equal(done.focus, true);
    assert.ok(game.console.some((line) => line.includes("reward granted")), "the reward callback ran");
  });

  it("takes no revenue address or ad values from a link that could send reports elsewhere", async () => {
    const page = await context.newPage();
    const other = new Game(page);
    const query = new URLSearchParams({ "revenue-url": "https://collector.example", "house-ads": '{"revenue": 9}' });
    await other.open(`${shared.site.url}/?${query}`);
    const log = other.console.join("\n");
    assert.match(log, /--revenue-url takes only http:\/\/127\.0\.0\.1:PORT/);
    assert.match(log, /"revenue" cannot be changed from the page/);
    await page.close();
  });
});

describe("a browser without WebGL 2", () => {
  it("says so instead of downloading the game", async () => {
    const context = await phone(shared.browser);
    try {
      await context.addInitScript(() => {
        delete window.WebGL2RenderingContext;
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : real.call(this, kind, ...rest);
        };
      });
      const page = await context.newPage();
      const asked = [];
      page.on("request", (r) => asked.push(new URL(r.url()).pathname));
      await page.goto(shared.site.url + "/");
      const message = page.locator("#message");
      await message.waitFor({ state: "visible", timeout: 5000 });
      assert.match(await message.innerText(), /needs WebGL 2/);
      assert.ok(!asked.includes("/busker.wasm"), "nothing of the game was downloaded");
    } finally {
      await context.close();
    }
  });
});

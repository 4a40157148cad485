// Tabs of one browser on one save: exactly one writes, the others wait under the notice and buy
// nothing, "Play here" moves the save, and a closed or crashed writer is taken over within seconds.
// Every purchase confirmed on a screen is in the store afterwards. Run with the browser's Web Locks
// and again without them (the page's own lease).
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const { Game, sharedBrowser } = require("./harness.js");

const shared = sharedBrowser();
const WAITING = "in use by another game";

// In Harbour, whose objects go up further than the purchases below.
function save(objects) {
  return JSON.stringify({
    Player: { HideTutor1: true, HideTutor2: false, HideTutor3: false }, CurrentWorld: 1,
    Worlds: [0, 1, 2].map(() => ({ Money: 1e9, Upgrades: { LevelCountObjects: objects, LevelSpeed: 0, LevelFans: 0 } })),
    Settings: { Vibro: true, Music: 1 }, LastTimePlay: "", Experience: 0, PlayerLevel: 9,
    Version: "1.0",
  });
}

// Every page counts its own writes of the game's keys.
function countWrites() {
  window.buskerWrites = 0;
  const set = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (String(k).startsWith("busker:")) window.buskerWrites++;
    return set.call(this, k, v);
  };
}

function withoutLocks() {
  Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined, configurable: true });
}

async function tabs(withLocks) {
  // A small phone: every tab draws all the time, in software.
  const context = await shared.browser.newContext({
    viewport: { width: 180, height: 320 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true, locale: "en-US",
  });
  await context.addInitScript(countWrites);
  if (!withLocks) await context.addInitScript(withoutLocks);
  const first = await context.newPage();
  await first.goto(shared.site.url + "/loader.js");
  await first.evaluate((text) => localStorage.setItem("busker:gamedata", text), save(1));
  const open = async (page) => {
    const game = new Game(page || (await context.newPage()));
    await game.open(shared.site.url + "/");
    return game;
  };
  return { context, open, first: await open(first) };
}

const objects = async (game) => (await game.state()).upgrades[1][0];
const storage = async (game) => (await game.state()).storage;
const writes = (game) => game.page.evaluate(() => window.buskerWrites);
const stored = (game) =>
  game.page.evaluate(() => JSON.parse(localStorage.getItem("busker:gamedata")).Worlds[1].Upgrades.LevelCountObjects);

// A purchase as the player makes it: the screen's answer, once it changed or three seconds went by (a
// loaded machine can take more than one to show a purchase).
async function buy(game) {
  const before = await objects(game);
  await game.tapNode("LevelObjects");
  const end = Date.now() + 3000;
  let now = before;
  while (now === before && Date.now() < end) {
    await game.page.waitForTimeout(50);
    now = await objects(game);
  }
  return now;
}

async function writing(game, ms = 8000) {
  const since = Date.now();
  await game.until(() => storage(game), (s) => s === "ok", ms, "writing");
  const took = Date.now() - since;
  // The scene is rebuilt on what the store holds at the end of that frame.
  await game.page.waitForTimeout(200);
  return took;
}

for (const withLocks of [true, false]) {
  describe(withLocks ? "tabs with Web Locks" : "tabs without Web Locks", () => {
    it("one writes, the others wait; Play here, reloads, closes and a crash lose no purchase", async () => {
      const { context, open, first: a } = await tabs(withLocks);
      try {
        assert.equal(await a.page.evaluate(() => window.buskerWriter.mode), withLocks ? "locks" : "lease");
        await writing(a);
        const b = await open();
        assert.equal(await storage(b), WAITING);
        assert.equal((await b.node("InUseNotice")).active, true);
        assert.equal((await b.node("InUseNotice/Panel/Text")).text, "Busker is open in another tab");
        assert.equal((await b.node("PlayHere/Caption")).text, "Play here");
        assert.equal(await buy(b), 1, "the tap lands on the notice");

        assert.equal(await buy(a), 2);
        assert.equal(await stored(a), 2);
        // Past an automatic save, by the waiting tab's own time.
        const since = (await b.state()).realtime;
        await b.until(() => b.state(), (s) => s.realtime > since + 3.5, 30000, "the waiting tab's time");
        assert.equal(await writes(b), 0, "the waiting tab wrote");

        await b.tapNode("PlayHere");
        const handOver = await writing(b);
        assert.equal(await storage(a), WAITING);
        assert.equal(await objects(b), 2, "it reads what the other tab saved");
        assert.equal(await buy(a), 2, "the tab that let go buys nothing");
        assert.equal(await buy(b), 3);
        assert.equal(await stored(b), 3);

        // A reload of the waiting tab, then of the writing one: either may write after it, never both.
        await a.page.reload();
        await a.started();
        assert.equal(await storage(a), WAITING);
        assert.equal(await objects(a), 3);
        await b.page.reload();
        await b.started();
        const one = await a.until(async () => [await storage(a), await storage(b)],
          (s) => s.filter((x) => x === "ok").length === 1, 8000, "one writer after the reload");
        const [w, other] = one[0] === "ok" ? [a, b] : [b, a];
        await w.page.waitForTimeout(200);
        assert.equal(await storage(other), WAITING);
        assert.equal(await objects(w), 3);
        assert.equal(await buy(w), 4);

        // The writing tab closes: the waiting one takes over on its own.
        await w.page.close({ runBeforeUnload: true });
        const afterClose = await writing(other);
        assert.equal(await objects(other), 4);
        assert.equal(await buy(other), 5);

        // The writing tab crashes, its events never run.
        const c = await open();
        assert.equal(await storage(c), WAITING);
        await other.until(() => stored(other), (n) => n === 5, 3000, "the purchase stored");
        const session = await context.newCDPSession(other.page);
        session.send("Page.crash").catch(() => {});
        const afterCrash = await writing(c, 12000);
        assert.equal(await objects(c), 5);
        assert.equal(await buy(c), 6);
        assert.equal(await stored(c), 6);

        // Of three tabs the one that asks takes over, not the other one waiting; exactly one writes.
        const d = await open();
        const e = await open();
        let all = [c, d, e];
        const writers = async () => (await Promise.all(all.map(storage))).filter((s) => s === "ok").length;
        await e.tapNode("PlayHere");
        await writing(e);
        assert.deepEqual([await storage(c), await storage(d)], [WAITING, WAITING]);
        assert.equal(await objects(e), 6);
        assert.equal(await buy(e), 7);
        for (let i = 0; i < 5; i++) {
          assert.equal(await writers(), 1);
          await e.page.waitForTimeout(200);
        }
        await e.page.close({ runBeforeUnload: true });
        all = [c, d];
        await c.until(writers, (n) => n === 1, 8000, "a writer after the close");
        const next = (await storage(c)) === "ok" ? c : d;
        await next.page.waitForTimeout(200);
        assert.equal(await objects(next), 7);
        assert.equal(await writers(), 1);
        console.log(`take-over (${withLocks ? "locks" : "lease"}): Play here ${handOver} ms, ` +
                    `close ${afterClose} ms, crash ${afterCrash} ms`);
      } finally {
        await context.close();
      }
    });

  });
}

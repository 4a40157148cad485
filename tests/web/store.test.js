// The browser's store under trouble: hostile saves, full or blocked storage (tabs: writer.test.js). Whatever
// happens, nothing is written over a save that was not read, a bad save is kept aside exactly (or,
// where there is no room, left alone) and the player is told.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const { phone, Game, sharedBrowser } = require("./harness.js");

const FRESH_MONEY = [500, 500, 500];

const shared = sharedBrowser();

// A phone whose storage holds `items` before the game's page first loads; `init` runs in every page
// before its own scripts.
async function phoneWith(items, init) {
  const context = await phone(shared.browser);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  // Any document of the site's origin reaches its storage.
  await page.goto(shared.site.url + "/loader.js");
  await page.evaluate((items) => {
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, items);
  return { context, game: new Game(page) };
}

function stored(game) {
  return game.page.evaluate(() => {
    const all = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith("busker:")) all[k] = localStorage.getItem(k);
    }
    return all;
  });
}

// The key and text of the one save kept aside, or nothing.
function asides(items) {
  return Object.entries(items).filter(([k]) => k.startsWith("busker:gamedata.unreadable."));
}

const FULL = "Your browser's storage is full: free some space, then the game saves again";
const SWITCHED_OFF = "Your browser does not let this page store anything: allow site data for it, then the game saves again";

// Whether the game's strip is up, saying `says` when it is (its clauses are on lines of their own).
async function banner(game, says) {
  const strip = await game.node("SaveStatusBanner");
  if (strip.active) assert.equal((await game.node("SaveStatusBanner/Text")).text.replace(/\n/g, " "), says);
  return strip.active;
}

// Where the page's own save is comparable: the text as JSON, or null when it is not.
function parsed(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

function goodSave(money) {
  return {
    Player: { HideTutor1: true, HideTutor2: false, HideTutor3: false }, CurrentWorld: 0,
    Worlds: [0, 1, 2].map(() => ({ Money: money, Upgrades: { LevelCountObjects: 1, LevelSpeed: 0, LevelFans: 0 } })),
    Settings: { Vibro: true, Music: 1 }, LastTimePlay: "12/23/2026 8:00:00 PM", Experience: 0, PlayerLevel: 0,
    Version: "1.0",
  };
}

describe("a save the game cannot read", () => {
  // Each text is stored as it stands and must come back exactly: JavaScript's own comparison of
  // strings sees every UTF-16 unit, lone surrogates included.
  const deep = "[".repeat(10000) + "]".repeat(10000);
  const cases = [
    ["nested 10,000 deep", deep],
    ["nested 10,000 deep inside a field", JSON.stringify(goodSave(777)).replace('"Version":"1.0"', `"Version":${deep}`)],
    ["with a lone surrogate in a text", JSON.stringify(goodSave(777)).replace("8:00:00", "8:00\uD800:00")],
    ["with a lone low surrogate at its end", JSON.stringify(goodSave(777)) + "\uDC00"],
    ["with an escaped lone surrogate", JSON.stringify(goodSave(777)).replace("8:00:00", "8:00\\ud800:00")],
    ["with a NUL after good JSON", JSON.stringify(goodSave(777)) + "\u0000junk"],
  ];
  for (const [what, text] of cases) {
    it(`${what} is kept aside exactly and a new game starts`, async () => {
      const { context, game } = await phoneWith({ "busker:gamedata": text });
      try {
        await game.open(shared.site.url + "/");
        const s = await game.state();
        assert.deepEqual(s.money, FRESH_MONEY);
        assert.equal(s.storage, "ok");
        assert.equal(await banner(game), false);
        const notice = await game.node("UnreadSaveNotice");
        assert.equal(notice.active, true, "the player is told");
        assert.equal((await game.node("UnreadSaveNotice/Text")).text.replace(/\n/g, " "),
          "Your saved game could not be read. It is kept safe; a new game has started");
        const items = await stored(game);
        const kept = asides(items);
        assert.equal(kept.length, 1, `kept aside: ${kept.map(([k]) => k)}`);
        assert.ok(kept[0][1] === text, "the text kept aside is the stored one, unit for unit");
        const now = parsed(items["busker:gamedata"]);
        assert.ok(now && now.Worlds[0].Money === 500, "the new game is stored");
      } finally {
        await context.close();
      }
    });
  }

  it("in a storage with no room left is not written over, and is kept aside once there is room", async () => {
    const broken = "{not a save " + "x".repeat(2000);
    const { context, game } = await phoneWith({ "busker:gamedata": broken });
    try {
      // Real storage, filled to the last unit it takes.
      const filled = await game.page.evaluate(() => {
        let n = 0;
        for (let size = 1 << 20; size >= 1; size >>= 1) {
          const chunk = "f".repeat(size);
          for (;;) {
            try {
              localStorage.setItem("fill:" + n, chunk);
              n++;
            } catch (e) {
              break;
            }
          }
        }
        return n;
      });
      assert.ok(filled > 0);
      await game.open(shared.site.url + "/");
      let s = await game.state();
      assert.deepEqual(s.money, FRESH_MONEY, "the game plays on from a new game");
      assert.equal(s.storage, "writes failing");
      await game.until(() => banner(game, FULL), (up) => up, 3000, "the banner");
      await game.page.waitForTimeout(3500);  // past an automatic save
      let items = await stored(game);
      assert.ok(items["busker:gamedata"] === broken, "the unread save is still there as it was");
      assert.equal(asides(items).length, 0);

      await game.page.evaluate(() => {
        for (const k of Object.keys(localStorage)) if (k.startsWith("fill:")) localStorage.removeItem(k);
      });
      s = await game.until(() => game.state(), (v) => v.storage === "ok", 8000, "storage back");
      await game.until(() => banner(game), (up) => !up, 3000, "the banner gone");
      items = await stored(game);
      const kept = asides(items);
      assert.equal(kept.length, 1);
      assert.ok(kept[0][1] === broken, "kept aside exactly");
      const now = parsed(items["busker:gamedata"]);
      assert.ok(now && now.Worlds[0].Money >= 500, "the new game is stored now");
      assert.equal(game.console.filter((l) => l.includes("refused to store")).length, 1, "told once, not every save");
    } finally {
      await context.close();
    }
  });
});

describe("storage that fails", () => {
  it("switched off: the game plays and says its progress is not kept", async () => {
    const { context, game } = await phoneWith({}, () => {
      Object.defineProperty(window, "localStorage", {
        get() { throw new DOMException("The user denied storage", "SecurityError"); },
      });
    });
    try {
      await game.open(shared.site.url + "/");
      const s = await game.until(() => game.state(), (v) => v.frames > 10, 10000, "frames");
      assert.equal(s.storage, "not read");
      assert.deepEqual(s.money, FRESH_MONEY);
      assert.equal(await banner(game, SWITCHED_OFF), true);
    } finally {
      await context.close();
    }
  });

  it("refusing writes for a while: told when it starts, quiet again once writes work", async () => {
    const { context, game } = await phoneWith({}, () => {
      window.buskerRefuse = false;
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (window.buskerRefuse) throw new DOMException("full", "QuotaExceededError");
        return set.call(this, k, v);
      };
    });
    try {
      await game.open(shared.site.url + "/");
      assert.equal((await game.state()).storage, "ok");
      await game.page.evaluate(() => { window.buskerRefuse = true; });
      await game.until(() => game.state(), (v) => v.storage === "writes failing", 5000, "failing");
      await game.until(() => banner(game, FULL), (up) => up, 3000, "the banner");
      await game.page.waitForTimeout(3500);
      await game.page.evaluate(() => { window.buskerRefuse = false; });
      await game.until(() => game.state(), (v) => v.storage === "ok", 5000, "ok again");
      await game.until(() => banner(game), (up) => !up, 3000, "the banner gone");
      const s = await game.state();
      const now = parsed((await stored(game))["busker:gamedata"]);
      assert.ok(now && now.Worlds[0].Money <= s.money[0]);
      assert.equal(game.console.filter((l) => l.includes("refused to store")).length, 1, "told once");
    } finally {
      await context.close();
    }
  });
});

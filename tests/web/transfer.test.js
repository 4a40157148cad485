// Save codes in the browser: Export and Import of the options panel with the browser's clipboard, and a
// code exported by the desktop build bringing the same game into the page.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { PAGE_DIR, servePage, launch, phone, Game } = require("./harness.js");

// The desktop game of the release build (bash tools/test.sh makes it).
const DESKTOP = process.env.BUSKER_DESKTOP_BIN || path.join(__dirname, "..", "..", "build", "release", "busker");

// What a save holds, as the state shows it, but the money of the world in play, which the running game
// goes on earning.
const held = (s) => ({ world: s.world, level: s.level, upgrades: s.upgrades, resting: s.money.filter((_, i) => i !== s.world) });
const sameGame = (now, then) => {
  assert.deepEqual(held(now), held(then));
  const [earned, had] = [now.money[now.world], then.money[then.world]];
  assert.ok(earned >= had && earned < had * 1.01 + 1000, `money ${had} is ${earned} now`);
};

// Some progress in the desktop game, photographed with no display; its exported code and state.
function desktopExport() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "busker-desktop-export-"));
  try {
    const script = path.join(dir, "script.txt");
    fs.writeFileSync(script, ["dev MainWindow AddMoney", "run 1", "click LevelObjects", "click LevelFans",
                              "run 1", "export", "state", ""].join("\n"));
    const out = execFileSync(DESKTOP, ["--data-dir", dir, "--screenshot", path.join(dir, "shot.png"), "--after", "0",
                                       "--script", script],
                             { env: { ...process.env, SDL_VIDEODRIVER: "offscreen" }, encoding: "utf8" });
    const lines = out.trim().split("\n").map((l) => JSON.parse(l));
    return { code: lines[0].code, state: lines[1] };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe("a save code in the browser", () => {
  let site, browser, context, game;
  before(async () => {
    site = await servePage(PAGE_DIR);
    browser = await launch();
    context = await phone(browser);
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: site.url });
    game = new Game(await context.newPage());
    await game.open(site.url + "/");
  });
  after(async () => {
    if (browser) await browser.close();
    if (site) await site.close();
  });

  const message = async () => (await game.node("TransferWindow/MessageText")).text;
  const clipboard = () => game.page.evaluate(() => navigator.clipboard.readText());
  const setClipboard = (text) => game.page.evaluate((t) => navigator.clipboard.writeText(t), text);
  // Taps a control once it is shown, clickable and still: a window pops in, moving its buttons.
  const tapWhenShown = async (path) => {
    let last = null;
    await game.until(async () => {
      const n = await game.node(path);
      const still = last !== null && JSON.stringify(n.rect) === JSON.stringify(last);
      last = n.rect;
      return n.active && n.interactable && still;
    }, (ok) => ok, 5000, path);
    await game.tapNode(path);
  };

  it("Export puts the game's code on the clipboard and shows it", async () => {
    await tapWhenShown("OptionsButton");
    await tapWhenShown("ExportButton");
    await game.until(message, (m) => m.startsWith("The code is on the clipboard."), 5000, "copied");
    const code = await clipboard();
    assert.match(code, /^BSK[A-Za-z0-9_-]+$/);
    assert.ok((await game.node("TransferWindow/CodeText")).text.startsWith(code.slice(0, 24)));
    await tapWhenShown("TransferWindow/CloseButton");
  });

  it("Import refuses a bad paste, then takes the desktop game's code after confirming", async (t) => {
    if (!fs.existsSync(DESKTOP)) {
      t.skip(`no desktop build at ${DESKTOP}: bash tools/test.sh makes it`);
      return;
    }
    const desktop = desktopExport();
    assert.equal(desktop.state.world, 0);
    const before = await game.state();

    // The save code's window closed the options: they open again for Import, once the window is gone
    // (while it shrinks away its shield takes the taps).
    await game.until(async () => (await game.node("TransferWindow")).active, (active) => !active, 5000, "closed");
    await tapWhenShown("OptionsButton");
    await tapWhenShown("ImportButton");
    await setClipboard("hello from a chat");
    await tapWhenShown("TransferWindow/PasteButton");
    await game.until(message, (m) => m === "This is not a Busker save code.", 5000, "refused");
    assert.equal((await game.node("TransferWindow/ConfirmButton")).active, false);

    // Chat apps wrap long words: the pieces still make the code.
    await setClipboard(desktop.code.slice(0, 300) + "\n" + desktop.code.slice(300));
    await tapWhenShown("TransferWindow/PasteButton");
    const shown = await game.until(message, (m) => m.startsWith("Level "), 5000, "what the code holds");
    assert.match(shown, /: 50\.\d+M\n/);
    assert.deepEqual(held(await game.state()), held(before), "nothing changes before CONFIRM");

    await tapWhenShown("TransferWindow/ConfirmButton");
    const after = await game.until(() => game.state(), (s) => s.upgrades[0][0] === 1, 5000, "imported");
    sameGame(after, desktop.state);
    const kept = await game.page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("busker:gamedata.beforeimport.")));
    assert.equal(kept.length, 1, "the game it replaced is kept");
    const old = JSON.parse(await game.page.evaluate((k) => localStorage.getItem(k), kept[0]));
    assert.deepEqual(old.Worlds.map((w) => w.Upgrades), before.upgrades.map(([o, s, f]) =>
      ({ LevelCountObjects: o, LevelSpeed: s, LevelFans: f })));

    // And it is the stored game from now on.
    await game.page.reload();
    await game.started();
    sameGame(await game.state(), desktop.state);
  });
});

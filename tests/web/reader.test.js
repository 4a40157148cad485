// The page for a screen reader and the keyboard alone: hidden buttons mirror the canvas's controls,
// those the game would refuse now among them, and a live region tells what happened.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { Game, phone, sharedBrowser } = require("./harness.js");

const shared = sharedBrowser();

// Money to buy with, though not enough for the fans' next level (6.7K), and experience for a level
// up; no hints in the way.
const SAVE = JSON.stringify({
  Player: { HideTutor1: true, HideTutor2: true, HideTutor3: true }, CurrentWorld: 0,
  Worlds: [0, 1, 2].map((w) => ({
    Money: w === 0 ? 5000 : 5e6, Upgrades: { LevelCountObjects: 0, LevelSpeed: 0, LevelFans: w === 0 ? 3 : 0 },
  })),
  Settings: { Vibro: true, Music: 1 }, LastTimePlay: "", Experience: 1e12, PlayerLevel: 0, Version: "1.0",
});

describe("the page for screen readers and the keyboard", () => {
  let context, game;
  before(async () => {
    context = await phone(shared.browser);
    const page = await context.newPage();
    await page.goto(shared.site.url + "/loader.js");
    await page.evaluate((text) => localStorage.setItem("busker:gamedata", text), SAVE);
    game = new Game(page);
    await game.open(shared.site.url + "/?seed=7");
  });
  after(() => context.close());

  const controls = async () => JSON.parse(await game.call("busker_controls", "string")).controls;
  const news = () => game.page.evaluate(() => document.getElementById("news").textContent);

  // Tabs through the page until the hidden button of the control at `path` has the focus.
  async function tabTo(path) {
    const wanted = await game.until(controls, (list) => list.some((c) => c.path === path), 3000, path);
    const name = wanted.find((c) => c.path === path).name;
    // The page shows the game's controls at its next poll.
    await game.page.waitForFunction((name) => [...document.querySelectorAll("#controls button")]
      .some((b) => b.textContent === name), name, { timeout: 3000 });
    for (let i = 0; i < 40; i++) {
      await game.page.keyboard.press("Tab");
      if (await game.page.evaluate((name) => document.activeElement.textContent === name, name)) return;
    }
    throw new Error(`Tab never reached ${path} (${name})`);
  }

  it("names every control in the browser's accessibility tree", async () => {
    const list = await game.until(controls, (l) => l.length >= 5, 5000, "controls");
    await game.page.waitForFunction((n) => document.querySelectorAll("#controls button").length >= n, list.length);
    const cdp = await context.newCDPSession(game.page);
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    await cdp.detach();
    const named = nodes.filter((n) => !n.ignored && n.role && n.role.value === "button").map((n) => n.name.value);
    assert.ok(named.every((name) => name.trim()), `a button without a name: ${JSON.stringify(named)}`);
    for (const c of list) assert.ok(named.includes(c.name), `${c.path} (${c.name}) is not in the tree`);
    // The upgrade says what it is, its level and its price.
    const objects = list.find((c) => c.path.endsWith("/LevelObjects"));
    assert.ok(objects && /\d/.test(objects.name), `the objects upgrade: ${JSON.stringify(objects)}`);
    // An upgrade too dear is there too, disabled, and says what it costs.
    const fans = list.find((c) => c.path.endsWith("/LevelFans"));
    assert.ok(fans && fans.disabled && fans.name.includes("6.7K"), `the fans upgrade: ${JSON.stringify(fans)}`);
    const fansNode = nodes.find((n) => !n.ignored && n.name && n.name.value === fans.name);
    assert.ok((fansNode.properties || []).some((p) => p.name === "disabled" && p.value.value === true),
              `not disabled in the tree: ${JSON.stringify(fansNode)}`);
    assert.ok(!objects.disabled);
    // Nothing behind the canvas is pressable: it stays out of the tree.
    assert.ok(!nodes.some((n) => n.role && n.role.value === "canvas" && !n.ignored));
  });

  it("buys an upgrade with the keyboard alone, shows the focused control and tells of it", async () => {
    const path = (await controls()).find((c) => c.path.endsWith("/LevelObjects")).path;
    await tabTo(path);
    const box = await game.page.evaluate(() => document.activeElement.getBoundingClientRect().toJSON());
    assert.ok(box.width > 40 && box.height > 20, `the focused control is shown: ${JSON.stringify(box)}`);
    await game.page.keyboard.press("Enter");
    await game.until(() => game.state(), (s) => s.upgrades[0][0] === 1, 3000, "bought");
    await game.until(news, (t) => t.includes("Juggle upgrade bought, level 1"), 3000, "the news");
  });

  it("opens the level-up window and claims it with the keyboard, and tells of both", async () => {
    const levelUp = (await controls()).find((c) => c.path.endsWith("/LevelUp"));
    assert.ok(levelUp, "the level-up button is offered");
    await tabTo(levelUp.path);
    await game.page.keyboard.press("Enter");
    await game.until(news, (t) => t.includes("Level up window opened"), 3000, "window news");
    // The window covers the main window's controls: only its own are offered now.
    const inWindow = await game.until(controls, (l) => l.length > 0 && l.every((c) => c.path.includes("LevelUpWindow")),
                                      3000, "the window's controls");
    const pressable = inWindow.filter((c) => !c.disabled);
    const claim = pressable.find((c) => /claim/i.test(c.name)) || pressable.find((c) => !/close/i.test(c.name));
    await tabTo(claim.path);
    await game.page.keyboard.press(" ");
    await game.until(() => game.state(), (s) => s.level === 1, 3000, "the level");
    await game.until(news, (t) => t.includes("Level 1 reached"), 3000, "level news");
  });

  it("gives the options' switches their state, and a switch pressed changes it", async () => {
    await tabTo("Canvas/MainWindow/OptionsButton");
    await game.page.keyboard.press("Enter");
    // Larger text: a switch that changes the drawing, not the scene, so the focus stays on it.
    const list = await game.until(controls, (l) => l.some((c) => c.path.endsWith("/ToggleText")), 3000, "options");
    const larger = list.find((c) => c.path.endsWith("/ToggleText"));
    await tabTo(larger.path);
    const pressed = () => game.page.evaluate(() => document.activeElement.getAttribute("aria-pressed"));
    assert.equal(await pressed(), String(larger.on));
    await game.page.keyboard.press("Enter");
    await game.until(() => game.node("ToggleText"), (n) => n.value === !larger.on, 3000, "switched");
    await game.until(pressed, (p) => p === String(!larger.on), 3000, "the new state");
  });

  it("tells the news in the game's language once the player picks another, and keeps the keyboard's place", async () => {
    // The options are open from the previous test; the language rebuilds the scene, which keeps them open.
    const language = (await controls()).find((c) => c.path.endsWith("/LanguageButton"));
    await tabTo(language.path);
    await game.page.evaluate(() => { window.pressedLanguage = document.activeElement; });
    await game.page.keyboard.press("Enter");
    await game.until(() => game.page.evaluate(() => document.documentElement.lang), (l) => l === "de", 3000, "lang");
    const focused = () => game.page.evaluate(() =>
      document.activeElement === window.pressedLanguage ? document.activeElement.textContent : "elsewhere");
    await game.until(focused, (name) => name === "Deutsch", 3000, "the focus on the language, named anew");
    const click = (path) => game.call("busker_click", "number", path).then((done) => done === 1, () => false);
    const speed = (await game.until(controls, (l) => l.some((c) => c.path.endsWith("/LevelSpeed")), 3000, "speed"))
      .find((c) => c.path.endsWith("/LevelSpeed"));
    // The new scene takes no purchase before its first frame: pressed until it is there.
    await game.until(() => click(speed.path), (pressed) => pressed, 3000, "pressed");
    await game.until(news, (t) => t.includes("Upgrade Tempo gekauft, Level 1"), 3000, "the news in German");
  });
});

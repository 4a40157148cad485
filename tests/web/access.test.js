// The page for every player: it can be zoomed, and a system that asks for less motion gets the game's
// reduced motion from the first start, which the options show.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const { Game, sharedBrowser } = require("./harness.js");

const shared = sharedBrowser();

describe("a phone that asks for less motion", () => {
  it("zooms, and starts with reduced motion switched on in the options", async () => {
    const context = await shared.browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
      locale: "de-DE", reducedMotion: "reduce",
    });
    const game = new Game(await context.newPage());
    await game.open(shared.site.url + "/?seed=7");
    const viewport = await game.page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
    assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale/);
    assert.equal((await game.node("ToggleMotion")).value, true);
    // The device's language as well.
    assert.equal((await game.node("Tutor1/Text")).text, "TIPPEN FÜR MEHR TEMPO!");
    await context.close();
  });
});

// The page's heap allocations (operator new) in frames of its heaviest play: Old Town with every
// upgrade at its cap and a finger tapping the street several times a second, after a warm-up that
// fills the pools. Counted in the page at every animation frame, in Debian's chromium as the browser
// tests run it:
//   cmake --preset web-counted && cmake --build --preset web-counted
//   node bench/web_allocations.js [--minutes M] build/web-counted/page
// (tests/web's node_modules must be there: `bash tests/web/run.sh` installs them.)
"use strict";

const path = require("node:path");
const { servePage, launch, phone, Game } = require("../tests/web/harness.js");

// Old Town's caps (Content/Assets/StaticData.json).
const CAPS = { Objects: 7, Speed: 8, Fans: 7 };

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]; }

async function main() {
  const args = process.argv.slice(2);
  let minutes = 3;
  if (args[0] === "--minutes") {
    minutes = Number(args[1]);
    args.splice(0, 2);
  }
  if (args.length !== 1 || !(minutes > 0)) {
    console.error("usage: node bench/web_allocations.js [--minutes M] PAGE_DIR");
    process.exit(2);
  }
  const site = await servePage(path.resolve(args[0]));
  const browser = await launch();
  try {
    const context = await phone(browser);
    const game = new Game(await context.newPage());
    await game.open(site.url + "/?seed=7");
    // The fresh game's save, raised to every cap and past the hints. Written from another document of
    // the site, as the game's own page saves over it when it goes.
    await game.until(() => game.page.evaluate(() => localStorage.getItem("busker:gamedata")), (t) => !!t, 10000, "a save");
    await game.page.goto(site.url + "/loader.js");
    await game.page.evaluate((caps) => {
      const save = JSON.parse(localStorage.getItem("busker:gamedata"));
      const up = save.Worlds[0].Upgrades;
      for (const key of Object.keys(up))
        for (const [part, cap] of Object.entries(caps)) if (key.includes(part)) up[key] = cap;
      for (const key of Object.keys(save.Player)) save.Player[key] = true;
      localStorage.setItem("busker:gamedata", JSON.stringify(save));
    }, CAPS);
    await game.open(site.url + "/?seed=7");
    const upgrades = (await game.state()).upgrades[0];

    const { screen } = await game.state();
    let tapping = true;
    const taps = (async () => {
      while (tapping) {
        await game.tapAt(screen[0] / 2, screen[1] * 0.33);
        await game.page.waitForTimeout(120);
      }
    })();
    await game.page.waitForTimeout(15000);  // warm-up: effects rendered, pictures read, pools filled

    // Every animation frame's allocations, counted in the page.
    await game.page.evaluate(() => {
      const rec = (window.allocationRecord = { deltas: [], last: Module.ccall("busker_allocations", "number", [], []) });
      (function tick() {
        const now = Module.ccall("busker_allocations", "number", [], []);
        rec.deltas.push(now - rec.last);
        rec.last = now;
        if (!rec.stop) requestAnimationFrame(tick);
      })();
    });
    const before = await game.state();
    await game.page.waitForTimeout(minutes * 60000);
    const deltas = await game.page.evaluate(() => {
      window.allocationRecord.stop = true;
      return window.allocationRecord.deltas.slice(1);
    });
    const after = await game.state();
    tapping = false;
    await taps;
    await context.close();

    const total = deltas.reduce((a, b) => a + b, 0);
    const sorted = [...deltas].sort((a, b) => a - b);
    const frames = after.frames - before.frames;
    console.log(`heap allocations in ${minutes} min of play, Old Town upgrades ${JSON.stringify(upgrades)}, tapping:`);
    console.log(`  ${frames} frames, ${total} allocations, ${(total / deltas.length).toFixed(2)} a frame ` +
                `(median ${percentile(sorted, 0.5)}, 99th percentile ${percentile(sorted, 0.99)}, most ${sorted[sorted.length - 1]})`);
    console.log(`  frames with any: ${deltas.filter((d) => d > 0).length} of ${deltas.length}; ` +
                `money earned ${Math.round(after.money[0] - before.money[0])}`);
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

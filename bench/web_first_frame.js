// The page's first frame: how long after its files have arrived (busker.js, .wasm, .data, the page)
// the game draws its first frame, in Debian's chromium as the browser tests run it (a phone, WebGL2
// through SwiftShader). Loads each page folder N times, interleaved, each in a fresh context:
//   node bench/web_first_frame.js [--runs N] OLD/page NEW/page
// (tests/web's node_modules must be there: `bash tests/web/run.sh` installs them.)
"use strict";

const path = require("node:path");
const { servePage, launch, phone, Game } = require("../tests/web/harness.js");

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  return `min ${sorted[0].toFixed(0)}  median ${median.toFixed(0)}  max ${sorted[sorted.length - 1].toFixed(0)}`;
}

async function main() {
  const args = process.argv.slice(2);
  let runs = 10;
  if (args[0] === "--runs") {
    runs = Number(args[1]);
    args.splice(0, 2);
  }
  if (!args.length || !(runs > 0)) {
    console.error("usage: node bench/web_first_frame.js [--runs N] PAGE_DIR...");
    process.exit(2);
  }
  const sites = [];
  for (const dir of args) sites.push(await servePage(path.resolve(dir)));
  const browser = await launch();
  const results = args.map(() => []);
  const fromStart = args.map(() => []);
  try {
    for (let r = 0; r < runs; ++r) {
      for (let i = 0; i < sites.length; ++i) {
        const context = await phone(browser);
        const game = new Game(await context.newPage());
        const t = await game.open(sites[i].url + "/?seed=7");
        results[i].push(t.firstFrame - t.downloaded);
        fromStart[i].push(t.firstFrame - t.start);
        await context.close();
      }
    }
  } finally {
    await browser.close();
    for (const s of sites) await s.close();
  }
  console.log(`first frame after the files arrived, ms, ${runs} loads each, interleaved`);
  // From the page's script starting: what the page does while the files download counts here too.
  args.forEach((dir, i) => console.log(`${dir}\n  ${stats(results[i])}   (from the page's start: ${stats(fromStart[i])})`));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

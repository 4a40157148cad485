// The page on a slow phone line: chromium's network emulation at 1.6 Mbit/s down, 750 kbit/s up and
// 150 ms of latency (a slow 4G), the files served by tools/serve-web.py as they are (none), gzipped
// (gzip) or with brotli where the browser takes it (br,gzip). Prints, for each, the first frame after
// navigation and the bytes that crossed the line (the resources' transfer sizes), over N fresh loads:
//   node bench/web_slow_line.js [--runs N] [PAGE_DIR]
// (tests/web's node_modules must be there: `bash tests/web/run.sh` installs them.)
"use strict";

const path = require("node:path");
const { serveHosted, launch, phone, Game, PAGE_DIR } = require("../tests/web/harness.js");

const LINE = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

async function main() {
  const args = process.argv.slice(2);
  let runs = 3;
  if (args[0] === "--runs") {
    runs = Number(args[1]);
    args.splice(0, 2);
  }
  const dir = path.resolve(args[0] || PAGE_DIR);
  const browser = await launch();
  try {
    for (const encodings of ["none", "gzip", "br,gzip"]) {
      const site = await serveHosted(dir, encodings);
      const frames = [], bytes = [];
      for (let r = 0; r < runs; ++r) {
        const context = await phone(browser);
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", LINE);
        const t = await new Game(page).open(site.url + "/?seed=7");
        frames.push(t.firstFrame);
        bytes.push(await page.evaluate(() => performance.getEntriesByType("navigation").concat(
          performance.getEntriesByType("resource")).reduce((n, e) => n + e.transferSize, 0)));
        await context.close();
      }
      await site.close();
      console.log(`${encodings.padEnd(8)} first frame ${(median(frames) / 1000).toFixed(2)} s (median of ${runs}), ` +
                  `${(median(bytes) / 1024).toFixed(0)} KB on the line`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

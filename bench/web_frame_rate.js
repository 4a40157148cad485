// What the frame-rate option saves: the processor time the whole of Debian's chromium (every process
// of its own profile: the page, the GPU process drawing through SwiftShader, the browser) spends per
// minute on the running game at 60 and at 30 frames a second, read from /proc. The phone is a small one
// at a pixel ratio of 1, so that software drawing keeps up with 60 frames here:
//   node bench/web_frame_rate.js [--seconds S] [PAGE_DIR]
// (tests/web's node_modules must be there: `bash tests/web/run.sh` installs them.)
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { PAGE_DIR, servePage, phoneWithProfile, Game } = require("../tests/web/harness.js");

const TICKS = 100;  // USER_HZ

// Processor seconds so far of every process whose command line names `profile`.
function cpuOf(profile) {
  let ticks = 0;
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes(profile)) continue;
      const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch (e) {
      // gone meanwhile
    }
  }
  return ticks / TICKS;
}

async function main() {
  const args = process.argv.slice(2);
  let seconds = 20;
  if (args[0] === "--seconds") {
    seconds = Number(args[1]);
    args.splice(0, 2);
  }
  const site = await servePage(path.resolve(args[0] || PAGE_DIR));
  try {
    for (const rate of ["60", "30"]) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "busker-rate-"));
      const context = await phoneWithProfile(profile, { viewport: { width: 180, height: 320 }, deviceScaleFactor: 1 });
      await context.addInitScript((rate) => localStorage.setItem("busker:framerate", rate), rate);
      const page = context.pages()[0] || await context.newPage();
      const game = new Game(page);
      await game.open(site.url + "/?seed=7");
      await page.waitForTimeout(3000);  // the start's left-over painting done
      const frames0 = await page.evaluate(() => new Promise((done) => {
        let n = 0;
        const t0 = performance.now();
        (function tick() { if (performance.now() - t0 < 2000) { ++n; requestAnimationFrame(tick); } else done(n / 2); })();
      }));
      const before = cpuOf(profile);
      await page.waitForTimeout(seconds * 1000);
      const used = cpuOf(profile) - before;
      console.log(`${rate} FPS: ${(used * 60 / seconds).toFixed(1)} s of processor a minute ` +
                  `(browser's refreshes ${frames0.toFixed(0)}/s)`);
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  } finally {
    await site.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

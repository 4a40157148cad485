// One seeded game on three targets: natively (busker-replay of the release build), in WebAssembly
// under node (busker-replay.js of the web build) and in the page at ?fixed=60. Ten minutes of frames
// with taps on the street and the buy buttons give every checkpoint's state and digest of every
// transform, and every node's transform at the end, the same bits.
"use strict";

const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { phone, Game, sharedBrowser } = require("./harness.js");

const ROOT = path.join(__dirname, "..", "..");
const NATIVE = process.env.BUSKER_NATIVE_REPLAY || path.join(ROOT, "build", "release", "busker-replay");
const NODE_BUILD = path.join(ROOT, "build", "web", "busker-replay.js");

const SEED = 7;
const FRAMES = 36000;
const EVERY = 600;
const FIRST_TAP = 600;

const shared = sharedBrowser();

// Taps every 5 s: mostly the street, every fourth on a buy button, the level or the
// level-up window's close, from FIRST_TAP on.
function script(buttons, street) {
  const taps = [];
  for (let frame = FIRST_TAP, i = 0; frame < FRAMES; frame += 300, i++) {
    const at = i % 4 === 3 ? buttons[(i >> 2) % buttons.length] : street;
    taps.push({ frame, x: Math.round(at[0]), y: Math.round(at[1]) });
  }
  return taps;
}

function replay(command, args) {
  // Into a file, not a pipe: node may exit before a pipe has taken the last long line, and cut it.
  const file = path.join(fs.mkdtempSync(path.join(require("node:os").tmpdir(), "busker-replay-")), "out.txt");
  const fd = fs.openSync(file, "w");
  try {
    execFileSync(command, args, { stdio: ["ignore", fd, "ignore"] });
  } finally {
    fs.closeSync(fd);
  }
  const out = fs.readFileSync(file, "utf8");
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  // Under node the game's log shares the output.
  const lines = out.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  const { transforms } = lines.pop();
  return { checkpoints: lines, transforms };
}

describe("a seeded run at a fixed rate", () => {
  let context, game;
  before(async () => {
    for (const f of [NATIVE, NODE_BUILD]) assert.ok(fs.existsSync(f), `${f} is not built`);
    context = await phone(shared.browser);
    game = new Game(await context.newPage());
  });
  after(async () => context && context.close());

  it("has the same bits natively, under node and in the page", async () => {
    await game.open(shared.site.url + `/?seed=${SEED}&fixed=60`);
    const state = await game.state();
    const screen = state.screen;
    const centre = async (name) => {
      const n = await game.node(name);
      assert.ok(n.found && n.rect, `no ${name}`);
      return [n.rect[0] + n.rect[2] / 2, n.rect[1] + n.rect[3] / 2];
    };
    const buttons = [];
    for (const name of ["LevelObjects", "LevelSpeed", "LevelFans", "LevelUp", "LevelUpWindow/CloseButton"]) buttons.push(await centre(name));
    const taps = script(buttons, [screen[0] / 2, screen[1] * 0.7]);

    // All at once inside the page, so that no animation frame comes between.
    const page = await game.page.evaluate(([taps, frames, every]) => {
      const call = (name, type, types, args) => Module.ccall(name, type, ["number"].concat(types), [Module.buskerGame].concat(args));
      const digest = () => JSON.parse(call("busker_digest", "string", [], []));
      const start = digest().frame;
      if (start >= taps[0].frame) return { error: `the page was at frame ${start} before its first tap` };
      const checkpoints = [];
      let frame = start, next = 0;
      const runTo = (target) => {
        if (target > frame && !call("busker_frames", "number", ["number"], [target - frame])) throw new Error("no frames");
        frame = target;
      };
      for (let cp = Math.ceil((start + 1) / every) * every; cp <= frames; cp += every) {
        while (next < taps.length && taps[next].frame <= cp) {
          runTo(taps[next].frame - 1);
          call("busker_tap", null, ["number", "number"], [taps[next].x, taps[next].y]);
          next++;
        }
        runTo(cp);
        checkpoints.push(digest());
      }
      return { start, checkpoints, transforms: JSON.parse(call("busker_transforms", "string", [], [])) };
    }, [taps, FRAMES, EVERY]);
    assert.equal(page.error, undefined, page.error);

    const args = ["--seed", String(SEED), "--screen", `${screen[0]}x${screen[1]}`, "--frames", String(FRAMES),
                  "--every", String(EVERY), "--taps", taps.map((t) => `${t.frame}:${t.x}:${t.y}`).join(",")];
    const native = replay(NATIVE, args);
    // Without fetch, emscripten reads the wasm from the disk.
    const node = replay(process.execPath, ["--no-experimental-fetch", NODE_BUILD].concat(args));
    console.log(`page from frame ${page.start}; ${taps.length} taps; ${native.transforms.length} nodes; ` +
                `at the end ${JSON.stringify(native.checkpoints[native.checkpoints.length - 1])}`);

    // Where runs part, the first checkpoint that differs says when.
    assert.equal(native.checkpoints.length, FRAMES / EVERY);
    for (let i = 0; i < native.checkpoints.length; i++)
      assert.deepStrictEqual(node.checkpoints[i], native.checkpoints[i], `node and native at checkpoint ${i}`);
    const byFrame = new Map(native.checkpoints.map((c) => [c.frame, c]));
    assert.equal(page.checkpoints[page.checkpoints.length - 1].frame, FRAMES);
    for (const c of page.checkpoints) assert.deepStrictEqual(c, byFrame.get(c.frame), `the page at frame ${c.frame}`);
    assert.deepStrictEqual(node.transforms, native.transforms);
    assert.deepStrictEqual(page.transforms, native.transforms);
    // The run did something: money came in and was spent.
    const end = native.checkpoints[native.checkpoints.length - 1].state;
    assert.ok(end.upgrades[0].some((level) => level > 0), JSON.stringify(end));
  });

  it("refuses a rate out of range and keeps to real time", async () => {
    const other = new Game(await context.newPage());
    await other.open(shared.site.url + `/?seed=${SEED}&fixed=0`);
    const answers = await other.page.evaluate(() => [
      Module.ccall("busker_frames", "number", ["number", "number"], [Module.buskerGame, 10]),
      Module.ccall("busker_digest", "string", ["number"], [Module.buskerGame]),
    ]);
    assert.deepEqual(answers, [0, "null"]);
    assert.ok(other.console.some((line) => line.includes("--fixed takes frames per second from 1 to 240")),
              other.console.join("\n"));
  });
});

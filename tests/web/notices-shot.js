// The save notices as the page shows them, for docs/: node tests/web/notices-shot.js DIR
// (BUSKER_PAGE_DIR as tests/web/run.sh sets it). Writes notice-another-tab.png, a second tab waiting
// under its notice, and notice-unreadable.png, a save that did not read in a browser whose storage is
// full. Not a test: the runner only takes *.test.js.
const path = require("node:path");
const { servePage, launch, Game, PAGE_DIR } = require("./harness");

(async () => {
  const [dir] = process.argv.slice(2);
  const site = await servePage(PAGE_DIR);
  const browser = await launch();
  const phone = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 1.5, locale: "en-US" };
  try {
    let context = await browser.newContext(phone);
    const first = new Game(await context.newPage());
    await first.open(site.url + "/");
    const second = new Game(await context.newPage());
    await second.open(site.url + "/");
    await second.page.waitForTimeout(2000);
    await second.page.screenshot({ path: path.join(dir, "notice-another-tab.png") });
    await context.close();

    context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(site.url + "/loader.js");
    await page.evaluate(() => {
      localStorage.setItem("busker:gamedata", "{\"Worlds\": [a save a disk damaged");
      let n = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1) {
        for (;;) {
          try {
            localStorage.setItem("fill:" + n++, "f".repeat(size));
          } catch (e) {
            break;
          }
        }
      }
    });
    const game = new Game(page);
    await game.open(site.url + "/");
    await page.waitForTimeout(2000);
    await page.screenshot({ path: path.join(dir, "notice-unreadable.png") });
    await context.close();
  } finally {
    await browser.close();
    await site.close();
  }
})();

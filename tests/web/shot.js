// A picture of the page in chromium, for docs/: node tests/web/shot.js OUT.png WIDTH HEIGHT [SECONDS]
// (BUSKER_PAGE_DIR as tests/web/run.sh sets it). Not a test: the runner only takes *.test.js.
const { servePage, launch, Game, PAGE_DIR } = require("./harness");

(async () => {
  const [out, width, height, seconds] = process.argv.slice(2);
  const site = await servePage(PAGE_DIR);
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: +width, height: +height }, locale: "en-US" });
    const game = new Game(await context.newPage());
    await game.open(site.url + "/");
    await game.page.waitForTimeout(1000 * (+seconds || 3));
    await game.page.screenshot({ path: out });
  } finally {
    await browser.close();
    await site.close();
  }
})();

// What the browser tests (e2e.cjs) and the page benchmark (bench/web/page.cjs) do to the game's page, as a
// player's finger would: questions to the running game (game/app/PageQueries.cpp), the game's screen pixels
// turned into the page's, taps and the level's guide drawn with touch events, one animation frame apart.
"use strict";

// One of the game's page questions (inkway_page_ready, inkway_control_rect, ...); null before the program runs.
const ask = (page, fn, type, args) =>
  page.evaluate((fn, type, args) => window.Module && Module.calledRun
    ? Module.ccall(fn, type, args.map(() => "string"), args) : null, fn, type, args);

// Screen pixels of the game (origin bottom left) to the page's CSS pixels.
async function toPage(page, points) {
  return page.evaluate((points) => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return points.map(([x, y]) => [r.left + (x * r.width) / c.width, r.top + ((c.height - y) * r.height) / c.height]);
  }, points);
}

const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// A tap at the centre of a control's screen rectangle [x, y, width, height].
async function tapRect(page, rect) {
  const [[x, y]] = await toPage(page, [[rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]]);
  await page.touchscreen.touchStart(x, y);
  await nextFrame(page);
  await page.touchscreen.touchEnd();
  await nextFrame(page);
}

// The level's guide path drawn as one stroke, a point a frame.
async function drawGuide(page) {
  const guide = JSON.parse(await ask(page, "inkway_guide_path", "string", []));
  if (!guide.length) throw new Error("the level has no guide path");
  const points = await toPage(page, guide);
  await page.touchscreen.touchStart(points[0][0], points[0][1]);
  await nextFrame(page);
  for (const [x, y] of points.slice(1)) {
    await page.touchscreen.touchMove(x, y);
    await nextFrame(page);
  }
  await page.touchscreen.touchEnd();
}

module.exports = { ask, toPage, nextFrame, tapRect, drawGuide };
